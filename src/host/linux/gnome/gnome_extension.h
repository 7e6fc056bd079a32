// What the GNOME desktop knows of quindarvel's GNOME Shell extension apart from any bus:
// its names, the frames it takes, the package for a Shell version, and what a run says
// when the Shell runs without it. Pure: no sd-bus here (gnome_desktop.cpp talks to the
// Shell).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/linux/desktop_types.h"

namespace quindarvel::gnome {

inline constexpr const char* kUuid = "quindarvel@quindarvel";
inline constexpr const char* kObject = "/org/quindarvel/Windows";
inline constexpr const char* kInterface = "org.quindarvel.Windows";
// What the bus interface means; the extension says its own, and only this one is used.
inline constexpr std::uint32_t kProtocol = 1;
// The GNOME Shells the extension's packages name (extension/CMakeLists.txt).
inline constexpr int kOldestShell = 43, kNewestShell = 51;
// A window's flags in the extension's listing.
inline constexpr std::uint32_t kMinimized = 1, kMaximized = 2, kFullScreen = 4, kHidden = 8;

// The bounds the extension refuses a frame beyond (extension/body.js): coordinates far
// past any screen, and sizes as every Linux desktop holds them. A frame is sent within
// them, so that a run never meets the refusal.
inline constexpr std::int32_t kMostCoordinate = 100000;
inline constexpr PlacementBounds kFrameBounds{-kMostCoordinate, kMostCoordinate, kMostSize};

// The major version in org.gnome.Shell's ShellVersion ("43.9", "48.7", "49.beta");
// nullopt where it starts with no number.
std::optional<int> ShellMajor(std::string_view version);

// The package that a GNOME Shell of this major version loads: 43 and 44 take the older
// module form, later ones only ES modules; the newer one when the version is unknown.
std::string PackageFor(std::optional<int> major);

// What org.gnome.Shell.Extensions says of the extension.
struct ExtensionInfo {
    bool installed = false;  // the Shell knows it
    int state = 0;           // the Shell's state number: 1 enabled, 2 disabled, 3 error...
    std::string error;       // why it failed to load, where it did
};

// The report for a GNOME Shell that doesn't answer on the extension's object as this
// quindarvel needs: what is wrong and what to run. `protocol` is what the extension
// said it speaks (nullopt: no extension answered); `folder` is where the packages lie.
std::string Advice(const ExtensionInfo& extension, std::optional<std::uint32_t> protocol,
                   std::optional<int> shell_major, std::string_view folder);

}  // namespace quindarvel::gnome
