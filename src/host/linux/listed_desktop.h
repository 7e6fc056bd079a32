// A desktop whose windows are read as a list, top of the stack first (a compositor's
// tree, a script's report, an extension's answer), once a run, and placed by requests
// held until the end of the run. The base answers every window operation from that list,
// gives each window a handle for the run, and holds the placements; at the end it has
// the desktop make them, waits for the windows to settle and places once more, centred
// on the size granted, any window given another size. A desktop says only how to list
// its windows, how to place them, how they settle and what it places within.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/linux/desktop.h"
#include "host/linux/desktop_types.h"
#include "host/linux/held_placements.h"
#include "host/seam_types.h"

namespace quindarvel {

// How windows placed on a desktop settle.
struct Settling {
    // How long the placed windows must hold still, from the placement or their last
    // change, for their programs' answers to be in; at least: twice as long as the last
    // change took (a loaded machine answers later).
    std::chrono::milliseconds still;
    // Whether a window that shows the rectangle asked for has its program's answer (a
    // desktop that shows it once the program has taken it, and the rectangle before
    // until then), rather than showing it before the program answers.
    bool asked_is_answered;
    // How long to wait between two readings.
    std::chrono::milliseconds pause;
};

// The settling of a desktop that shows a rectangle once the window's program has taken
// it: one held still a while at another (a minimum size, size steps) has answered with
// that.
inline constexpr Settling kShownOnceTaken{std::chrono::milliseconds(60), true,
                                          std::chrono::milliseconds(2)};

// The settling of a desktop that shows the rectangle asked for at once, before the
// window's program has answered: only a while without change says the answers are in.
// Programs answer within about ten milliseconds here (GTK's, foot), and under load
// later, which the wait then grows with as it sees them answer.
inline constexpr Settling kShownBeforeTaken{std::chrono::milliseconds(20), false,
                                            std::chrono::milliseconds(2)};

// What the base needs to know of a listed desktop.
struct ListedTraits {
    const char* speaker;  // as its reports name it: "<speaker> did not ..."
    Settling settling;
    PlacementBounds bounds;  // what it is sent, and so what a placement leaves
};

class ListedDesktop : public Desktop {
public:
    void EnumWindows(EnumWindowsProc proc, void* context) final;
    const std::string& Title(WindowHandle window) final;
    void GetWindowRect(WindowHandle window, WindowRect* rect) final;
    std::int32_t Style(WindowHandle window) final;
    WindowStates States(WindowHandle window) final;
    WindowRect RectAfterPlacement(WindowHandle window, const Placement& placement) final;
    void SetWindowPos(WindowHandle window, const Placement& placement) final;
    // Makes the held placements, then waits, within a second, until each window shows
    // its rectangle (where that is its program's answer), holds still at another or is
    // gone; then places once more, and waits again for, any window granted another
    // size, centred on it.
    void Finish() final;

protected:
    explicit ListedDesktop(const ListedTraits& traits) : traits_(traits) {}

    // The windows now, top of the stack first; raises a Failure when the desktop doesn't
    // answer.
    virtual std::vector<DesktopWindow> List() = 0;
    // Asks the desktop to make the placements (each held to the desktop's bounds), in
    // one request; the windows as it reported them in answer, or nothing where its
    // answer says nothing of them. Raises a Failure when it doesn't answer.
    virtual std::vector<DesktopWindow> Place(const std::vector<IdPlacement>& placements) = 0;

    [[noreturn]] void Unanswered(std::string_view what) const {
        quindarvel::Unanswered(traits_.speaker, what);
    }

private:
    const DesktopWindow* Find(WindowHandle window) const;
    // Reads a list in, giving handles to ids not seen before; the handles in its order.
    std::vector<WindowHandle> Take(const std::vector<DesktopWindow>& windows);
    // Places and waits for the windows to settle; their rectangles then, by window (a
    // window gone is left out).
    std::unordered_map<WindowHandle, WindowRect> PlaceAndSettle(
        const std::vector<HeldPlacement>& held);

    ListedTraits traits_;
    // Every id seen in the run keeps the handle it was first given: handle h is
    // ids_[h - 1].
    std::unordered_map<std::string, WindowHandle> handles_;
    std::vector<std::string> ids_;
    std::unordered_map<WindowHandle, DesktopWindow> windows_;  // of the last list
    std::vector<WindowHandle> order_;                          // the run's, top first
    bool listed_ = false;
    HeldPlacements held_;
};

}  // namespace quindarvel
