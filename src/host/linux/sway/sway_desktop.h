// sway: its IPC socket (SWAYSOCK), asked for its layout tree to enumerate
// windows and told at the end of the run to place each floating window zoomed; a
// tiled window stays as the layout has it. A listed desktop (listed_desktop.h): the
// placements are held till the end because sway drops a second placement of a window
// whose program hasn't yet answered the first (two entries naming one window), and
// nothing sway reports tells when it has: held, each window gets one placement, its
// last, and only a while of stillness says its program has answered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/linux/listed_desktop.h"

namespace quindarvel::sway {

class SwayDesktop final : public ListedDesktop {
public:
    // The environment variable that names sway's socket.
    static constexpr const char* kSocket = "SWAYSOCK";

    // sway, connected, or nullptr when SWAYSOCK names no socket that takes a
    // connection; raises a Failure when the socket takes it but sway doesn't answer.
    static std::unique_ptr<SwayDesktop> Connect();

    ~SwayDesktop() override;

private:
    explicit SwayDesktop(int socket);
    std::vector<DesktopWindow> List() override;
    std::vector<DesktopWindow> Place(const std::vector<IdPlacement>& placements) override;
    // One request and its reply; raises a Failure when sway doesn't answer it.
    void Ask(std::uint32_t type, const std::string& payload, std::string* reply);

    int socket_;
};

}  // namespace quindarvel::sway
