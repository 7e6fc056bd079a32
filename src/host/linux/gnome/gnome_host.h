// The GNOME host (GNOME Shell on Wayland): quindarvel's own Shell extension exports the
// windows and their placement on the session bus, on the Shell's connection, and this
// host calls it. A listed desktop (listed_desktop.h): placements are held to the end
// of the run and made in one call, which the extension answers once the windows show
// their frames.
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "host/linux/listed_desktop.h"

namespace quindarvel::gnome {

class Host final : public ListedDesktop {
public:
    // A host connected to the extension, or nullptr when the session bus has no
    // org.gnome.Shell (or there is no bus); raises a Failure when the bus doesn't answer,
    // when a GNOME session's Shell doesn't appear within the patience, or when the Shell
    // runs without the extension this quindarvel speaks to (saying what to run).
    static std::unique_ptr<Host> Connect();

    ~Host() override;

private:
    explicit Host(sd_bus* bus);
    std::vector<ListedWindow> List() override;
    std::vector<ListedWindow> Place(const std::vector<HeldPlacement>& held) override;
    // The frame the extension is sent (FrameFor), which it takes as asked.
    WindowRect Leaves(std::int32_t x, std::int32_t y, std::int32_t cx,
                      std::int32_t cy) const override;
    // The windows of a List or Place answer, handles given to new ids; raises a Failure
    // for an answer of another shape.
    std::vector<ListedWindow> Read(sd_bus_message* reply);

    sd_bus* bus_;
    // The handles given so far, one per Shell id for the whole run (handle h is
    // ids_[h - 1]).
    std::unordered_map<std::uint64_t, WindowHandle> handles_;
    std::vector<std::uint64_t> ids_;
};

}  // namespace quindarvel::gnome
