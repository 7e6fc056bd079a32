// Looking up and zooming one entry's window through the host seam. Results of the
// window operations are not tested: a window that vanishes mid-run simply isn't
// changed.
#include "zoom/zoom.h"

#include <limits>
#include <new>
#include <utility>

#include "base/failure.h"
#include "zoom/growth.h"

namespace quindarvel {
namespace {

struct Lookup {
    LastMatch& rule;
    std::string title;  // reused across windows
    WindowHandle result = 0;
};

bool VisitWindow(WindowHandle window, void* context) {
    auto& lookup = *static_cast<Lookup*>(context);
    if (!ReadTitle(window, lookup.title)) return true;
    AsciiUpper(lookup.title);
    if (lookup.rule.Take(lookup.title)) lookup.result = window;
    return true;
}

bool CollectTitle(WindowHandle window, void* context) {
    auto& windows = *static_cast<std::vector<TitledWindow>*>(context);
    std::string title;
    if (ReadTitle(window, title)) windows.push_back({window, std::move(title)});
    return true;
}

}  // namespace

bool ReadTitle(WindowHandle window, std::string& title) {
    const std::int32_t length = WindowSystem::GetWindowTextLengthA(window);
    // A title that can't be held (its size doesn't fit the call, or memory runs out)
    // can't be compared; the window is passed over like an untitled one.
    if (length <= 0 || length == std::numeric_limits<std::int32_t>::max()) return false;
    try {
        title.assign(static_cast<std::size_t>(length) + 1, '\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Whatever the window fails to copy stays NUL.
    WindowSystem::GetWindowTextA(window, title.data(), length + 1);
    title.resize(static_cast<std::size_t>(length));
    return true;
}

void AsciiUpper(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    }
}

TitleSearch::TitleSearch(std::string_view upper_pattern)
    : empty_(upper_pattern.empty()),
      searcher_(upper_pattern.data(), upper_pattern.data() + upper_pattern.size()) {}

bool TitleSearch::In(std::string_view upper_title) const {
    const char* end = upper_title.data() + upper_title.size();
    return !empty_ && searcher_(upper_title.data(), end).first != end;
}

bool TitleContains(std::string_view upper_title, std::string_view upper_pattern) {
    return TitleSearch(upper_pattern).In(upper_title);
}

bool LastMatch::Take(std::string_view upper_title) {
    const std::size_t at = taken_++;
    if (!search_.In(upper_title)) return false;
    ++matches_;
    last_ = at;
    return true;
}

TitleMatches FindLastMatch(const std::vector<std::string>& upper_titles,
                           std::string_view upper_pattern) {
    LastMatch rule(upper_pattern);
    for (const std::string& title : upper_titles) rule.Take(title);
    return {rule.last(), rule.matches()};
}

WindowHandle FindTargetWindow(std::string pattern) {
    AsciiUpper(pattern);
    LastMatch rule(pattern);
    Lookup lookup{rule, {}, 0};
    WindowSystem::EnumWindows(VisitWindow, &lookup);
    return lookup.result;
}

std::vector<TitledWindow> TitledWindows() {
    std::vector<TitledWindow> windows;
    WindowSystem::EnumWindows(CollectTitle, &windows);
    return windows;
}

void ZoomWindow(WindowHandle window, std::int32_t percentage) {
    WindowRect rect;
    WindowSystem::GetWindowRect(window, &rect);
    const std::optional<Placement> placement = ComputePlacement(rect, percentage);
    if (!placement) RaiseFailure(FailureKind::EInvalidOp, std::string(kGrowthOutOfRange));
    WindowSystem::SetWindowPos(window, 0, placement->x, placement->y, placement->cx, placement->cy,
                               kSwpNoZOrder | kSwpNoActivate | kSwpNoSendChanging);
}

}  // namespace quindarvel
