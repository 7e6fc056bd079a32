// The window system seam on a real Windows host: each operation is the Windows API
// call of the same name, with handles converted at the boundary. HWNDs carry 32
// significant bits on 64-bit Windows too, so they cross the seam sign-extended.
// user32 is loaded when a window operation is first needed, not at start-up, so that
// a run that ends at the open (no configuration file) costs no more than any program.
//
// A title is read once per window: GetWindowTextA alone, with the length query
// answered from that read, halves the calls a lookup makes. Neither call waits on
// another program: for another process's window Windows copies the title it keeps
// and sends the window no message.
//
// No other program can stall a run. A placement is sent, as SetWindowPos does, only
// to a window that answers a WM_NULL within half a second; one that doesn't gets it
// posted instead, to be carried out when its program pumps messages again. Until
// then the window still shows its old rectangle, so for the rest of the run the host
// answers GetWindowRect on it with the rectangle last asked of it: a second entry on
// the same window then builds on the first, as on a window that answered.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "host/window_system.h"

namespace quindarvel::WindowSystem {
namespace {

template <typename Function>
Function Resolve(HMODULE module, const char* name) {
    FARPROC proc = module != nullptr ? ::GetProcAddress(module, name) : nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}

struct User32 {
    decltype(&::EnumWindows) EnumWindows;
    decltype(&::GetWindowTextA) GetWindowTextA;
    decltype(&::GetWindowRect) GetWindowRect;
    decltype(&::GetWindowLongA) GetWindowLongA;
    decltype(&::SetWindowPos) SetWindowPos;
    decltype(&::SendMessageTimeoutA) SendMessageTimeoutA;
    decltype(&::MessageBoxA) MessageBoxA;
};

const User32& user32() {
    // A known DLL: it always comes from the system folder, whatever the search path.
    static const User32 functions = [] {
        HMODULE module = ::LoadLibraryA("user32.dll");
        return User32{
            Resolve<decltype(&::EnumWindows)>(module, "EnumWindows"),
            Resolve<decltype(&::GetWindowTextA)>(module, "GetWindowTextA"),
            Resolve<decltype(&::GetWindowRect)>(module, "GetWindowRect"),
            Resolve<decltype(&::GetWindowLongA)>(module, "GetWindowLongA"),
            Resolve<decltype(&::SetWindowPos)>(module, "SetWindowPos"),
            Resolve<decltype(&::SendMessageTimeoutA)>(module, "SendMessageTimeoutA"),
            Resolve<decltype(&::MessageBoxA)>(module, "MessageBoxA"),
        };
    }();
    return functions;
}

HWND ToHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(static_cast<std::int32_t>(window)));
}

WindowHandle FromHwnd(HWND hwnd) {
    return static_cast<WindowHandle>(reinterpret_cast<UINT_PTR>(hwnd));
}

struct Enumeration {
    EnumWindowsProc proc;
    void* context;
};

BOOL CALLBACK EnumTrampoline(HWND hwnd, LPARAM param) {
    auto* enumeration = reinterpret_cast<Enumeration*>(param);
    return enumeration->proc(FromHwnd(hwnd), enumeration->context) ? TRUE : FALSE;
}

// The last title read: the length query reads it, the fetch that follows for the same
// window copies from it, so both see the same bytes and each titled window costs one
// read. The buffer only grows, and only for the rare title that fills it.
struct TitleRead {
    HWND window = nullptr;
    int length = 0;
    char initial[1024];
    std::unique_ptr<char[]> grown;
    int capacity = sizeof initial;
    char* data() { return grown ? grown.get() : initial; }
};
TitleRead g_title;

// A title no longer than this is read whole; a longer one is cut here.
constexpr int kLongestTitle = 1 << 24;

int ReadTitle(HWND hwnd) {
    g_title.window = hwnd;
    g_title.length = 0;
    if (user32().GetWindowTextA == nullptr) return 0;
    for (;;) {
        const int copied =
            std::max(user32().GetWindowTextA(hwnd, g_title.data(), g_title.capacity), 0);
        g_title.length = copied;
        // A title that fills the buffer (less one byte for a double-byte character that
        // didn't fit) may have been cut: read it again into twice the room.
        if (copied < g_title.capacity - 2 || g_title.capacity >= kLongestTitle) return copied;
        std::unique_ptr<char[]> larger(
            new (std::nothrow) char[2 * static_cast<std::size_t>(g_title.capacity)]);
        if (!larger) return copied;  // what was read is all that can be held
        g_title.grown = std::move(larger);
        g_title.capacity *= 2;
    }
}

// A window that failed to answer in this run, and the rectangle that the placements
// posted to it will leave it at. It is not waited on again.
struct Unresponsive {
    HWND hwnd;
    RECT asked;
};
std::vector<Unresponsive> g_unresponsive;

Unresponsive* FindUnresponsive(HWND hwnd) {
    for (Unresponsive& window : g_unresponsive) {
        if (window.hwnd == hwnd) return &window;
    }
    return nullptr;
}

