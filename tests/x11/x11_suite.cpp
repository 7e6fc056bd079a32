// The X11 suite's shared part and its main: the fixture's window lines, the wait for a
// window manager, runs with the dialog answered.
// Usage: x11_tests <quindarvel> <quindarvel-check> <x11_fixture> [gtest flags]
#include "x11/x11_suite.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace x11 {

namespace {

// Turns each XWin into a fixture "window" line: x, y, w, h, one keyword, then the hex-encoded
// title. Only one keyword is sent, with cells first, then min, then static, else nw; so a window
// asking for both cells and a minimum is sent as "cells" alone.
std::vector<std::string> WindowLines(const std::vector<XWin>& windows) {
    std::vector<std::string> lines;
    for (const XWin& w : windows) {
        lines.push_back("window " + std::to_string(w.x) + " " + std::to_string(w.y) + " " +
                        std::to_string(w.w) + " " + std::to_string(w.h) + " " +
                        (w.cells            ? "cells "
                         : w.minimum        ? "min "
                         : w.static_gravity ? "static "
                                            : "nw ") +
                        e2e::Hex(w.title));
    }
    return lines;
}

}  // namespace

XFixture::XFixture(const std::vector<XWin>& windows) : DesktopFixture(WindowLines(windows)) {}

// Polls Dump up to 500 times, 20 ms apart (about 10 seconds), stopping at the first snapshot whose
// rectangles equal expected; otherwise the last snapshot is returned, so the caller's comparison
// shows what differed.
Snapshot XFixture::Await(const std::vector<Rect>& expected) {
    Snapshot s;
    for (int i = 0; i < 500; ++i) {
        s = Dump();
        if (s.rects == expected) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return s;
}

e2e::Outcome RunX11Build(XFixture* fixture, const std::optional<std::string>& config, bool dialog,
                         bool with_display) {
    std::optional<std::string> answered;
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    // With with_display false, DISPLAY is passed with no value.
    if (!with_display) env.emplace_back("DISPLAY", std::nullopt);
    e2e::Outcome run = e2e::RunBuild(config, env, [&] {
        if (!dialog || fixture == nullptr) return;
        const std::string answer = fixture->Command("dialog 10000", 30000);
        // Only an answer beginning "dialog " is kept, so run.dialog stays empty when the fixture
        // saw no dialog.
        if (answer.rfind("dialog ", 0) == 0) answered = answer;
    });
    run.dialog = answered;
    return run;
}

std::string WindowManager() {
    const char* wm = std::getenv("QV_WM");
    // An unset QV_WM gives the empty string, which Tiling treats as not tiling.
    return wm != nullptr ? wm : "";
}

bool Tiling() { return WindowManager() == "i3"; }

}  // namespace x11

int main(int argc, char** argv) { return e2e::RunDesktopSuite(argc, argv, "x11_fixture"); }
