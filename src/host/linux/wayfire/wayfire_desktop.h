// wayfire: its IPC socket (WAYFIRE_SOCKET, made by its "ipc" plugin), asked for its
// views to enumerate windows and told at the end of the run to give each floating one
// its frame (the "ipc-rules" plugin's methods); a maximized or tiled window stays as
// the layout has it. A listed desktop (listed_desktop.h): wayfire shows the frame asked
// for at once, before the program has answered, so only a while of stillness says the
// answer is in, and each window gets one placement, its last.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/linux/listed_desktop.h"

namespace quindarvel::wayfire {

class WayfireDesktop final : public ListedDesktop {
public:
    // The environment variable that names wayfire's socket (its plugin ipc sets it).
    static constexpr const char* kSocket = "WAYFIRE_SOCKET";

    // wayfire, connected, or nullptr when WAYFIRE_SOCKET names no socket that takes a
    // connection; raises a Failure when the socket takes it but wayfire doesn't answer,
    // or answers without the methods of the plugin quindarvel needs (saying what to add).
    static std::unique_ptr<WayfireDesktop> Connect();

    ~WayfireDesktop() override;

private:
    explicit WayfireDesktop(int socket);
    std::vector<DesktopWindow> List() override;
    std::vector<DesktopWindow> Place(const std::vector<IdPlacement>& placements) override;
    // One request and its reply; raises a Failure when wayfire doesn't answer it.
    std::string Ask(const std::string& request);

    int socket_;
};

}  // namespace quindarvel::wayfire
