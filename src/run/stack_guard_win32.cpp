// The stack protector's guard for quindarvel.exe. GCC's own support library would
// seed the guard through ADVAPI32, a DLL the executable doesn't otherwise load, so
// the guard and its failure handler are defined here, seeded as Windows compilers
// seed theirs: from the process and thread ids, the clocks and the loaded addresses,
// which differ at every start under ASLR. This file is built without the protector,
// since it changes the guard.
#include <windows.h>

#include <cstdint>

extern "C" {

std::uintptr_t __stack_chk_guard = 0x2B992DDFA200ull & UINTPTR_MAX;

[[noreturn]] void __stack_chk_fail() {
    // The stack is not to be trusted: end at once, without unwinding through it.
    ::TerminateProcess(::GetCurrentProcess(), 3);
    __builtin_unreachable();
}

}  // extern "C"

namespace {

// Runs before every constructor of the program and every function that checks the
// guard.
[[gnu::constructor(101)]] void SeedStackGuard() {
    LARGE_INTEGER counter;
    ::QueryPerformanceCounter(&counter);
    FILETIME time;
    ::GetSystemTimeAsFileTime(&time);
    std::uint64_t seed = static_cast<std::uint64_t>(counter.QuadPart);
    seed ^= (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    seed ^= static_cast<std::uint64_t>(::GetCurrentProcessId()) << 16;
    seed ^= static_cast<std::uint64_t>(::GetCurrentThreadId()) << 40;
    seed ^= ::GetTickCount();
    seed ^= reinterpret_cast<std::uintptr_t>(&counter);         // the stack, moved by ASLR
    seed ^= reinterpret_cast<std::uintptr_t>(&SeedStackGuard);  // the image, likewise
    // Spread the bits (a 64-bit finaliser), then clear the low byte: the guard's first
    // byte in memory is then a NUL, which stops a string copy that overruns a buffer
    // before it can write the rest of the guard, and a string read before it can show
    // the guard.
    seed ^= seed >> 33;
    seed *= 0xFF51AFD7ED558CCDull;
    seed ^= seed >> 33;
    __stack_chk_guard = static_cast<std::uintptr_t>(seed) & ~std::uintptr_t{0xFF};
}

}  // namespace
