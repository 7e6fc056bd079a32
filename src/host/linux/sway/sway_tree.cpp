// Reading sway's tree. A window is a leaf container (no child nodes) of type "con" or
// "floating_con"; its outer rectangle is its rect widened upward by its title bar
// (deco_rect's height: sway keeps the title bar out of rect), so that a rectangle read
// and a rectangle asked for with "resize set" and "move absolute position" are the same
// thing. The tree is read by ReadJsonBytes, so that a title is the bytes the client
// set, UTF-8 or not. A node that is not such a container (not an object, no id, ...)
// is passed over, its siblings kept; numbers are bounded as they are read, so that no
// sum of them can overflow.
#include "host/linux/sway/sway_tree.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <nlohmann/json.hpp>

#include "host/linux/services/json_bytes.h"

namespace quindarvel::sway {
namespace {

using nlohmann::json;

const json& Children(const json& node, const char* key) {
    static const json none = json::array();
    const auto it = node.find(key);
    return it != node.end() && it->is_array() ? *it : none;
}

// A window's id is its container's, which commands name it by, in decimal.
std::optional<DesktopWindow> AsWindow(const json& node, bool floating) {
    const std::int64_t id = IntegerField(node, "id");
    if (id <= 0 || id > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    DesktopWindow w{std::to_string(id), "", {}, 0, {}};
    if (const auto name = node.find("name"); name != node.end() && name->is_string()) {
        w.title = name->get<std::string>();
    }
    const json& rect = ObjectField(node, "rect");
    const json& deco = ObjectField(node, "deco_rect");
    const std::int64_t bar = IntegerField(deco, "height");
    const std::int64_t x = IntegerField(rect, "x"), y = IntegerField(rect, "y") - bar;
    w.outer = {Clamped(x), Clamped(y), Clamped(x + IntegerField(rect, "width")),
               Clamped(y + bar + IntegerField(rect, "height"))};
    const auto visible = node.find("visible");
    if (visible != node.end() && visible->is_boolean() && visible->get<bool>())
        w.style = kWsVisible;
    // Only a floating window can be placed; its size is held to its program's limits and
    // sway's own.
    w.states = {!floating, IntegerField(node, "fullscreen_mode") != 0, floating, false};
    return w;
}

// The leaves below node, in the tree's order; all of them tiled, or floating when node
// is itself a floating window.
void Leaves(const json& node, bool floating, std::vector<DesktopWindow>& out) {
    const json& nodes = Children(node, "nodes");
    if (nodes.empty()) {
        if (auto w = AsWindow(node, floating)) out.push_back(std::move(*w));
        return;
    }
    for (const json& child : nodes) Leaves(child, false, out);
}

// sway calls a window visible only where it can be seen: on a workspace shown now, and
// not covered by a full-screen window or by another tab. A workspace with any window
// sway calls visible is shown, and all of its windows with it.
void Workspace(const json& workspace, std::vector<DesktopWindow>& out) {
    const std::size_t first = out.size();
    const json& floating = Children(workspace, "floating_nodes");
    for (auto it = floating.rbegin(); it != floating.rend(); ++it) Leaves(*it, true, out);
    for (const json& child : Children(workspace, "nodes")) Leaves(child, false, out);
    const bool shown = std::any_of(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                                   [](const DesktopWindow& w) { return w.style != 0; });
    for (std::size_t i = first; i < out.size(); ++i) out[i].style = shown ? kWsVisible : 0;
}

void Walk(const json& node, std::vector<DesktopWindow>& out) {
    const auto type = node.find("type");
    if (type != node.end() && *type == "workspace") {
        Workspace(node, out);
        return;
    }
    for (const json& child : Children(node, "nodes")) {
        // sway's own output holding the scratchpad: hidden windows a user summons.
        const auto name = child.find("name");
        if (name != child.end() && *name == "__i3") continue;
        Walk(child, out);
    }
}

}  // namespace

std::vector<DesktopWindow> WindowsTopDown(std::string_view tree_json) {
    const std::optional<json> tree = ReadJsonBytes(tree_json);
    std::vector<DesktopWindow> out;
    if (tree && tree->is_object()) Walk(*tree, out);
    return out;
}

std::string PlaceCommand(const IdPlacement& sent) {
    const Placement& p = sent.placement;
    return "[con_id=" + sent.id + "] resize set width " + std::to_string(p.cx) + " px height " +
           std::to_string(p.cy) + " px, move absolute position " + std::to_string(p.x) + " px " +
           std::to_string(p.y) + " px";
}

}  // namespace quindarvel::sway
