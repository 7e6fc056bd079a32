// What quindarvel's GNOME Shell extension makes of callers other than quindarvel, as any
// program on the session bus may be: more frames than it takes, one window named
// thousands of times, frames no window could have, more placements waiting than it
// keeps, a window closing while its placement waits, a program in a sandbox. Each call
// is sent through the bus to the extension in the live Shell, and must be answered
// within a second while the Shell goes on answering others, leave every window alive,
// and leave the next run exact. Each call's time is printed.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "wayland/wayland_suite.h"

namespace wayland {
namespace {

using Clock = std::chrono::steady_clock;
using e2e::Snapshot;
using e2e::Zoomed;

constexpr const char* kShell = "org.gnome.Shell";
constexpr const char* kObject = "/org/quindarvel/Windows";
constexpr const char* kInterface = "org.quindarvel.Windows";
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr auto kSecond = std::chrono::milliseconds(1000);

struct Frame {
    std::uint64_t id;
    std::int32_t x, y, width, height;
};

// How a call was answered: the error's name (empty for a reply), after how long.
struct Answer {
    bool done = false;
    std::string error;
    std::chrono::milliseconds after{};
    Clock::time_point sent;
};

// A connection of the test's own to the session bus, a caller like any other.
class Caller {
public:
    Caller() {
        if (sd_bus_open_user(&bus_) < 0) throw std::runtime_error("no session bus");
    }
    ~Caller() { sd_bus_flush_close_unref(bus_); }
    Caller(const Caller&) = delete;
    Caller& operator=(const Caller&) = delete;

    // Sends a call to the extension, its arguments appended by `fill`; the answer lands
    // in *answer once Drive has read it.
    void Send(const char* method, const std::function<void(sd_bus_message*)>& fill,
              Answer* answer) {
        sd_bus_message* m = nullptr;
        ASSERT_GE(sd_bus_message_new_method_call(bus_, &m, kShell, kObject, kInterface, method), 0);
        if (fill) fill(m);
        answer->sent = Clock::now();
        const int sent = sd_bus_call_async(bus_, nullptr, m, OnAnswer, answer, 10'000'000);
        sd_bus_message_unref(m);
        ASSERT_GE(sent, 0);
        sd_bus_flush(bus_);
    }

    // Reads answers until every one given is in, for `most` at most.
    void Drive(const std::vector<Answer*>& answers,
               std::chrono::milliseconds most = std::chrono::seconds(10)) {
        const auto until = Clock::now() + most;
        const auto all = [&] {
            for (const Answer* a : answers) {
                if (!a->done) return false;
            }
            return true;
        };
        for (;;) {
            while (sd_bus_process(bus_, nullptr) > 0) {
            }
            if (all() || Clock::now() >= until) return;
            sd_bus_wait(bus_, 100'000);
        }
    }

    Answer Call(const char* method, const std::function<void(sd_bus_message*)>& fill = {}) {
        Answer answer;
        Send(method, fill, &answer);
        Drive({&answer});
        return answer;
    }

    // The extension's windows' ids, by title.
    std::uint64_t Id(const std::string& title) {
        sd_bus_message* reply = nullptr;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        std::uint64_t found = 0;
        if (sd_bus_call_method(bus_, kShell, kObject, kInterface, "List", &error, &reply, "") >=
                0 &&
            sd_bus_message_enter_container(reply, 'a', "(tsiiiiu)") >= 0) {
            std::uint64_t id = 0;
            const char* t = nullptr;
            std::int32_t x, y, w, h;
            std::uint32_t flags;
            while (sd_bus_message_read(reply, "(tsiiiiu)", &id, &t, &x, &y, &w, &h, &flags) > 0) {
                if (title == t) found = id;
            }
        }
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        return found;
    }

private:
    static int OnAnswer(sd_bus_message* m, void* data, sd_bus_error*) {
        auto* a = static_cast<Answer*>(data);
        a->done = true;
        a->after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - a->sent);
        if (const sd_bus_error* e = sd_bus_message_get_error(m)) a->error = e->name;
        return 0;
    }

