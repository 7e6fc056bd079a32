// KWin's bus work, through sd-bus, and its row in the table of desktops (there when a
// Wayland session's bus has org.kde.KWin; no error box of its own). The version KWin
// tells in its support information says which scripting API the scripts are written
// for. A script is written to a private folder, loaded with
// org.kde.kwin.Scripting.loadScript under a name of the run's own and run through its
// object. Its report is a call to quindarvel's own object, taken only from the
// connection that owns org.kde.KWin. The listing script's report is answered with the
// placements at the end of the run, which it then makes, reporting its windows'
// answers; a script is unloaded once nothing more is asked of it (the placing one
// before another placement or at the run's end). KWin 5 numbers a script by the count
// of scripts it holds, so one unloaded while a later one stays makes the next script
// loaded take that one's number and object: a script is unloaded before the next is
// loaded, waiting for KWin's answer, and only the last one, at the end, without
// waiting. Every wait is bounded: a KWin that stops answering ends the run with a
// report.
#include "host/linux/kwin/kwin_desktop.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "host/linux/desktop_table.h"
#include "host/linux/services/session_bus.h"

namespace quindarvel::kwin {
namespace {

constexpr const char* kKWin = "org.kde.KWin";
// A window shows a rectangle once its program has taken it; KWin takes any frame.
constexpr ListedTraits kTraits{"KWin", kShownOnceTaken, {}};
// How long a listing's report is held and still answered with the placements: well
// within the 25 seconds KWin waits for an answer.
constexpr auto kHeldAnswered = std::chrono::seconds(15);

std::string kwin_owner;  // the unique name of the connection that owns org.kde.KWin

// The bus callback for quindarvel's own object: a script's report.
int OnReport(sd_bus_message* message, void* report, sd_bus_error*) {
    if (!sd_bus_message_is_method_call(message, kReportInterface, kReportMethod)) return 0;
    const char* sender = sd_bus_message_get_sender(message);
    const char* text = nullptr;
    if (sender == nullptr || kwin_owner != sender || sd_bus_message_read(message, "s", &text) < 0 ||
        text == nullptr) {
        return sd_bus_reply_method_errorf(message, SD_BUS_ERROR_ACCESS_DENIED, "not from KWin");
    }
    auto* r = static_cast<ScriptReport*>(report);
    r->text = text;
    r->arrived = true;
    if (r->hold && r->held == nullptr) {
        r->held = sd_bus_message_ref(message);
        r->hold = false;
        return 1;
    }
    return sd_bus_reply_method_return(message, "");
}

}  // namespace

std::unique_ptr<KWinDesktop> KWinDesktop::Connect() {
    sd_bus* bus = bus::OpenWithShell({kKWin, "KWin", "KDE", "Plasma"}, kPatience, &kwin_owner);
    if (bus == nullptr) return nullptr;
    // The version is near the top of a text of some kilobytes.
    const auto support =
        bus::CallForText(bus, kKWin, "/KWin", "org.kde.KWin", "supportInformation", 64 * 1024);
    const std::optional<Api> api = support ? ApiOf(*support) : std::nullopt;
    if (!api) {
        sd_bus_flush_close_unref(bus);
        quindarvel::Unanswered(
            kTraits.speaker,
            "say a version whose scripts quindarvel writes (org.kde.KWin.supportInformation "
            "names no KWin 5 or later)");
    }
    return std::unique_ptr<KWinDesktop>(new KWinDesktop(bus, *api));
}

KWinDesktop::KWinDesktop(sd_bus* bus, Api api) : ListedDesktop(kTraits), bus_(bus), api_(api) {
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(bus_, &unique) >= 0 && unique != nullptr) service_ = unique;
    sd_bus_add_object(bus_, nullptr, kReportPath, OnReport, &report_);
    const char* runtime = SessionValue("XDG_RUNTIME_DIR");
    std::string pattern = std::string(runtime != nullptr ? runtime : "/tmp") + "/quindarvel-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
}

KWinDesktop::~KWinDesktop() {
    if (report_.held != nullptr) Answer("");
    if (waiting_) Unload(*waiting_, false);
    if (watching_) Unload(*watching_, false);
    if (!folder_.empty()) rmdir(folder_.c_str());
    sd_bus_flush_close_unref(bus_);
}

