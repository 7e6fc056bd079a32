// GNOME Shell on Wayland: quindarvel's own Shell extension exports the windows and their
// placement on the session bus, on the Shell's connection, and this desktop calls it. A listed
// desktop (listed_desktop.h): placements are held to the end of the run and made in one call, which
// the extension answers once the windows show their frames.
#pragma once

#include <systemd/sd-bus.h>

#include <memory>
#include <vector>

#include "host/linux/listed_desktop.h"

namespace quindarvel::gnome {

class GnomeDesktop final : public ListedDesktop {
public:
    // The Shell, connected to the extension, or nullptr when the session bus has no
    // org.gnome.Shell (or there is no bus); raises a Failure when the bus doesn't answer,
    // when a GNOME session's Shell doesn't appear within the patience, or when the Shell
    // runs without the extension this quindarvel speaks to (saying what to run).
    static std::unique_ptr<GnomeDesktop> Connect();

    ~GnomeDesktop() override;

private:
    explicit GnomeDesktop(sd_bus* bus);
    std::vector<DesktopWindow> List() override;
    std::vector<DesktopWindow> Place(const std::vector<IdPlacement>& placements) override;
    // The windows of a List or Place answer; raises a Failure for an answer of another
    // shape.
    std::vector<DesktopWindow> Read(sd_bus_message* reply);

    sd_bus* bus_;
};

}  // namespace quindarvel::gnome
