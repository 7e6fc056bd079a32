// What the GNOME host knows of its Shell extension apart from any Shell: which package a
// Shell version loads, and that every way of missing the extension ends in a report
// that says what to run.
#include "host/linux/gnome/gnome_extension.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quindarvel::gnome {
namespace {

// ShellMajor takes the number before the first dot, so "49.beta" gives 49 and "44.10" gives 44,
// and gives nullopt when there is no leading number, as for "" and "GNOME". PackageFor gives the
// gnome43 package for 43 and 44, and the gnome45 package for 45 through 51 and for an unknown
// version.
TEST(GnomeExtension, TheShellVersionPicksThePackage) {
    struct Row {
        const char* version;
        std::optional<int> major;
        const char* package;
    } rows[] = {
        {"43.9", 43, "quindarvel-gnome43.shell-extension.zip"},
        {"44.10", 44, "quindarvel-gnome43.shell-extension.zip"},
        {"45.0", 45, "quindarvel-gnome45.shell-extension.zip"},
        {"48.7", 48, "quindarvel-gnome45.shell-extension.zip"},
        {"49.beta", 49, "quindarvel-gnome45.shell-extension.zip"},
        {"51.0", 51, "quindarvel-gnome45.shell-extension.zip"},
        {"", std::nullopt, "quindarvel-gnome45.shell-extension.zip"},
        {"GNOME", std::nullopt, "quindarvel-gnome45.shell-extension.zip"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ShellMajor(row.version), row.major) << row.version;
        EXPECT_EQ(PackageFor(ShellMajor(row.version)), row.package) << row.version;
    }
}

// Advice gets the extension's state, the protocol it reports if any, the Shell's major version and
// the directory holding the packages; each row checks only that certain substrings appear. Install
// commands name the package PackageFor picks, under that directory. Past 51 no package fits, so
// those rows look for the 43-to-51 range instead of a command. The Shell's error is put on one
// line, its line feed turned into a blank. A protocol other than this build's 1 asks for a forced
// reinstall and a new session.
TEST(GnomeExtension, EveryWayOfMissingItSaysWhatToRun) {
    struct Row {
        const char* name;
        ExtensionInfo info;
        std::optional<std::uint32_t> protocol;
        int shell;
        std::vector<std::string> says;
    } rows[] = {
        {"not installed",
         {},
         std::nullopt,
         43,
         {"GNOME Shell 43 runs without quindarvel's extension",
          "`gnome-extensions install /opt/qv/quindarvel-gnome43.shell-extension.zip`",
          "`gnome-extensions enable quindarvel@quindarvel`", "log out and in"}},
        {"uninstalled in this session",
         {true, 99, ""},
         std::nullopt,
         48,
         {"`gnome-extensions install /opt/qv/quindarvel-gnome45.shell-extension.zip`"}},
        {"disabled",
         {true, 2, ""},
         std::nullopt,
         48,
         {"installed but not enabled", "`gnome-extensions enable quindarvel@quindarvel`"}},
        {"failed to load, the Shell's error quoted on one line",
         {true, 3, "SyntaxError: import\ndeclarations"},
         std::nullopt,
         43,
         {"did not load in GNOME Shell 43 (SyntaxError: import declarations)",
          "`gnome-extensions install --force /opt/qv/quindarvel-gnome43.shell-extension.zip`"}},
        {"made for another Shell",
         {true, 4, ""},
         std::nullopt,
         48,
         {"not made for GNOME Shell 48",
          "`gnome-extensions install --force /opt/qv/quindarvel-gnome45.shell-extension.zip`"}},
        {"the newest Shell it is made for, with the extension out of date",
         {true, 4, ""},
         std::nullopt,
         51,
         {"not made for GNOME Shell 51",
          "`gnome-extensions install --force /opt/qv/quindarvel-gnome45.shell-extension.zip`"}},
        {"a Shell newer than any package is made for, with the extension out of date",
         {true, 4, ""},
         std::nullopt,
         52,
         {"made for GNOME Shell 43 to 51, and this is GNOME Shell 52"}},
        {"a Shell newer than any package is made for, without the extension",
         {},
         std::nullopt,
         52,
         {"made for GNOME Shell 43 to 51, and this is GNOME Shell 52"}},
        {"enabled, but installed during this session",
         {true, 1, ""},
         std::nullopt,
         48,
         {"has not loaded it: log out and in"}},
        {"of another version",
         {true, 1, ""},
         7u,
         48,
         {"speaks protocol 7, this quindarvel 1", "install --force", "log out and in"}},
    };
    for (const Row& row : rows) {
        const std::string advice = Advice(row.info, row.protocol, row.shell, "/opt/qv");
        for (const std::string& part : row.says) {
            // A miss prints the row's name and the whole advice.
            EXPECT_NE(advice.find(part), std::string::npos) << row.name << ": " << advice;
        }
    }
}

// The Shell's error is quoted to its first 200 bytes.
TEST(GnomeExtension, ALongErrorIsCutShort) {
    // 5000 bytes of error are quoted as their first 200 followed by "...", inside parentheses;
    // with "/" as the directory the path joins without a doubled slash, and Shell 48 picks the
    // gnome45 package.
    const std::string advice = Advice({true, 3, std::string(5000, 'e')}, std::nullopt, 48, "/");
    EXPECT_NE(advice.find("(" + std::string(200, 'e') + "...)"), std::string::npos) << advice;
    EXPECT_NE(advice.find("install --force /quindarvel-gnome45"), std::string::npos) << advice;
}

}  // namespace
}  // namespace quindarvel::gnome
