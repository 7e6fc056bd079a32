// What the Wayland suite's test files share: which compositor runs, the windows its
// fixture makes, the fixture itself, runs of the build, and where the rules centre a
// window granted another size than asked.
#pragma once

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "e2e/desktop_suite.h"

namespace wayland {

using e2e::Hex;
using e2e::Rect;

inline bool Sway() { return std::string(std::getenv("QV_COMPOSITOR")) == "sway"; }
inline bool Gnome() { return std::string(std::getenv("QV_COMPOSITOR")) == "gnome"; }
inline bool Wayfire() { return std::string(std::getenv("QV_COMPOSITOR")) == "wayfire"; }

// Whether the desktop has windows whose size is a layout's, which a run leaves as they
// are: sway's tiled ones, and wayfire's maximized ones (tiled on all four edges).
inline bool Tiles() { return Sway() || Wayfire(); }

// Where a case holds only where windows tile, why it can't apply under the others.
inline const char* PlacesFreely() {
    return Gnome() ? "GNOME Shell places every window freely" : "KWin places every window freely";
}

// A window the fixture makes, and the outer rectangle it is given before the run; with
// a minimum client size of its program's own when given.
struct WlWin {
    std::string title;
    Rect at;
    int min_width = 0, min_height = 0;
};

// The Wayland fixture holding a set of windows, each placed where asked. The run waits
// for the compositor itself, so what the fixture reads after it is final.
class Fixture : public e2e::DesktopFixture {
public:
    explicit Fixture(const std::vector<WlWin>& windows) : DesktopFixture(Lines(windows)) {
        for (std::size_t i = 0; i < windows.size(); ++i) Place(i, windows[i].at);
    }

    void Place(std::size_t i, const Rect& r) {
        const std::string placed =
            Command("place " + std::to_string(i) + " " + std::to_string(r.left) + " " +
                    std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
                    std::to_string(r.bottom - r.top));
        if (placed != "placed") throw std::runtime_error("the fixture did not place a window");
    }

private:
    static std::vector<std::string> Lines(const std::vector<WlWin>& windows) {
        std::vector<std::string> lines;
        for (const WlWin& w : windows) {
            std::string line = "window 200 150 " + Hex(w.title);
            if (w.min_width > 0) {
                line += " " + std::to_string(w.min_width) + " " + std::to_string(w.min_height);
            }
            lines.push_back(line);
        }
        return lines;
    }
};

// A window to be tiled (titled "qt-..."), first at a rectangle sway's layout overrides at
// once and wayfire's maximizing later (Tile).
inline WlWin TiledWin(const std::string& title) {
    return {title, Wayfire() ? Rect{300, 300, 700, 600} : Rect{0, 0, 0, 0}};
}

// Has the desktop tile fixture window i: sway tiled it when it opened (with_wayland.sh's
// rule tiles every window but "qw-..."); under wayfire it is maximized.
inline void Tile(Fixture& fixture, std::size_t i) {
    if (Wayfire() && fixture.Command("maximize " + std::to_string(i)) != "maximized") {
        throw std::runtime_error("the fixture did not maximize a window");
    }
}

// Runs a copy of quindarvel from a folder holding `config` (none when nullopt), with
// the environment variable `unreach` (when given) naming a desktop that isn't there.
inline e2e::Outcome RunBuild(const std::optional<std::string>& config,
                             const char* unreach = nullptr) {
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
    if (unreach != nullptr) env.emplace_back(unreach, "unix:path=/nonexistent/qv");
    return e2e::RunBuild(config, env);
}

// A window of the size its program granted in place of the size asked for, centred where
// the rules put the centre of the rectangle asked for: each edge pair moves by half the
// difference, halved toward zero, as a growth is split.
inline Rect CentredAt(const Rect& asked, const Rect& granted) {
    const long dx = ((granted.right - granted.left) - (asked.right - asked.left)) / 2;
    const long dy = ((granted.bottom - granted.top) - (asked.bottom - asked.top)) / 2;
    const long left = asked.left - dx, top = asked.top - dy;
    return {left, top, left + granted.right - granted.left, top + granted.bottom - granted.top};
}

}  // namespace wayland
