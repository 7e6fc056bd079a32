// WindowSystem: the one seam between quindarvel's logic and its host, and the only
// header of src/host that the logic includes. It is a call-for-call subset of the
// Win32 API (kernel32 and user32), with the same names, arguments and Windows
// constants, over plain types instead of Windows ones; the other hosts emulate those
// calls. Each target links one implementation of each half, picked at link time; the
// Linux one then picks its desktop when it starts:
//
//   host                       halves          linked into
//   win32_window_system.cpp    files, windows  quindarvel.exe, quindarvel-check.exe (win32,
//                                              win64 presets)
//   memory_window_system.cpp   files, windows  unit_tests, run_fuzzer (native, sanitize, fuzz)
//   posix_file_system.cpp      files           quindarvel, quindarvel-check (linux),
//                                              reader_bench (native)
//   linux_window_system.cpp    windows         quindarvel, quindarvel-check (linux): one of
//                                              the desktops below (desktop_host.h), and the
//                                              error box on standard error, as a desktop
//                                              notification and on X11
//     sway_*.cpp                               sway's IPC socket and its layout tree
//     kwin_*.cpp                               KWin's scripts, over the session bus
//     notification*.cpp                        the error box's desktop notification, over
//                                              the session bus
//     x11_*.cpp                                one host object (x11_host.h) holding the
//                                              display and atoms, the enumeration and
//                                              titles, the frames, rectangles and
//                                              placement; window states; the error dialog
//   bench/no_windows_host.cpp  windows         reader_bench (a desktop without windows)
//
// The halves are declared in file_operations.h and window_operations.h; each says
// which of its functions may raise a Failure.
#pragma once

#include "host/file_operations.h"
#include "host/seam_types.h"
#include "host/window_operations.h"
