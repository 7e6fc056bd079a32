// KWin (KDE Plasma on Wayland): KWin runs small scripts of quindarvel's, loaded over
// the session bus, which read the windows and set frame geometries and report back by
// calling a method exported on quindarvel's own bus connection. A listed desktop:
// placements are held until the end of the run. One script a run (a script costs
// KWin milliseconds to load and run) lists the windows, waits for the answer to its
// report, makes the placements it holds, and stays loaded, reporting each change of a
// placed window's frame, so that waiting for the windows runs no more scripts.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/linux/kwin/kwin_script.h"
#include "host/linux/listed_desktop.h"

struct sd_bus;
struct sd_bus_message;

namespace quindarvel::kwin {

// What the last script reported. The call of a report the run answers later (a
// listing's, answered with the placements), held unanswered once `hold` asks for it.
struct ScriptReport {
    std::string text;
    bool arrived = false;
    bool hold = false;
    sd_bus_message* held = nullptr;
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
    // Failure when KWin doesn't. `hold` holds its report's call unanswered (a listing,
    // which then waits for its placements). The script is unloaded then, unless its
    // report is held or it says it watches the windows it placed.
    std::vector<DesktopWindow> Run(const std::string& script, bool hold);
    // Waits, within the patience, for a report to arrive.
    void Await();
    // The windows of the report that arrived; raises a Failure when none did or it is no
    // list of windows.
    std::vector<DesktopWindow> TakeReport();
    // Answers the listing's held report, with `answer` (placements, or nothing).
    void Answer(const std::string& answer);
    // Has KWin unload the script; waits for its answer only when `answered` asks for it
    // (KWin answers once it is done with what it was doing, often a frame: milliseconds
    // that a run asking nothing more of KWin needn't wait).
    void Unload(const Loaded& loaded, bool answered);
    // Answers the listing script waiting for its placements, if one waits, with none,
    // and unloads it.
    void StopWaiting();
    // Unloads the placing script that watches its windows, if one does, and takes in
    // the reports it sent before, so that none is taken for a later script's.
    void StopWatching();

    sd_bus* bus_;
    std::string service_;  // quindarvel's unique name on the bus
    std::string folder_;   // where script files are written for KWin to read
    int scripts_run_ = 0;
    Api api_;                        // as KWin's version says
    ScriptReport report_;            // filled in by the bus callback, the latest report
    std::optional<Loaded> waiting_;  // the listing script, while its report is held
    std::chrono::steady_clock::time_point held_since_;
    std::optional<Loaded> watching_;  // the placing script, while it watches
};

}  // namespace quindarvel::kwin