std::vector<DesktopWindow> KWinDesktop::Run(const std::string& script, bool hold) {
    if (folder_.empty()) Unanswered("get a script: no folder could be made for it");
    const int number = scripts_run_++;
    Loaded loaded{folder_ + "/" + std::to_string(number) + ".js",
                  "quindarvel-" + std::to_string(getpid()) + "-" + std::to_string(number)};
    if (FILE* file = std::fopen(loaded.path.c_str(), "wb")) {
        const bool written = std::fwrite(script.data(), 1, script.size(), file) == script.size();
        if (std::fclose(file) != 0 || !written) Unanswered("get a script: it could not be written");
    } else {
        Unanswered("get a script: it could not be written");
    }
    report_.arrived = false;
    report_.hold = hold;
    std::int32_t id = -1;
    bool ran = bus::Call(bus_, kKWin, "/Scripting", "org.kde.kwin.Scripting", "loadScript", "ss",
                         &id, loaded.path.c_str(), loaded.name.c_str()) &&
               id >= 0;
    if (ran) {
        ran = bus::Call(bus_, kKWin, ScriptObject(api_, id), "org.kde.kwin.Script", "run", "",
                        nullptr);
    }
    if (ran) Await();
    if (report_.held != nullptr) {
        held_since_ = std::chrono::steady_clock::now();
        waiting_ = std::move(loaded);
    } else if (report_.arrived && WatchesFrames(report_.text)) {
        watching_ = std::move(loaded);
    } else {
        Unload(loaded, true);
    }
    if (!ran) Unanswered("run quindarvel's script (org.kde.kwin.Scripting)");
    return TakeReport();
}

void KWinDesktop::Await() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!report_.arrived) {
        const int r = sd_bus_process(bus_, nullptr);
        if (r < 0) break;
        if (r > 0) continue;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) break;
        sd_bus_wait(bus_, std::chrono::duration_cast<std::chrono::microseconds>(left).count());
    }
}

std::vector<DesktopWindow> KWinDesktop::TakeReport() {
    if (!report_.arrived) Unanswered("report back from quindarvel's script in time");
    auto windows = ReadReport(report_.text);
    if (!windows) Unanswered("report the windows in a form quindarvel reads");
    return std::move(*windows);
}

void KWinDesktop::Answer(const std::string& answer) {
    sd_bus_reply_method_return(report_.held, "s", answer.c_str());
    report_.held = sd_bus_message_unref(report_.held);
    sd_bus_flush(bus_);
}

void KWinDesktop::Unload(const Loaded& loaded, bool answered) {
    if (answered) {
        bus::Call(bus_, kKWin, "/Scripting", "org.kde.kwin.Scripting", "unloadScript", "s", nullptr,
                  loaded.name.c_str());
    } else {
        bus::Send(bus_, kKWin, "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                  loaded.name.c_str());
    }
    std::remove(loaded.path.c_str());
}

// KWin sends the reports of an unloaded script before its answer to the unloading: they
// are taken in, and set aside, before anything else is asked.
void KWinDesktop::StopWatching() {
    if (!watching_) return;
    Unload(*watching_, true);
    watching_.reset();
    while (sd_bus_process(bus_, nullptr) > 0) {
    }
}

void KWinDesktop::StopWaiting() {
    if (!waiting_) return;
    if (report_.held != nullptr) Answer("");
    Unload(*waiting_, true);
    waiting_.reset();
}

// While the placing script watches the placed windows, a reading is its latest report:
// no script need be run for it.
std::vector<DesktopWindow> KWinDesktop::List() {
    if (!watching_) {
        StopWaiting();
        return Run(ListScript(api_, service_), true);
    }
    while (sd_bus_process(bus_, nullptr) > 0) {
    }
    auto windows = ReadReport(report_.text);
    if (!windows) Unanswered("report the windows in a form quindarvel reads");
    return std::move(*windows);
}

// KWin gives a window the frame geometry a script sets, as it is set; the script reports
// the windows once it has set them, and as their programs answer.
std::vector<DesktopWindow> KWinDesktop::Place(const std::vector<IdPlacement>& placements) {
    // The listing script makes them, no other script loaded and run, while KWin still
    // waits for the answer to its report (a call it gives up on after 25 seconds).
    if (waiting_ && report_.held != nullptr &&
        std::chrono::steady_clock::now() - held_since_ < kHeldAnswered) {
        report_.arrived = false;
        Answer(PlacementsJson(placements));
        Await();
        if (report_.arrived && WatchesFrames(report_.text)) {
            watching_ = std::move(waiting_);
        } else {
            Unload(*waiting_, true);
        }
        waiting_.reset();
        return TakeReport();
    }
    StopWaiting();
    StopWatching();
    return Run(PlaceScript(api_, service_, placements), false);
}

const DesktopRow kRow = {"kwin",         "KDE Plasma", true,   ConnectInWaylandSession<KWinDesktop>,
                         NothingMissing, nullptr,      nullptr};

}  // namespace quindarvel::kwin
