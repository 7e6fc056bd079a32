// The listed desktops' shared answers and their end of the run. Every wait is bounded:
// the settling by a second, each reading by the desktop's own patience.
#include "host/linux/listed_desktop.h"

#include <unistd.h>

#include <utility>

namespace quindarvel {
namespace {

// How long placed windows are given to settle at the end of the run.
constexpr auto kPlacing = std::chrono::seconds(1);

}  // namespace

void ListedDesktop::Take(const std::vector<ListedWindow>& windows) {
    windows_.clear();
    for (const ListedWindow& w : windows) windows_[w.handle] = w;
}

const ListedWindow* ListedDesktop::Find(WindowHandle window) const {
    const auto it = windows_.find(window);
    return it != windows_.end() ? &it->second : nullptr;
}

void ListedDesktop::EnumWindows(EnumWindowsProc proc, void* context) {
    const std::vector<ListedWindow> windows = List();
    Take(windows);
    for (const ListedWindow& w : windows) {
        if (!proc(w.handle, context)) break;
    }
}

const std::string& ListedDesktop::Title(WindowHandle window) {
    static const std::string none;
    const ListedWindow* w = Find(window);
    return w != nullptr ? w->title : none;
}

void ListedDesktop::GetWindowRect(WindowHandle window, WindowRect* rect) {
    const ListedWindow* w = Find(window);
    if (w == nullptr) return;
    *rect = held_.Rect(window).value_or(w->outer);
}

std::int32_t ListedDesktop::Style(WindowHandle window) {
    const ListedWindow* w = Find(window);
    return w != nullptr ? static_cast<std::int32_t>(w->style) : 0;
}

WindowStates ListedDesktop::States(WindowHandle window) {
    const ListedWindow* w = Find(window);
    return w != nullptr ? w->states : WindowStates{};
}

WindowRect ListedDesktop::RectAfterPlacement(WindowHandle window, std::int32_t x, std::int32_t y,
                                             std::int32_t cx, std::int32_t cy) {
    const ListedWindow* w = Find(window);
    if (w == nullptr) return HeldPlacementRect(x, y, cx, cy);
    // A tiled window's size is the layout's: it is left as it is.
    if (w->states.tiled) return held_.Rect(window).value_or(w->outer);
    return Leaves(x, y, cx, cy);
}

void ListedDesktop::SetWindowPos(WindowHandle window, std::int32_t x, std::int32_t y,
                                 std::int32_t cx, std::int32_t cy) {
    const ListedWindow* w = Find(window);
    if (w == nullptr || w->states.tiled) return;
    held_.Hold({window, x, y, cx, cy, RectAfterPlacement(window, x, y, cx, cy)});
}

std::unordered_map<WindowHandle, WindowRect> ListedDesktop::PlaceAndSettle(
    const std::vector<HeldPlacement>& held) {
    std::vector<ListedWindow> reading = Place(held);
    const auto start = std::chrono::steady_clock::now();
    std::unordered_map<WindowHandle, WindowRect> last;
    auto still_since = start;
    for (bool first = true;; first = false) {
        if (reading.empty()) reading = List();
        Take(reading);
        reading.clear();
        std::unordered_map<WindowHandle, WindowRect> now;
        bool as_asked = true;
        for (const HeldPlacement& p : held) {
            const ListedWindow* w = Find(p.window);
            if (w == nullptr) continue;
            now[p.window] = w->outer;
            as_asked = as_asked && w->outer == p.leaves;
        }
        if (settling_.asked_is_answered && as_asked) return now;
        const auto at = std::chrono::steady_clock::now();
        if (first || now != last) {
            last = std::move(now);
            still_since = at;
        } else if (at - still_since >= settling_.still) {
            return last;
        }
        if (at - start >= kPlacing) return last;
        usleep(static_cast<useconds_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(settling_.pause).count()));
    }
}

// A desktop that grants another size than asked (its program's minimum, a compositor's
// bounds) keeps the top-left corner asked for; the window is placed once more, at that
// size, centred where the rules put it, once its program has answered the first (sway
// would drop a second placement that comes before).
void ListedDesktop::Finish() {
    const std::vector<HeldPlacement> held = held_.Release();
    if (held.empty()) return;
    const std::unordered_map<WindowHandle, WindowRect> granted = PlaceAndSettle(held);
    std::vector<HeldPlacement> again;
    for (const HeldPlacement& p : held) {
        const auto it = granted.find(p.window);
        if (it == granted.end()) continue;
        if (const auto centred = CentredOnGranted(p, it->second)) again.push_back(*centred);
    }
    if (!again.empty()) PlaceAndSettle(again);
}

}  // namespace quindarvel
