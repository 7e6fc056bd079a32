// What the Wayland fixture sees of its windows and asks of the compositor, read and done
// its own way (independently of quindarvel): under sway through swaymsg, under KWin
// through scripts of its own loaded over the session bus, under GNOME Shell through the
// test-only extension in gnome_fixture/ over the session bus, under wayfire through a
// client of its own on wayfire's IPC socket. Which one is in charge is asked anew each
// time, from SWAYSOCK, WAYFIRE_SOCKET and QV_COMPOSITOR. The line protocol, the windows
// made with GTK and the waits for them are in wl_fixture.cpp.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace wl_fixture {

struct Seen {
    long l = 0, t = 0, r = 0, b = 0;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// What the compositor says of the own windows: rectangles by title, the titles top to
// bottom, the focused one's title.
struct Scene {
    std::map<std::string, Seen> rects;
    std::vector<std::string> stack;
    std::string focus;
};

// Runs GTK's (and the session bus's) pending work.
void Pump();
enum class Compositor { kSway, kKWin, kGnome, kWayfire };
Compositor Which();
bool Sway();
// Before anything is asked: under KWin or GNOME Shell connects to the session bus, and
// under KWin takes its scripts' reports there; under the others there is nothing to do.
void Listen();
Scene Look();
// Gives the window with this title that outer rectangle.
void Place(const std::string& title, long x, long y, long w, long h);
// Activates the window with this title, which raises it.
void Raise(const std::string& title);

}  // namespace wl_fixture
