// WindowSystem: the one seam between quindarvel's logic and its host, and the only
// header of src/host that the logic includes. It is a call-for-call subset of the
// Win32 API (kernel32 and user32), with the same names, arguments and Windows
// constants, over plain types instead of Windows ones; the other hosts emulate those
// calls. Each target links one implementation of each half, picked at link time; the
// Linux one then picks its desktop at the first window operation:
//
//   host (folder)                 halves          linked into
//   win32/win32_window_system     files, windows  quindarvel.exe, quindarvel-check.exe
//                                                 (win32, win64 presets)
//   tests/memory_host/            files, windows  unit_tests, run_fuzzer (native,
//                                                 sanitize, fuzz)
//   posix/posix_file_system       files           quindarvel, quindarvel-check (linux),
//                                                 reader_bench (native)
//   linux/linux_window_system     windows         quindarvel, quindarvel-check (linux):
//                                                 a desktop of the table in
//                                                 linux/desktop_table.h, one folder each
//   bench/no_windows_host.cpp     windows         reader_bench (a desktop without windows)
//
// The halves are declared in file_operations.h and window_operations.h; each says
// which of its functions may raise a Failure.
#pragma once

#include "host/file_operations.h"
#include "host/seam_types.h"
#include "host/window_operations.h"
