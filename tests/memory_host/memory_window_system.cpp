// The seam's in-memory implementation. It behaves as the Windows host does where
// the logic relies on it, and records each call so tests can check exactly what
// reached the host and in which order.
#include "memory_host/memory_window_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "base/failure.h"

namespace quindarvel {
namespace memory_host {
namespace {

// One State per process, shared by every host call and by Host(); Reset replaces its contents, so
// tests must call Reset before each run to start with no calls, files, open handles or windows.
State& Instance() {
    static State state;
    return state;
}

// Lowercase, unpadded hex with a 0x prefix, so 31 is written 0x1f; 16 chars hold "0x", eight
// digits and the NUL.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    return text;
}

// Appends in call order; tests compare this log against what they expect, so the exact wording of
// each entry matters.
void Record(std::string call) { Instance().calls.push_back(std::move(call)); }

// What a placement leaves the window at, by the window's own rule; the one answer that
// RectAfterPlacement gives and SetWindowPos carries out.
WindowRect Placed(WindowHandle handle, const Placement& p) {
    // A handle with no window still gets a rect, taken from the placement alone.
    const Window* window = FindWindow(handle);
    if (window == nullptr) return PlacedRect(p);
    // A window that ignores placements keeps its current rect whatever was asked.
    if (window->ignores_placement) return window->rect;
    // Sizes are capped at the window's max_size first: with max_size 500, a requested cx of 800
    // becomes 500.
    return PlacedRect(
        {p.x, p.y, std::min(p.cx, window->max_size), std::min(p.cy, window->max_size)});
}

}  // namespace

State& Host() { return Instance(); }

void Reset() { Instance() = State{}; }

// Returns the first window with that handle, so a duplicate handle shadows later ones; the pointer
// is into the vector and goes stale if windows is resized.
Window* FindWindow(WindowHandle handle) {
    for (Window& window : Instance().windows) {
        if (window.handle == handle) return &window;
    }
    return nullptr;
}

}  // namespace memory_host