    sd_bus* bus_ = nullptr;
};

// A Place call's arguments: the frames, then the wait.
std::function<void(sd_bus_message*)> Frames(const std::vector<Frame>& frames,
                                            std::uint32_t timeout_ms) {
    return [frames, timeout_ms](sd_bus_message* m) {
        ASSERT_GE(sd_bus_message_open_container(m, 'a', "(tiiii)"), 0);
        for (const Frame& f : frames) {
            ASSERT_GE(sd_bus_message_append(m, "(tiiii)", f.id, f.x, f.y, f.width, f.height), 0);
        }
        ASSERT_GE(sd_bus_message_close_container(m), 0);
        ASSERT_GE(sd_bus_message_append(m, "u", timeout_ms), 0);
    };
}

void Print(const std::string& what, const Answer& a) {
    std::printf("gnome callers: %s: answered in %lld ms%s%s\n", what.c_str(),
                static_cast<long long>(a.after.count()), a.error.empty() ? "" : " with ",
                a.error.c_str());
}

// Every window of the fixture is still there, and a run then zooms `title` exactly.
void ExpectAliveAndTheNextRunExact(Fixture& fixture, std::size_t count, std::size_t index,
                                   const std::string& title) {
    const Snapshot before = fixture.Dump();
    ASSERT_EQ(before.rects.size(), count);
    for (const Rect& r : before.rects) EXPECT_GT(r.right - r.left, 0) << "a window is gone";
    const e2e::Outcome run = RunBuild(title + "\n10\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fixture.Dump().rects[index], Zoomed(before.rects[index], 10));
}

class GnomeCallers : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Gnome()) GTEST_SKIP() << "only GNOME Shell runs quindarvel's extension";
    }
};

// More frames than the extension takes are refused before they are read, at once, and
// the Shell goes on answering another caller meanwhile (the longest of its waits while
// the flood is out).
TEST_F(GnomeCallers, MoreFramesThanItTakesAreRefusedAtOnce) {
    Fixture fixture({{"qw-flood", {300, 200, 700, 500}}});
    Caller flooder, other;
    const std::uint64_t id = flooder.Id("qw-flood");
    ASSERT_NE(id, 0u);
    const Snapshot before = fixture.Dump();
    for (const std::size_t count : {4097u, 200000u}) {
        SCOPED_TRACE(count);
        Answer flood, meanwhile;
        flooder.Send("Place", Frames(std::vector<Frame>(count, {id, 310, 210, 390, 290}), 0),
                     &flood);
        while (!flood.done && Clock::now() - flood.sent < std::chrono::seconds(10)) {
            const Answer a = other.Call("Protocol");
            if (!a.error.empty() || a.after >= meanwhile.after) meanwhile = a;
            flooder.Drive({&flood}, std::chrono::milliseconds(0));
        }
        Print(std::to_string(count) + " frames", flood);
        Print("the slowest Protocol call meanwhile", meanwhile);
        EXPECT_EQ(flood.error, kInvalidArgs);
        EXPECT_LT(flood.after, kSecond);
        EXPECT_EQ(meanwhile.error, "");
        EXPECT_LT(meanwhile.after, kSecond);
    }
    EXPECT_EQ(fixture.Dump().rects, before.rects);
    ExpectAliveAndTheNextRunExact(fixture, 1, 0, "qw-flood");
}

// One window named 4096 times is placed once, at its last frame.
TEST_F(GnomeCallers, OneWindowNamedManyTimesIsPlacedOnceAtItsLast) {
    Fixture fixture({{"qw-many", {300, 200, 700, 500}}});
    Caller caller;
    const std::uint64_t id = caller.Id("qw-many");
    ASSERT_NE(id, 0u);
    std::vector<Frame> frames;
    for (std::int32_t i = 0; i < 4096; ++i) frames.push_back({id, 200 + i % 50, 150, 400, 300});
    frames.back() = {id, 250, 260, 420, 310};
    const Answer placed = caller.Call("Place", Frames(frames, 1000));
    Print("4096 frames of one window", placed);
    EXPECT_EQ(placed.error, "");
    EXPECT_LT(placed.after, kSecond);
    EXPECT_EQ(fixture.Dump().rects[0], (Rect{250, 260, 670, 570}));
    ExpectAliveAndTheNextRunExact(fixture, 1, 0, "qw-many");
}

// A frame no window could have is refused with an error, and nothing of the call is
// placed, its good frames neither.
TEST_F(GnomeCallers, FramesOutOfBoundsAreRefusedAndNothingIsPlaced) {
    Fixture fixture({{"qw-bounds", {300, 200, 700, 500}}, {"qw-bystander", {900, 200, 1100, 400}}});
    Caller caller;
    const std::uint64_t id = caller.Id("qw-bounds"), other = caller.Id("qw-bystander");
    ASSERT_NE(id, 0u);
    const struct Row {
        const char* name;
        Frame frame;
        std::uint32_t timeout_ms;
    } rows[] = {
        {"a size of 2000000000 x 2000000000", {id, 0, 0, 2000000000, 2000000000}, 500},
        {"a width of 32768", {id, 0, 0, 32768, 300}, 500},
        {"a negative width", {id, 300, 200, -400, 300}, 500},
        {"a height of 0", {id, 300, 200, 400, 0}, 500},
        {"a left edge beyond 100000", {id, 100001, 200, 400, 300}, 500},
        {"a top edge beyond -100000", {id, 300, -100001, 400, 300}, 500},
        {"the most negative coordinate", {id, INT32_MIN, INT32_MIN, 400, 300}, 500},
        {"a wait of more than 5 seconds", {id, 310, 210, 400, 300}, 5001},
    };
    const Snapshot before = fixture.Dump();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Answer a =
            caller.Call("Place", Frames({{other, 950, 250, 150, 150}, row.frame}, row.timeout_ms));
        Print(row.name, a);
        EXPECT_EQ(a.error, kInvalidArgs);
        EXPECT_LT(a.after, kSecond);
        EXPECT_EQ(fixture.Dump().rects, before.rects);
    }
    ExpectAliveAndTheNextRunExact(fixture, 2, 0, "qw-bounds");
}

