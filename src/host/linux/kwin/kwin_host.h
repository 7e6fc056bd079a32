// The KWin host (KDE Plasma on Wayland): KWin runs small scripts of the host's, loaded
// over the session bus, which read the windows and set frame geometries and report
// back by calling a method the host exports on its own bus connection. Placements are
// held until the end of the run (the rules meanwhile see the rectangles asked for),
// then made by one script, and the host waits for the windows to take them: a script
// costs a round trip of milliseconds, and a program answers a new size in its own time.
// A window granted another size is then placed once more, centred on that size.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/linux/desktop_host.h"
#include "host/linux/held_placements.h"
#include "host/linux/kwin/kwin_script.h"

struct sd_bus;

namespace quindarvel::kwin {

// What the last script reported.
struct ScriptReport {
    std::string text;
    bool arrived = false;
};

class Host final : public DesktopHost {
public:
    // A host connected to KWin, or nullptr when the session bus has no org.kde.KWin (or
    // there is no bus); raises a Failure when the bus doesn't answer whether it has,
    // or when a Plasma session's KWin doesn't appear on it within the patience.
    static std::unique_ptr<Host> Connect();

    ~Host() override;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    void EnumWindows(EnumWindowsProc proc, void* context) override;
    const std::string& Title(WindowHandle window) override;
    void GetWindowRect(WindowHandle window, WindowRect* rect) override;
    std::int32_t Style(WindowHandle window) override;
    WindowStates States(WindowHandle window) override;
    WindowRect RectAfterPlacement(WindowHandle window, std::int32_t x, std::int32_t y,
                                  std::int32_t cx, std::int32_t cy) override;
    void SetWindowPos(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t cx,
                      std::int32_t cy) override;
    void Finish() override;

private:
    explicit Host(sd_bus* bus);
    // Has KWin run the script and returns the windows it reported; raises a Failure
    // when KWin doesn't.
    std::vector<Window> Run(const std::string& script);
    // Has KWin make the placements, then waits, within kPlacing, until each window shows
    // its rectangle, holds still at another or is gone.
    void Place(const std::vector<HeldPlacement>& held);
    // Takes a report as the windows now known, handles given to new ids.
    void Take(const std::vector<Window>& windows);
    const Window* Find(WindowHandle window) const;

    sd_bus* bus_;
    std::string service_;  // the host's unique name on the bus
    std::string folder_;   // where script files are written for KWin to read
    int scripts_run_ = 0;
    // Where KWin keeps a script's object: "/<id>" (KWin 5) or "/Scripting/Script<id>"
    // (KWin 6); found on the first run.
    bool kwin6_paths_ = false;
    bool paths_known_ = false;
    ScriptReport report_;  // filled in by the bus callback
    // The handles given so far, one per KWin id for the whole run (handle h is ids_[h - 1]),
    // and the windows of the last report by handle.
    std::unordered_map<std::string, WindowHandle> handles_;
    std::vector<std::string> ids_;
    std::unordered_map<WindowHandle, Window> windows_;
    HeldPlacements held_;
};

}  // namespace quindarvel::kwin