namespace WindowSystem {

using memory_host::File;
using memory_host::FindWindow;
using memory_host::Hex;
using memory_host::Instance;
using memory_host::ReadStep;
using memory_host::Record;
using memory_host::State;

const PathRules& GetPathRules() { return kWindowsPathRules; }

LineEnds GetLineEnds() { return Instance().line_ends; }

std::uint32_t GetModuleFileNameA(char* buf, std::uint32_t size) {
    Record("GetModuleFileNameA " + std::to_string(size));
    const std::string& path = Instance().module_path;
    // At most size - 1 bytes are copied so the NUL always fits.
    const std::size_t copied = std::min<std::size_t>(path.size(), size - 1);
    std::memcpy(buf, path.data(), copied);
    buf[copied] = '\0';
    // A non-negative module_result overrides the computed return; otherwise a path that does not
    // fit returns size, as truncation: a 300-char path with size 261 copies 260 and returns 261.
    if (Instance().module_result >= 0) return static_cast<std::uint32_t>(Instance().module_result);
    return path.size() >= size ? size : static_cast<std::uint32_t>(copied);
}

std::uintptr_t GetModuleHandleA() {
    Record("GetModuleHandleA");
    return Instance().image_base;
}

FileHandle CreateFileA(const char* path, std::uint32_t access, std::uint32_t share,
                       std::uint32_t disposition, std::uint32_t attributes) {
    Record("CreateFileA " + std::string(path) + " " + Hex(access) + " " + Hex(share) + " " +
           Hex(disposition) + " " + Hex(attributes));
    State& state = Instance();
    // Only paths registered in files can be opened.
    if (state.files.count(path) == 0) return kNoFile;
    state.open_files.push_back({path});
    // The handle is the 1-based position in open_files, so the first open returns 1; each open
    // keeps its own offset and read count.
    return state.open_files.size();
}

// Each call consumes the next ReadStep by index; calls past the list use a default step.
std::uint32_t ReadFile(FileHandle file, void* buf, std::uint32_t size, std::uint32_t* read) {
    State& state = Instance();
    State::OpenFile& open = state.open_files.at(file - 1);
    const File& data = state.files.at(open.path);
    std::size_t& offset = open.offset;
    const std::size_t index = open.reads++;
    const ReadStep step = index < data.reads.size() ? data.reads[index] : ReadStep{};
    // A raising step records and throws before any bytes move or the offset changes.
    switch (step.raise) {
        case memory_host::Throw::kNothing:
            break;
        case memory_host::Throw::kBadAlloc:
            Record("ReadFile " + std::to_string(size) + " -> bad_alloc");
            throw std::bad_alloc();
        case memory_host::Throw::kLengthError:
            Record("ReadFile " + std::to_string(size) + " -> length_error");
            throw std::length_error("basic_string::_M_replace_aux");
        case memory_host::Throw::kRuntimeError:
            Record("ReadFile " + std::to_string(size) + " -> runtime_error");
            throw std::runtime_error("a fault of the program's own");
    }
    std::uint32_t count = 0;
    if (step.error == 0) {
        // The count is the least of the request, the step's limit and the bytes left: size 128,
        // max_bytes 50 and 30 left give 30.
        count = static_cast<std::uint32_t>(
            std::min({std::size_t{size}, std::size_t{step.max_bytes}, data.bytes.size() - offset}));
        std::memcpy(buf, data.bytes.data() + offset, count);
        offset += count;
    }
    *read = step.claimed_count.value_or(count);
    // The fuzzer reads " -> 0" as end of data and " -> error" as a failed read, so these forms
    // must stay.
    Record("ReadFile " + std::to_string(size) + " -> " +
           (step.error != 0 ? "error " + std::to_string(step.error) : std::to_string(*read)));
    return step.error;
}

std::uint32_t CloseHandle(FileHandle file) {
    State& state = Instance();
    Record("CloseHandle");
    // Recorded before the lookup; the open entry is kept, and the file's close_error (0 for none)
    // is returned.
    return state.files.at(state.open_files.at(file - 1).path).close_error;
}

void EnumWindows(EnumWindowsProc proc, void* context) {
    Record("EnumWindows");
    State& state = Instance();
    // A copy, so that a test's callback changes take effect on the next enumeration.
    const std::vector<memory_host::Window> windows = state.windows;
    for (const memory_host::Window& window : windows) {
        // A callback returning false stops the enumeration early.
        if (!proc(window.handle, context)) break;
    }
    // The hook runs after every enumeration, even one stopped early, and may change state.windows.
    if (state.after_enumeration) state.after_enumeration(state);
}

std::int32_t GetWindowTextLengthA(WindowHandle window) {
    Record("GetWindowTextLengthA " + Hex(window));
    const memory_host::Window* found = FindWindow(window);
    // An unknown window reports length 0.
    if (found == nullptr) return 0;
    // reported_length lets a test report any length, negative or INT32_MAX included, regardless of
    // the real title.
    return found->reported_length.value_or(static_cast<std::int32_t>(found->title.size()));
}

std::int32_t GetWindowTextA(WindowHandle window, char* buf, std::int32_t size) {
    Record("GetWindowTextA " + Hex(window) + " " + std::to_string(size));
    const memory_host::Window* found = FindWindow(window);
    std::size_t copied = 0;
    if (found != nullptr && size > 0) {
        copied = std::min<std::size_t>(found->title.size(), static_cast<std::size_t>(size) - 1);
        // copy_limit cuts the copy further: "Calculator" with size 11 and copy_limit 4 yields
        // "Calc" and returns 4.
        copied = std::min(copied, found->copy_limit.value_or(copied));
        std::memcpy(buf, found->title.data(), copied);
    }
    // With size 0 or less nothing is written, not even the NUL.
    if (size > 0) buf[copied] = '\0';
    return static_cast<std::int32_t>(copied);
}

void GetWindowRect(WindowHandle window, WindowRect* rect) {
    Record("GetWindowRect " + Hex(window));
    // An unknown window leaves *rect unchanged.
    if (const memory_host::Window* found = FindWindow(window)) *rect = found->rect;
}

WindowStates GetWindowStates(WindowHandle window) {
    Record("GetWindowStates " + Hex(window));
    const memory_host::Window* w = FindWindow(window);
    return w != nullptr ? w->states : WindowStates{};
}

std::int32_t GetWindowLongA(WindowHandle window, std::int32_t index) {
    Record("GetWindowLongA " + Hex(window) + " " + std::to_string(index));
    const memory_host::Window* found = FindWindow(window);
    // Only the style index yields a value; other indices and unknown windows give 0.
    return found != nullptr && index == kGwlStyle ? static_cast<std::int32_t>(found->style) : 0;
}

WindowRect RectAfterPlacement(WindowHandle window, const Placement& p) {
    Record("RectAfterPlacement " + Hex(window) + " " + std::to_string(p.x) + " " +
           std::to_string(p.y) + " " + std::to_string(p.cx) + " " + std::to_string(p.cy));
    return memory_host::Placed(window, p);
}

void SetWindowPos(WindowHandle window, WindowHandle insert_after, std::int32_t x, std::int32_t y,
                  std::int32_t cx, std::int32_t cy, std::uint32_t flags) {
    Record("SetWindowPos " + Hex(window) + " " + Hex(insert_after) + " " + std::to_string(x) + " " +
           std::to_string(y) + " " + std::to_string(cx) + " " + std::to_string(cy) + " " +
           Hex(flags));
    if (memory_host::Window* found = FindWindow(window)) {
        // The request is logged as given, but the stored rect is what Placed computes, so a later
        // GetWindowRect may see capped sizes.
        found->rect = memory_host::Placed(window, {x, y, cx, cy});
    }
}

void FinishPlacements() {
    Record("FinishPlacements");
    // Recorded first, so the log shows the call even when a non-empty finish_failure raises
    // EInOutError.
    if (const std::string& failure = Instance().finish_failure; !failure.empty()) {
        RaiseFailure(FailureKind::EInOutError, failure);
    }
}

void SetReportDetail(const char* detail) { Record(std::string("SetReportDetail ") + detail); }

void MessageBoxA(WindowHandle owner, const char* text, const char* title, std::uint32_t flags) {
    // Logged as owner, text, " | ", title and flags, the form the fuzzer parses.
    Record("MessageBoxA " + Hex(owner) + " " + text + " | " + title + " " + Hex(flags));
}

ReportPlaces GetReportPlaces() { return Instance().report_places; }

const char* GetDesktopName() { return "Windows"; }

bool IsDBCSEnabled() {
    Record("IsDBCSEnabled");
    return Instance().dbcs_enabled;
}

bool IsDBCSLeadByte(std::uint8_t byte) {
    // Ranges are inclusive at both ends; this query is not recorded.
    for (const auto& [low, high] : Instance().lead_byte_ranges) {
        if (byte >= low && byte <= high) return true;
    }
    return false;
}

}  // namespace WindowSystem
}  // namespace quindarvel