// Placements that wait (a window held to its minimum never shows a smaller frame) are
// kept a few at a time; 64 at once are answered, the rest refused at once, all within
// the second, and a listing is answered meanwhile.
TEST_F(GnomeCallers, AtMostAFewPlacementsWaitAtOnce) {
    Fixture fixture({{"qw-waiting", {300, 200, 700, 500}, 300, 250}});
    Caller caller, other;
    const std::uint64_t id = caller.Id("qw-waiting");
    ASSERT_NE(id, 0u);
    std::vector<Answer> answers(64);
    std::vector<Answer*> all;
    for (Answer& a : answers) {
        caller.Send("Place", Frames({{id, 400, 300, 100, 100}}, 600), &a);
        all.push_back(&a);
    }
    const Answer listed = other.Call("List");
    caller.Drive(all);
    Print("a List call while 64 placements are sent", listed);
    EXPECT_EQ(listed.error, "");
    EXPECT_LT(listed.after, kSecond);
    std::size_t refused = 0, waited = 0;
    std::chrono::milliseconds longest{};
    for (const Answer& a : answers) {
        EXPECT_TRUE(a.done);
        longest = std::max(longest, a.after);
        if (a.error == "org.freedesktop.DBus.Error.LimitsExceeded") {
            ++refused;
        } else {
            EXPECT_EQ(a.error, "");
            ++waited;
        }
    }
    std::printf(
        "gnome callers: 64 waiting placements: %zu waited, %zu refused, the last answered "
        "in %lld ms\n",
        waited, refused, static_cast<long long>(longest.count()));
    EXPECT_GE(waited, 1u);
    EXPECT_LE(waited, 8u);
    EXPECT_LT(longest, kSecond);
    ExpectAliveAndTheNextRunExact(fixture, 1, 0, "qw-waiting");
}

// A window that closes while its placement waits ends its part of the wait: the call is
// answered then, not when its time is up.
TEST_F(GnomeCallers, AWindowClosingEndsItsWait) {
    Fixture fixture({{"qw-closing", {300, 200, 700, 500}, 300, 250}});
    Caller caller;
    const std::uint64_t id = caller.Id("qw-closing");
    ASSERT_NE(id, 0u);
    Answer a;
    caller.Send("Place", Frames({{id, 400, 300, 100, 100}}, 4000), &a);
    ASSERT_EQ(fixture.Command("close 0"), "closed");
    caller.Drive({&a});
    Print("a placement whose window closes", a);
    EXPECT_EQ(a.error, "");
    EXPECT_LT(a.after, kSecond);
}

// The exit status and output of a shell command run as a Flatpak application.
std::pair<int, std::string> Sandboxed(const std::string& command) {
    const std::string line = QV_WAYLAND_TESTS "/as_flatpak.sh sh -c '" + command + "' 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return {-1, "could not start " + line};
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    return {pclose(pipe), out};
}

// A program in a sandbox gets nothing: neither the windows nor a placement.
TEST_F(GnomeCallers, AProgramInASandboxIsRefused) {
    Fixture fixture({{"qw-sandboxed", {300, 200, 700, 500}}});
    Caller caller;
    const std::uint64_t id = caller.Id("qw-sandboxed");
    ASSERT_NE(id, 0u);
    const Snapshot before = fixture.Dump();
    const std::string call = "gdbus call --session --dest org.gnome.Shell --object-path " +
                             std::string(kObject) + " --method " + kInterface + ".";
    const std::vector<std::string> calls = {
        call + "List",
        call + "Place \"[(uint64 " + std::to_string(id) + ", 310, 210, 390, 290)]\" 500"};
    for (const std::string& c : calls) {
        SCOPED_TRACE(c);
        const auto [status, out] = Sandboxed(c);
        EXPECT_NE(status, 0) << out;
        EXPECT_NE(out.find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos) << out;
    }
    EXPECT_EQ(fixture.Dump().rects, before.rects);
    ExpectAliveAndTheNextRunExact(fixture, 1, 0, "qw-sandboxed");
}

}  // namespace
}  // namespace wayland
