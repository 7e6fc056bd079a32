// The scripts the KWin host has KWin run, and the reading of what they report back:
// pure functions over text and plain records, no D-Bus here (kwin_host.cpp holds that).
// Each script ends by calling the method kReportMethod of interface kReportInterface
// at path kReportPath on the caller's own bus connection, with one JSON string.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/seam_types.h"

namespace quindarvel::kwin {

inline constexpr const char* kReportPath = "/quindarvel";
inline constexpr const char* kReportInterface = "org.quindarvel.Report";
inline constexpr const char* kReportMethod = "Report";

struct Window {
    std::string id;     // KWin's internal id, a UUID
    std::string title;  // the bytes KWin sent (UTF-8 from KWin itself)
    WindowRect outer;   // the frame geometry: the frame users see, title bar included
    bool minimized = false;
    bool maximized = false;  // filling the area KWin maximizes windows to
    bool fullscreen = false;
};

// The scripting API of the KWin a script is written for. KWin 5's lists windows by
// workspace.clientList() and orders them by each one's stackingOrder, and keeps a loaded
// script's object at /<id>; KWin 6's lists them by workspace.windowList(), orders them by
// workspace.stackingOrder, and keeps the object at /Scripting/Script<id>.
enum class Api { kKWin5, kKWin6 };

// The API of the KWin whose support information (org.kde.KWin.supportInformation) this
// is, from its "KWin version: " line: KWin 5's for 5.x, KWin 6's for 6.x and later;
// nullopt when no such line starts with a major version of 5 or more.
std::optional<Api> ApiOf(std::string_view support_information);

// The object path of the script that loadScript numbered `id`.
std::string ScriptObject(Api api, std::int32_t id);

// Lists every window that isn't part of the desktop's own furniture (desktop, panels,
// notifications and the like), top of the stacking order first. `service` is the bus
// name to report to.
std::string ListScript(Api api, std::string_view service);

// A frame geometry (x, y, cx, cy) for the window with this id.
struct Placement {
    std::string id;
    std::int32_t x = 0, y = 0, cx = 0, cy = 0;
};

// Gives each window its frame geometry, then reports the windows as ListScript does,
// so that the caller sees at once what KWin made of them.
std::string PlaceScript(Api api, std::string_view service,
                        const std::vector<Placement>& placements);

// The windows a script reported, in its order, an item that is not a window passed
// over; nullopt for a report that is not a JSON array.
std::optional<std::vector<Window>> ReadReport(std::string_view json);

}  // namespace quindarvel::kwin
