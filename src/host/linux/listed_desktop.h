// A desktop whose windows are read as a list, top of the stack first (a compositor's
// tree, a script's report, an extension's answer), and placed by requests held until
// the end of the run: sway, KWin and GNOME. The base answers every window operation from the last
// list and holds the placements; at the end it has the desktop make them, waits for the windows to
// settle and places once more, centred on the size granted, any window given another size. A
// desktop says only how to list its windows, how to place them and how they settle.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/linux/desktop_host.h"
#include "host/linux/edge_range.h"
#include "host/linux/held_placements.h"
#include "host/seam_types.h"

namespace quindarvel {

// A window as the desktop lists it.
struct ListedWindow {
    WindowHandle handle = 0;
    std::string title;    // the bytes the desktop sent
    WindowRect outer;     // the frame users see
    std::uint32_t style;  // kWsVisible, kWsMinimize and kWsMaximize as they apply
    WindowStates states;  // a tiled window is the layout's, and is not placed
};

// How windows placed on a desktop settle.
struct Settling {
    // How long the placed windows must hold still for their programs' answers to be in.
    std::chrono::milliseconds still;
    // Whether a window that shows the rectangle asked for has its program's answer (KWin
    // shows it once the program has taken it; sway shows it before the program answers).
    bool asked_is_answered;
    // How long to wait between two readings.
    std::chrono::milliseconds pause;
};

class ListedDesktop : public DesktopHost {
public:
    void EnumWindows(EnumWindowsProc proc, void* context) final;
    const std::string& Title(WindowHandle window) final;
    void GetWindowRect(WindowHandle window, WindowRect* rect) final;
    std::int32_t Style(WindowHandle window) final;
    WindowStates States(WindowHandle window) final;
    WindowRect RectAfterPlacement(WindowHandle window, std::int32_t x, std::int32_t y,
                                  std::int32_t cx, std::int32_t cy) final;
    void SetWindowPos(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t cx,
                      std::int32_t cy) final;
    // Makes the held placements, then waits, within a second, until each window shows
    // its rectangle (where that is its program's answer), holds still at another or is
    // gone; then places once more, and waits again for, any window granted another
    // size, centred on it.
    void Finish() final;

protected:
    explicit ListedDesktop(Settling settling) : settling_(settling) {}

    // The windows now, top of the stack first; raises a Failure when the desktop doesn't
    // answer.
    virtual std::vector<ListedWindow> List() = 0;
    // Asks the desktop to make the placements, in one request; the windows as it
    // reported them in answer, or nothing where its answer says nothing of them.
    // Raises a Failure when it doesn't answer.
    virtual std::vector<ListedWindow> Place(const std::vector<HeldPlacement>& held) = 0;
    // The outer rectangle a placement leaves a window that the desktop places at: its
    // own limits applied to what is asked, which is what it is sent. Sizes are held as
    // every Linux desktop holds them (HeldPlacementRect) unless a desktop says more.
    virtual WindowRect Leaves(std::int32_t x, std::int32_t y, std::int32_t cx,
                              std::int32_t cy) const {
        return HeldPlacementRect(x, y, cx, cy);
    }

private:
    const ListedWindow* Find(WindowHandle window) const;
    void Take(const std::vector<ListedWindow>& windows);
    // Places and waits for the windows to settle; their rectangles then, by window (a
    // window gone is left out).
    std::unordered_map<WindowHandle, WindowRect> PlaceAndSettle(
        const std::vector<HeldPlacement>& held);

    Settling settling_;
    std::unordered_map<WindowHandle, ListedWindow> windows_;  // of the last list
    HeldPlacements held_;
};

}  // namespace quindarvel
