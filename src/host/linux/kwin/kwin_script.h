// The scripts quindarvel has KWin run, and the reading of what they report back:
// pure functions over text and plain records, no D-Bus here (kwin_desktop.cpp holds that).
// Each script ends by calling the method kReportMethod of interface kReportInterface
// at path kReportPath on the caller's own bus connection, with one JSON string.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/linux/desktop_types.h"

namespace quindarvel::kwin {

inline constexpr const char* kReportPath = "/quindarvel";
inline constexpr const char* kReportInterface = "org.quindarvel.Report";
inline constexpr const char* kReportMethod = "Report";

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
// name to report to. The answer to its report is the placements to make then
// (PlacementsJson), which it makes as PlaceScript does, or nothing: one script both
// lists and places.
std::string ListScript(Api api, std::string_view service);

// Gives each window, named by KWin's internal id, its frame geometry, then reports the
// windows as ListScript does, so that the caller sees at once what KWin made of them,
// and reports them again each time a placed window's frame changes (its program has
// answered), for as long as the script stays loaded. Its reports are objects:
// {"watching": whether every placed window is watched, "windows": [...]}.
std::string PlaceScript(Api api, std::string_view service,
                        const std::vector<IdPlacement>& placements);

// The placements as a listing script takes them in the answer to its report: a JSON
// object of each id's frame geometry.
std::string PlacementsJson(const std::vector<IdPlacement>& placements);

// Whether a report comes from a placing script that watches every placed window.
bool WatchesFrames(std::string_view report);

// The windows a script reported, in its order, an item that is not a window passed
// over; nullopt for a report that is neither a JSON array nor an object holding one as
// "windows". A window's id is KWin's internal
// id (a UUID), its title the bytes KWin sent (UTF-8 from KWin itself), its outer
// rectangle the frame geometry, title bar included; maximized where it fills the area
// KWin maximizes windows to. Every window's size may be bounded by its program (a
// terminal's cells too), and a placement takes it out of maximized or full screen.
std::optional<std::vector<DesktopWindow>> ReadReport(std::string_view json);

}  // namespace quindarvel::kwin
