// The KWin host (KDE Plasma on Wayland): KWin runs small scripts of the host's, loaded
// over the session bus, which read the windows and set frame geometries and report
// back by calling a method the host exports on its own bus connection. A listed
// desktop: placements are held until the end of the run, then made by one script (a
// script costs a round trip of milliseconds), and waited for, as listed_desktop.h says.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/linux/kwin/kwin_script.h"
#include "host/linux/listed_desktop.h"

struct sd_bus;

namespace quindarvel::kwin {

// What the last script reported.
struct ScriptReport {
    std::string text;
    bool arrived = false;
};

class Host final : public ListedDesktop {
public:
    // A host connected to KWin, or nullptr when the session bus has no org.kde.KWin (or
    // there is no bus); raises a Failure when the bus doesn't answer whether it has,
    // when a Plasma session's KWin doesn't appear on it within the patience, or when
    // KWin doesn't say a version whose scripting API the host speaks.
    static std::unique_ptr<Host> Connect();

    ~Host() override;

private:
    Host(sd_bus* bus, Api api);
    std::vector<ListedWindow> List() override;
    std::vector<ListedWindow> Place(const std::vector<HeldPlacement>& held) override;
    // Has KWin run the script and returns the windows it reported; raises a Failure
    // when KWin doesn't.
    std::vector<Window> Run(const std::string& script);
    // A report's windows as the run knows them, handles given to new ids.
    std::vector<ListedWindow> Listed(const std::vector<Window>& windows);

    sd_bus* bus_;
    std::string service_;  // the host's unique name on the bus
    std::string folder_;   // where script files are written for KWin to read
    int scripts_run_ = 0;
    Api api_;              // as KWin's version says
    ScriptReport report_;  // filled in by the bus callback
    // The handles given so far, one per KWin id for the whole run (handle h is
    // ids_[h - 1]).
    std::unordered_map<std::string, WindowHandle> handles_;
    std::vector<std::string> ids_;
};

}  // namespace quindarvel::kwin
