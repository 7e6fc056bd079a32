// KWin (KDE Plasma on Wayland): KWin runs small scripts of quindarvel's, loaded over
// the session bus, which read the windows and set frame geometries and report back by
// calling a method exported on quindarvel's own bus connection. A listed desktop:
// placements are held until the end of the run, then made by one script (a script
// costs a round trip of milliseconds), which stays loaded and reports each change of a
// placed window's frame, so that waiting for the windows runs no more scripts.
#pragma once

#include <memory>
#include <optional>
#include <string>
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

class KWinDesktop final : public ListedDesktop {
public:
    // KWin, connected, or nullptr when the session bus has no org.kde.KWin (or
    // there is no bus); raises a Failure when the bus doesn't answer whether it has,
    // when a Plasma session's KWin doesn't appear on it within the patience, or when
    // KWin doesn't say a version whose scripting API quindarvel speaks.
    static std::unique_ptr<KWinDesktop> Connect();

    ~KWinDesktop() override;

private:
    KWinDesktop(sd_bus* bus, Api api);
    std::vector<DesktopWindow> List() override;
    std::vector<DesktopWindow> Place(const std::vector<IdPlacement>& placements) override;
    // A script KWin has loaded: its file and its name.
    struct Loaded {
        std::string path;
        std::string name;
    };
    // Has KWin run the script and returns the windows it first reported; raises a
    // Failure when KWin doesn't. The script is unloaded then, unless `keep` asks for it
    // to stay and it says it watches the windows it placed.
    std::vector<DesktopWindow> Run(const std::string& script, bool keep);
    // Has KWin unload the script; waits for its answer only when `answered` asks for it
    // (KWin answers once it is done with what it was doing, often a frame: milliseconds
    // that a run asking nothing more of KWin needn't wait).
    void Unload(const Loaded& loaded, bool answered);
    // Unloads the placing script that watches its windows, if one does, and takes in
    // the reports it sent before, so that none is taken for a later script's.
    void StopWatching();

    sd_bus* bus_;
    std::string service_;  // quindarvel's unique name on the bus
    std::string folder_;   // where script files are written for KWin to read
    int scripts_run_ = 0;
    Api api_;                         // as KWin's version says
    ScriptReport report_;             // filled in by the bus callback, the latest report
    std::optional<Loaded> watching_;  // the placing script, while it watches
};

}  // namespace quindarvel::kwin
