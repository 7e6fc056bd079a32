// A stand-in for wayfire's socket, for the peer tests: it listens where WAYFIRE_SOCKET
// will point and answers as wayfire 0.10 does with its plugins ipc and ipc-rules, over a
// wallpaper and views of the test's titles and frames. A view is placed as asked at
// once (wayfire shows the frame asked for before the program answers), held to its
// program's minimum size, as the program would have it. A test may make it misbehave,
// request by request (socket_stand_in.h serves it). No expectations of its own; what a
// run must make of it is in wayfire_stand_in_test.cpp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "peers/socket_stand_in.h"

namespace peers {

// A wayfire message: its length, 32 bits with the low byte first, then that much JSON.
inline std::string Framed(std::uint32_t length, const std::string& payload) {
    std::string m;
    for (int i = 0; i < 4; ++i) m += static_cast<char>((length >> (8 * i)) & 0xFF);
    return m + payload;
}

inline std::string Framed(const std::string& payload) {
    return Framed(static_cast<std::uint32_t>(payload.size()), payload);
}

// A program's window as wayfire lists it.
struct WayfireView {
    std::uint64_t id;
    std::string title;  // bytes, sent as they are but for what JSON escapes
    int x, y, width, height;
    std::int64_t focused;  // its last-focus-timestamp
    int min_width = 0, min_height = 0;
};

// The wallpaper every list starts with: a layer-shell view, not a window.
inline constexpr std::uint64_t kWallpaperId = 1;

// A string as wayfire writes it: the quote, the backslash and control bytes escaped,
// every other byte as it is.
inline std::string Quoted(const std::string& bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

inline std::string Rectangle(int x, int y, int width, int height) {
    return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
           ",\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) + "}";
}

// The list-views entry of a view, with every field wayfire 0.10 gives.
inline std::string ViewEntry(const WayfireView& v) {
    const std::string frame = Rectangle(v.x, v.y, v.width, v.height);
    return "{\"id\":" + std::to_string(v.id) + ",\"pid\":4242,\"title\":" + Quoted(v.title) +
           ",\"app-id\":\"qv-peer\",\"base-geometry\":" + frame +
           ",\"parent\":-1,\"geometry\":" + frame + ",\"bbox\":" + frame +
           ",\"output-id\":1,\"output-name\":\"HEADLESS-1\",\"last-focus-timestamp\":" +
           std::to_string(v.focused) +
           ",\"role\":\"toplevel\",\"mapped\":true,\"layer\":\"workspace\",\"tiled-edges\":0,"
           "\"fullscreen\":false,\"minimized\":false,\"activated\":false,\"sticky\":false,"
           "\"wset-index\":1,\"min-size\":{\"width\":" +
           std::to_string(v.min_width) + ",\"height\":" + std::to_string(v.min_height) +
           "},\"max-size\":{\"width\":0,\"height\":0},\"focusable\":true,\"type\":\"toplevel\"}";
}

inline std::string ViewList(const std::vector<WayfireView>& views) {
    std::string list =
        "[{\"id\":1,\"pid\":4000,\"title\":\"layer-shell\",\"app-id\":\"wallpaper\","
        "\"geometry\":" +
        Rectangle(0, 0, 1280, 800) +
        ",\"last-focus-timestamp\":0,\"role\":\"desktop-environment\",\"mapped\":true,"
        "\"layer\":\"background\",\"tiled-edges\":0,\"fullscreen\":false,\"minimized\":false,"
        "\"focusable\":true,\"type\":\"background\",\"wset-index\":-1}";
    for (const WayfireView& v : views) list += "," + ViewEntry(v);
    return list + "]";
}

// The methods of list-methods with the plugins ipc and ipc-rules (wayfire 0.10, trimmed).
inline const char* const kIpcRulesMethods =
    R"({"methods":["list-methods","input/list-devices","wayfire/configuration",)"
    R"("window-rules/configure-view","window-rules/events/watch","window-rules/focus-view",)"
    R"("window-rules/get-focused-view","window-rules/list-outputs","window-rules/list-views",)"
    R"("window-rules/view-info"]})";

// What a misbehaving wayfire answers instead, by the request's method and data; nullopt
// where it answers as wayfire does. It may change the views first (close a window).
using Misbehaviour = std::function<std::optional<Answer>(
    const std::string& method, const nlohmann::json& data, std::vector<WayfireView>& views)>;

class WayfireStandIn : public SocketStandIn {
public:
    explicit WayfireStandIn(std::vector<WayfireView> views, Misbehaviour misbehave = {})
        : WayfireStandIn(NewState(std::move(views)), std::move(misbehave)) {}

    // Each request's JSON, in order (null for one that isn't JSON).
    std::vector<nlohmann::json> Requests() {
        std::vector<nlohmann::json> requests;
        for (const Received& r : Heard()) {
            requests.push_back(nlohmann::json::parse(r.payload, nullptr, false));
        }
        return requests;
    }
    // The views as they stand now.
    std::vector<WayfireView> Views() {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->views;
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<WayfireView> views;
    };

    static std::shared_ptr<State> NewState(std::vector<WayfireView> views) {
        auto state = std::make_shared<State>();
        state->views = std::move(views);
        return state;
    }

    WayfireStandIn(std::shared_ptr<State> state, Misbehaviour misbehave)
        : SocketStandIn({4, 0},
                        [state, misbehave = std::move(misbehave)](const Received& request) {
                            return AsWayfire(*state, misbehave, request);
                        }),
          state_(std::move(state)) {}

    static Answer AsWayfire(State& state, const Misbehaviour& misbehave, const Received& request) {
        using nlohmann::json;
        const json message = json::parse(request.payload, nullptr, false);
        if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
            return Answer{Framed(R"({"error":"Client's message does not contain a method to )"
                                 R"(be called!"})"),
                          0ms, 0ms, false, true};
        }
        const std::string method = message["method"];
        const json data = message.value("data", json::object());
        std::lock_guard<std::mutex> lock(state.mutex);
        if (misbehave) {
            if (std::optional<Answer> a = misbehave(method, data, state.views)) return *a;
        }
        if (method == "list-methods") return Answer{Framed(kIpcRulesMethods)};
        if (method == "window-rules/list-views") return Answer{Framed(ViewList(state.views))};
        if (method != "window-rules/configure-view") {
            return Answer{
                Framed(json{{"error", "No such method found!"}, {"method", method}}.dump())};
        }
        const json id = data.is_object() ? data.value("id", json()) : json();
        const json g = data.is_object() ? data.value("geometry", json()) : json();
        if (!id.is_number_unsigned()) return Answer{Framed(R"({"error":"Missing \"id\""})")};
        if (id == kWallpaperId) return Answer{Framed(R"({"error":"view is not toplevel"})")};
        const auto view = std::find_if(state.views.begin(), state.views.end(),
                                       [&](const WayfireView& v) { return id == v.id; });
        if (view == state.views.end()) return Answer{Framed(R"({"error":"view not found"})")};
        for (const char* key : {"x", "y", "width", "height"}) {
            if (!g.is_object() || !g.contains(key) || !g[key].is_number_integer()) {
                return Answer{Framed(R"({"error":"invalid geometry"})")};
            }
        }
        view->x = g["x"];
        view->y = g["y"];
        view->width = std::max(g["width"].get<int>(), view->min_width);
        view->height = std::max(g["height"].get<int>(), view->min_height);
        return Answer{Framed(R"({"result":"ok"})")};
    }

    std::shared_ptr<State> state_;
};

}  // namespace peers
