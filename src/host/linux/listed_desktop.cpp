// The listed desktops' shared answers and their end of the run. Every wait is bounded:
// the settling by a second, each reading by the desktop's own patience.
#include "host/linux/listed_desktop.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace quindarvel {
namespace {

// How long placed windows are given to settle at the end of the run.
constexpr auto kPlacing = std::chrono::seconds(1);

}  // namespace

std::vector<WindowHandle> ListedDesktop::Take(const std::vector<DesktopWindow>& windows) {
    windows_.clear();
    std::vector<WindowHandle> order;
    for (const DesktopWindow& w : windows) {
        const auto [it, added] =
            handles_.try_emplace(w.id, static_cast<WindowHandle>(handles_.size() + 1));
        if (added) ids_.push_back(w.id);
        windows_[it->second] = w;
        order.push_back(it->second);
    }
    return order;
}

const DesktopWindow* ListedDesktop::Find(WindowHandle window) const {
    const auto it = windows_.find(window);
    return it != windows_.end() ? &it->second : nullptr;
}

// The windows are listed once a run: a run's entries take milliseconds, its placements
// are held till its end, and each list is a round trip (on KWin, a script).
void ListedDesktop::EnumWindows(EnumWindowsProc proc, void* context) {
    if (!listed_) {
        order_ = Take(List());
        listed_ = true;
    }
    // A copy: the callback may ask for anything of the desktop.
    const std::vector<WindowHandle> order = order_;
    for (const WindowHandle window : order) {
        if (!proc(window, context)) break;
    }
}

const std::string& ListedDesktop::Title(WindowHandle window) {
    static const std::string none;
    const DesktopWindow* w = Find(window);
    return w != nullptr ? w->title : none;
}

void ListedDesktop::GetWindowRect(WindowHandle window, WindowRect* rect) {
    const DesktopWindow* w = Find(window);
    if (w == nullptr) return;
    *rect = held_.Rect(window).value_or(w->outer);
}

std::int32_t ListedDesktop::Style(WindowHandle window) {
    const DesktopWindow* w = Find(window);
    return w != nullptr ? static_cast<std::int32_t>(w->style) : 0;
}

WindowStates ListedDesktop::States(WindowHandle window) {
    const DesktopWindow* w = Find(window);
    return w != nullptr ? w->states : WindowStates{};
}

WindowRect ListedDesktop::RectAfterPlacement(WindowHandle window, const Placement& placement) {
    const DesktopWindow* w = Find(window);
    // A tiled window's size is the layout's: it is left as it is.
    if (w != nullptr && w->states.tiled) return held_.Rect(window).value_or(w->outer);
    return RectOf(Bounded(placement, traits_.bounds));
}

void ListedDesktop::SetWindowPos(WindowHandle window, const Placement& placement) {
    const DesktopWindow* w = Find(window);
    if (w == nullptr || w->states.tiled) return;
    held_.Hold({window, placement, RectAfterPlacement(window, placement)});
}

std::unordered_map<WindowHandle, WindowRect> ListedDesktop::PlaceAndSettle(
    const std::vector<HeldPlacement>& held) {
    std::vector<IdPlacement> sent;
    // Where each window stood before: one that still stands there has not answered.
    std::unordered_map<WindowHandle, WindowRect> before;
    for (const HeldPlacement& p : held) {
        sent.push_back({ids_.at(p.window - 1), Bounded(p.placement, traits_.bounds)});
        if (const DesktopWindow* w = Find(p.window)) before[p.window] = w->outer;
    }
    std::vector<DesktopWindow> reading = Place(sent);
    const auto start = std::chrono::steady_clock::now();
    std::unordered_map<WindowHandle, WindowRect> last;
    // The stillness asked for grows with how long programs take to answer now (a loaded
    // machine answers later): twice the time after which a window was seen to change.
    std::chrono::steady_clock::duration needed = traits_.settling.still;
    auto still_since = start;
    for (bool first = true;; first = false) {
        if (reading.empty()) reading = List();
        Take(reading);
        reading.clear();
        std::unordered_map<WindowHandle, WindowRect> now;
        bool as_asked = true, answered = true;
        for (const HeldPlacement& p : held) {
            const DesktopWindow* w = Find(p.window);
            if (w == nullptr) continue;
            now[p.window] = w->outer;
            as_asked = as_asked && w->outer == p.leaves;
            // A desktop that shows a rectangle once the program has taken it shows the
            // one before until then.
            const auto was = before.find(p.window);
            answered = answered && (!traits_.settling.asked_is_answered || w->outer == p.leaves ||
                                    was == before.end() || w->outer != was->second);
        }
        if (traits_.settling.asked_is_answered && as_asked) return now;
        const auto at = std::chrono::steady_clock::now();
        if (first || now != last) {
            if (!first) {
                needed = std::max(needed, 2 * (at - start));
                still_since = at;
            }
            last = std::move(now);
        } else if (answered && at - still_since >= needed) {
            return last;
        }
        if (at - start >= kPlacing) return last;
        usleep(static_cast<useconds_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(traits_.settling.pause).count()));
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
