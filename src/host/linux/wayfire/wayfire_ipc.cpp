// wayfire's framing and its JSON. A reply is read by ReadJsonBytes, so that nothing a
// peer sends can make the reading throw; numbers are bounded as they are read, so that
// no sum of them can overflow.
#include "host/linux/wayfire/wayfire_ipc.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>

#include "base/plain_text.h"
#include "host/linux/services/json_bytes.h"

namespace quindarvel::wayfire {
namespace {

using nlohmann::json;

// The longest error text kept for a report.
constexpr std::size_t kMostErrorText = 200;

void PutLength(char* at, std::uint32_t length) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
}

std::uint32_t GetLength(const char* at) {
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(at[i]);
    return length;
}

// A whole number that can't be below 0 (an id, a time in nanoseconds), read whole; -1
// when absent, negative or of another kind (ReadJsonBytes reads every integer as a
// signed 64-bit one).
std::int64_t Count(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return -1;
    const std::int64_t value = it->get<std::int64_t>();
    return value < 0 ? -1 : value;
}

bool Is(const json& object, const char* key, std::string_view value) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() && it->get_ref<const std::string&>() == value;
}

struct View {
    DesktopWindow window;
    std::int64_t focused = 0;  // when it last had the focus, in nanoseconds
    std::int64_t id = 0;
};

std::optional<View> AsView(const json& item) {
    if (!item.is_object()) return std::nullopt;
    // A program's window: no panel, background, popup or view not shown yet.
    if (!Is(item, "role", "toplevel") || !Is(item, "layer", "workspace") ||
        !BooleanField(item, "mapped")) {
        return std::nullopt;
    }
    // An id is a whole number, which a request names it by.
    View view;
    view.id = Count(item, "id");
    if (view.id < 0) return std::nullopt;
    // Nanoseconds since boot, past 2^40 after some 18 minutes: only compared, so read
    // whole.
    view.focused = std::max<std::int64_t>(Count(item, "last-focus-timestamp"), 0);
    DesktopWindow& w = view.window;
    w.id = std::to_string(view.id);
    if (const auto title = item.find("title"); title != item.end() && title->is_string()) {
        w.title = title->get<std::string>();
    }
    const json& g = ObjectField(item, "geometry");
    const std::int64_t x = IntegerField(g, "x"), y = IntegerField(g, "y");
    w.outer = {Clamped(x), Clamped(y), Clamped(x + IntegerField(g, "width")),
               Clamped(y + IntegerField(g, "height"))};
    w.style = BooleanField(item, "minimized") ? kWsMinimize : kWsVisible;
    const bool tiled = IntegerField(item, "tiled-edges") != 0;
    // A floating window's size is held to its program's limits.
    w.states = {tiled, BooleanField(item, "fullscreen"), !tiled, false};
    return view;
}

}  // namespace

Exchange Ask(int fd, std::string_view request, std::string* reply,
             std::chrono::milliseconds patience, std::uint32_t* claimed, Clock now) {
    SocketExchange exchange(fd, patience, now);
    char header[4];
    PutLength(header, static_cast<std::uint32_t>(request.size()));
    Exchange result = exchange.Send(header, sizeof header);
    if (result == Exchange::kAnswered) result = exchange.Send(request.data(), request.size());
    std::string head;
    if (result == Exchange::kAnswered) result = exchange.Receive(&head, sizeof header);
    if (result != Exchange::kAnswered) return result;
    const std::uint32_t size = GetLength(head.data());
    if (size > kMaxReply) {
        if (claimed != nullptr) *claimed = size;
        return Exchange::kTooLong;
    }
    // With no events asked for, the one message that comes is the reply; what it says
    // is the readers' to judge.
    reply->clear();
    return exchange.Receive(reply, size);
}

std::string Request(std::string_view method) {
    return json{{"method", std::string(method)}, {"data", json::object()}}.dump();
}

std::string ConfigureRequest(const IdPlacement& placement) {
    std::uint64_t id = 0;
    std::from_chars(placement.id.data(), placement.id.data() + placement.id.size(), id);
    const Placement& p = placement.placement;
    const json geometry = {{"x", p.x}, {"y", p.y}, {"width", p.cx}, {"height", p.cy}};
    return json{{"method", kConfigureView}, {"data", {{"id", id}, {"geometry", geometry}}}}.dump();
}

std::optional<std::vector<std::string>> ReadMethods(std::string_view reply) {
    const std::optional<json> read = ReadJsonBytes(reply);
    if (!read || !read->is_object()) return std::nullopt;
    const auto methods = read->find("methods");
    if (methods == read->end() || !methods->is_array()) return std::nullopt;
    std::vector<std::string> names;
    for (const json& m : *methods) {
        if (m.is_string()) names.push_back(m.get<std::string>());
    }
    return names;
}

std::optional<std::vector<DesktopWindow>> ReadViews(std::string_view reply) {
    const std::optional<json> read = ReadJsonBytes(reply);
    if (!read || !read->is_array()) return std::nullopt;
    std::vector<View> views;
    for (const json& item : *read) {
        if (auto view = AsView(item)) views.push_back(std::move(*view));
    }
    // Ids only grow: of two windows focused at the same time, or never, the newer is
    // taken as the higher.
    std::stable_sort(views.begin(), views.end(), [](const View& a, const View& b) {
        return a.focused != b.focused ? a.focused > b.focused : a.id > b.id;
    });
    std::vector<DesktopWindow> windows;
    for (View& v : views) windows.push_back(std::move(v.window));
    return windows;
}

Answer ReadAnswer(std::string_view reply) {
    Answer answer;
    const std::optional<json> read = ReadJsonBytes(reply);
    if (!read || !read->is_object()) return answer;
    answer.ok = Is(*read, "result", "ok");
    if (const auto error = read->find("error"); error != read->end() && error->is_string()) {
        const std::string& text = error->get_ref<const std::string&>();
        answer.gone = text == "view not found" || text == "view is not toplevel";
        answer.error = PrintableLine(text, kMostErrorText);
    }
    return answer;
}

}  // namespace quindarvel::wayfire