// Whether the window's thread takes a message within half a second.
bool Answers(HWND hwnd) {
    DWORD_PTR result = 0;
    return user32().SendMessageTimeoutA != nullptr &&
           user32().SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 500, &result) != 0;
}

}  // namespace

const PathRules& GetPathRules() { return kWindowsPathRules; }

LineEnds GetLineEnds() { return LineEnds::kCr; }

std::uint32_t GetModuleFileNameA(char* buf, std::uint32_t size) {
    return ::GetModuleFileNameA(nullptr, buf, size);
}

std::uintptr_t GetModuleHandleA() {
    return reinterpret_cast<std::uintptr_t>(::GetModuleHandleA(nullptr));
}

FileHandle CreateFileA(const char* path, std::uint32_t access, std::uint32_t share,
                       std::uint32_t disposition, std::uint32_t attributes) {
    HANDLE file = ::CreateFileA(path, access, share, nullptr, disposition, attributes, nullptr);
    return file == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(file);
}

std::uint32_t ReadFile(FileHandle file, void* buf, std::uint32_t size, std::uint32_t* read) {
    DWORD count = 0;
    BOOL ok = ::ReadFile(reinterpret_cast<HANDLE>(file), buf, size, &count, nullptr);
    *read = count;
    return ok ? 0 : ::GetLastError();
}

std::uint32_t CloseHandle(FileHandle file) {
    return ::CloseHandle(reinterpret_cast<HANDLE>(file)) ? 0 : ::GetLastError();
}

void EnumWindows(EnumWindowsProc proc, void* context) {
    Enumeration enumeration{proc, context};
    if (user32().EnumWindows == nullptr) return;
    user32().EnumWindows(EnumTrampoline, reinterpret_cast<LPARAM>(&enumeration));
}

std::int32_t GetWindowTextLengthA(WindowHandle window) { return ReadTitle(ToHwnd(window)); }

std::int32_t GetWindowTextA(WindowHandle window, char* buf, std::int32_t size) {
    if (size <= 0) return 0;
    const HWND hwnd = ToHwnd(window);
    if (hwnd != g_title.window) ReadTitle(hwnd);
    const int copied = std::min(g_title.length, size - 1);
    std::memcpy(buf, g_title.data(), static_cast<std::size_t>(copied));
    buf[copied] = '\0';
    g_title.window = nullptr;  // a later fetch reads afresh
    return copied;
}

void GetWindowRect(WindowHandle window, WindowRect* rect) {
    const HWND hwnd = ToHwnd(window);
    RECT r;
    // Asked of the system even for a window with placements pending, so that a window
    // that has gone away is still seen to be gone.
    if (user32().GetWindowRect == nullptr || !user32().GetWindowRect(hwnd, &r)) return;
    if (const Unresponsive* pending = FindUnresponsive(hwnd)) r = pending->asked;
    *rect = {r.left, r.top, r.right, r.bottom};
}

std::int32_t GetWindowLongA(WindowHandle window, std::int32_t index) {
    if (user32().GetWindowLongA == nullptr) return 0;
    return user32().GetWindowLongA(ToHwnd(window), index);
}

WindowRect RectAfterPlacement(WindowHandle, const Placement& placement) {
    return PlacedRect(placement);
}

// Windows holds a window to its program's limits too, but the window then keeps the
// corner asked for: nothing centres it.
void SetWindowPos(WindowHandle window, WindowHandle insert_after, std::int32_t x, std::int32_t y,
                  std::int32_t cx, std::int32_t cy, std::uint32_t flags) {
    if (user32().SetWindowPos == nullptr) return;
    const HWND hwnd = ToHwnd(window);
    Unresponsive* pending = FindUnresponsive(hwnd);
    if (pending == nullptr && !Answers(hwnd)) {
        g_unresponsive.push_back({hwnd, {}});
        pending = &g_unresponsive.back();
    }
    if (pending != nullptr) {
        // Posted, the placement takes effect when the program runs again, after the
        // ones posted before it.
        flags |= SWP_ASYNCWINDOWPOS;
        const WindowRect placed = PlacedRect({x, y, cx, cy});
        pending->asked = RECT{placed.left, placed.top, placed.right, placed.bottom};
    }
    user32().SetWindowPos(hwnd, ToHwnd(insert_after), x, y, cx, cy, flags);
}

WindowStates GetWindowStates(WindowHandle) { return {}; }

// Every placement is made as it is asked for.
void FinishPlacements() {}

void SetReportDetail(const char*) {}

ReportPlaces GetReportPlaces() { return {true, false, false, false}; }

const char* GetDesktopName() { return "Windows"; }

void MessageBoxA(WindowHandle owner, const char* text, const char* title, std::uint32_t flags) {
    if (user32().MessageBoxA == nullptr) return;
    user32().MessageBoxA(ToHwnd(owner), text, title, flags);
}

// The ANSI code page has double-byte characters exactly when its characters take up
// to two bytes; kernel32 answers that without loading user32.
bool IsDBCSEnabled() {
    CPINFO info;
    return ::GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1;
}

bool IsDBCSLeadByte(std::uint8_t byte) { return ::IsDBCSLeadByte(byte) != FALSE; }

}  // namespace quindarvel::WindowSystem
