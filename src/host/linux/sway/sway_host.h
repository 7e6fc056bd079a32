// The sway host: sway's IPC socket (SWAYSOCK), asked for its layout tree to enumerate
// windows and told at the end of the run to place each floating window zoomed; a
// tiled window stays as the layout has it. The
// placements are held till then because sway drops a second placement of a window
// whose program hasn't yet answered the first (two entries naming one window), and
// nothing sway reports tells when it has: held, each window gets one placement, its
// last, while the rules see the rectangles asked for. A window granted another size
// (its program's minimum, sway's bounds for floating windows) is then placed once more,
// centred on that size, once it has held still.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/linux/desktop_host.h"
#include "host/linux/held_placements.h"
#include "host/linux/sway/sway_tree.h"

namespace quindarvel::sway {

class Host final : public DesktopHost {
public:
    // A host connected to sway, or nullptr when SWAYSOCK names no socket that takes a
    // connection; raises a Failure when the socket takes it but sway doesn't answer.
    static std::unique_ptr<Host> Connect();

    ~Host() override;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    void EnumWindows(EnumWindowsProc proc, void* context) override;
    const std::string& Title(WindowHandle window) override;
    void GetWindowRect(WindowHandle window, WindowRect* rect) override;
    std::int32_t Style(WindowHandle window) override;
    WindowStates States(WindowHandle window) override;
    WindowRect RectAfterPlacement(WindowHandle window, std::int32_t x, std::int32_t y,
                                  std::int32_t cx, std::int32_t cy) override;
    void SetWindowPos(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t cx,
                      std::int32_t cy) override;
    void Finish() override;

private:
    explicit Host(int socket) : socket_(socket) {}
    // One request and its reply; raises a Failure when sway doesn't answer it.
    void Ask(std::uint32_t type, const std::string& payload, std::string* reply);
    // Makes the placements, in one request.
    void Place(const std::vector<HeldPlacement>& held);
    // The placed windows' rectangles once they have held still a while (or, at most, a
    // second after the start), by window; a window gone is left out.
    std::unordered_map<WindowHandle, WindowRect> Settled(const std::vector<HeldPlacement>& held);

    int socket_;
    // The windows of the last reading of the tree, by container id.
    std::unordered_map<WindowHandle, Window> windows_;
    HeldPlacements held_;
};

}  // namespace quindarvel::sway
