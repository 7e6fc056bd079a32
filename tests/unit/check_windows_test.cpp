// The check program against the in-memory host, on the windows it finds: the list it
// gives of them, each state it shows, and the hints an entry gets from its window or
// from its pattern's bytes. What it predicts of a run, and its errors, are in
// check_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "check/check.h"
#include "check/check_format.h"
#include "check_fixture.h"
#include "memory_host/memory_window_system.h"

namespace quindarvel::check {
namespace {

using namespace testing_check;

TEST(Check, ListsTitledWindowsInLookupOrder) {
    SetUpHost("", {{0x10, "one", {1, 2, 3, 4}},
                   {0x20, "", {0, 0, 1, 1}},
                   {0x30, "two", {5, 6, 7, 8}, {}, {}, kWsVisible | kWsMaximize}});
    const std::vector<WindowInfo> list = ListWindows();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].title, "one");
    EXPECT_EQ(list[1].handle, 0x30u);
    EXPECT_TRUE(list[1].maximized);
    EXPECT_EQ(FormatWindowsJson(list, Same),
              "[{\"handle\":16,\"title\":\"one\",\"hidden\":false,\"minimized\":false,"
              "\"maximized\":false,\"full_screen\":false,\"tiled\":false,\"rect\":[1,2,3,4]},"
              "{\"handle\":48,\"title\":\"two\",\"hidden\":false,\"minimized\":false,"
              "\"maximized\":true,\"full_screen\":false,\"tiled\":false,\"rect\":[5,6,7,8]}]\n");
}

// Each state a desktop tells of is shown in the list, and the entry that zooms such a
// window says what the run will do with it.
TEST(Check, WindowStatesAreShownAndHinted) {
    struct Row {
        const char* name;
        std::uint32_t style;
        WindowStates states;
        std::string mark;  // in the list
        std::string hint;  // a part of the entry's hint
    } rows[] = {
        {"an ordinary window", kWsVisible, {}, "", ""},
        {"hidden", 0, {}, " [hidden]", "only a hidden window matches"},
        {"minimized", kWsVisible | kWsMinimize, {}, " [minimized]", "lost when it is restored"},
        {"maximized", kWsVisible | kWsMaximize, {}, " [maximized]", "restore it first"},
        {"full screen", kWsVisible, {false, true}, " [full screen]", "keeps it filling the screen"},
        {"full screen where a placement takes it out of that",
         kWsVisible,
         {false, true, false, true},
         " [full screen]",
         "the run takes it out of full screen and gives it the new rectangle"},
        {"maximized where a placement restores it",
         kWsVisible | kWsMaximize,
         {false, false, false, true},
         " [maximized]",
         "the run restores it and gives it the new rectangle"},
        {"tiled", kWsVisible, {true, false}, " [tiled]", "the run leaves it as it is"},
        {"full screen and tiled",
         kWsVisible,
         {true, true},
         " [full screen, tiled]",
         "keeps it filling the screen"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        memory_host::Window w{0x10, "Editor", {0, 0, 100, 100}, {}, {}, row.style};
        w.states = row.states;
        SetUpHost("Editor\r\n10\r\n", {w});
        const std::string list = FormatWindowsText(ListWindows(), "Windows", Same);
        EXPECT_NE(list.find("\"Editor\"" + row.mark + " "), std::string::npos) << list;
        const Report report = CheckConfiguration(kConfig);
        ASSERT_EQ(report.entries.size(), 1u);
        const std::string& hint = report.entries[0].hint;
        if (row.hint.empty()) {
            EXPECT_EQ(hint, "");
        } else {
            EXPECT_NE(hint.find(row.hint), std::string::npos) << hint;
        }
    }
}

// Where the host may grant a window another size than asked (and then centres it on
// that size), the entry's hint says so, after a hint about the window's state; an entry
// that names no window says nothing of sizes.
TEST(Check, AWindowWhoseSizeMayBeBoundedIsHinted) {
    constexpr const char* kBounded = "centred on the size granted";
    struct Row {
        const char* name;
        std::string config;
        bool bounded;
        std::uint32_t style;
        const char* hint_part;  // nullptr: no hint at all
    } rows[] = {
        {"a size the host may bound", "Editor\r\n-50\r\n", true, kWsVisible, kBounded},
        {"a size the host leaves as asked", "Editor\r\n-50\r\n", false, kWsVisible, nullptr},
        {"minimized: its state is the hint, then the size", "Editor\r\n-50\r\n", true,
         kWsVisible | kWsMinimize, "minimized: the zoom is lost when it is restored; its program"},
        {"no window named", "Browser\r\n-50\r\n", true, kWsVisible, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        memory_host::Window editor{0x10, "Editor", {100, 100, 500, 400}};
        editor.style = row.style;
        editor.states.size_may_be_bounded = row.bounded;
        SetUpHost(row.config, {editor});
        const Report report = CheckConfiguration(kConfig, TitleEncoding::kUtf8);
        ASSERT_EQ(report.entries.size(), 1u);
        const std::string& hint = report.entries[0].hint;
        if (row.hint_part == nullptr) {
            EXPECT_EQ(hint, "");
        } else {
            EXPECT_NE(hint.find(row.hint_part), std::string::npos) << hint;
        }
    }
}

// Where titles are UTF-8, a pattern that isn't gets a hint saying why it may miss; where
// they are in the host's code page, the same bytes are a pattern like any other.
TEST(Check, APatternNotInUtf8WhereTitlesAre) {
    struct Row {
        const char* name;
        std::string pattern;
        TitleEncoding titles;
        bool hinted;
    } rows[] = {
        {"Latin-1 where titles are UTF-8", "Caf\xE9", TitleEncoding::kUtf8, true},
        {"a cut sequence where titles are UTF-8", "Caf\xC3", TitleEncoding::kUtf8, true},
        {"UTF-8 where titles are UTF-8", "Caf\xC3\xA9", TitleEncoding::kUtf8, false},
        {"ASCII where titles are UTF-8", "Cafe", TitleEncoding::kUtf8, false},
        {"Latin-1 where titles are in the code page", "Caf\xE9", TitleEncoding::kCodePage, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUpHost(row.pattern + "\r\n10\r\n", {{0x10, "Caf\xC3\xA9 - Browser", {0, 0, 100, 100}}});
        const Report report = CheckConfiguration(kConfig, row.titles);
        ASSERT_EQ(report.entries.size(), 1u);
        EXPECT_EQ(
            report.entries[0].hint.find("window titles are UTF-8 on Linux") != std::string::npos,
            row.hinted)
            << report.entries[0].hint;
    }
}

}  // namespace
}  // namespace quindarvel::check
