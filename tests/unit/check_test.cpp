// The check program against the in-memory host: that what it predicts is what a run
// then does, that it changes nothing, and where its errors point and what they hint.
// The list of windows, their states and the hints they give are in
// check_windows_test.cpp.
#include "check/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "check/check_format.h"
#include "check_fixture.h"
#include "memory_host/memory_window_system.h"
#include "run/run.h"

namespace quindarvel::check {
namespace {

using namespace std::string_literals;

using namespace testing_check;

bool Changes(const std::string& call) {
    return call.rfind("SetWindowPos", 0) == 0 || call.rfind("MessageBoxA", 0) == 0;
}

// For each configuration, the check runs first and the run after it on the same
// windows: every rectangle the check says an entry gives is the one the run leaves,
// and the check itself changes nothing.
TEST(Check, PredictsExactlyWhatTheRunDoes) {
    const std::vector<memory_host::Window> windows = {
        {0x10, "Untitled - Notepad", {100, 100, 740, 580}},
        {0x20, "Notes - Editor", {300, 200, 323, 223}},
        {0x30, "notes", {0, 0, 218, 101}},
        {0x40, "Calculator", {900, 100, 1220, 580}, {}, {}, 0},  // hidden
    };
    struct Row {
        const char* name;
        std::string config;
    } rows[] = {
        {"one entry", "Notepad\r\n25\r\n"},
        {"the last of two matches", "NOTES\r\n50\r\n"},
        {"two entries on one window compound", "Note\r\n10\r\npad\r\n-30\r\n"},
        {"shrunk past nothing, then grown: the host takes a negative size as 0",
         "Calc\r\n-150\r\nCalculator\r\n100\r\n"},
        {"no window, then one", "Paint\r\n10\r\nEditor\r\n925\r\n"},
        {"a failure after an entry", "Notepad\r\n25\r\nnotes\r\n25%\r\n"},
        {"a growth out of range after an entry", "notes\r\n1\r\nNotepad\r\n2000000000\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUpHost(row.config, windows);
        const Report report = CheckConfiguration(kConfig);
        const auto& calls = memory_host::Host().calls;
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), Changes), 0);
        EXPECT_EQ(memory_host::Host().windows, windows);

        memory_host::Host().module_path = "C:\\Tools\\quindarvel.exe";
        EXPECT_EQ(quindarvel::Run(), report.status);
        // Replays the predictions in order: each one is where its window ended up,
        // unless a later entry moved that window on.
        std::map<WindowHandle, WindowRect> last;
        for (const EntryReport& entry : report.entries) {
            if (entry.new_rect) last[entry.window->handle] = *entry.new_rect;
        }
        for (const auto& [handle, rect] : last) {
            const WindowRect got = memory_host::FindWindow(handle)->rect;
            EXPECT_EQ(got, rect) << std::hex << handle;
        }
    }
}

// Where the host doesn't carry a placement out as asked (sway leaves a tiled window as
// the layout has it; X11 holds sizes to 16 bits), a later entry on the same window
// starts from what the host left, in the check as in the run: both end with the same
// status, and every rectangle the check says a window gets is the one it then has.
TEST(Check, PredictsTheRunWhereTheHostLimitsOrSkipsAPlacement) {
    memory_host::Window tiled{0x10, "Tiled Editor", {0, 0, 800, 600}};
    tiled.ignores_placement = true;
    memory_host::Window held{0x20, "Held Terminal", {0, 0, 800, 600}};
    held.max_size = 32767;
    const memory_host::Window floating{0x30, "Floating Notes", {100, 100, 500, 400}};
    struct Row {
        const char* name;
        std::string config;
        int status;
        std::vector<WindowRect> after;  // tiled, held, floating
    } rows[] = {
        {"an unplaced window twice, then another",
         "Tiled Editor\r\n200000\r\nTiled Editor\r\n200000\r\nFloating\r\n50\r\n",
         0,
         {{0, 0, 800, 600}, {0, 0, 800, 600}, {0, 25, 600, 475}}},
        {"shrunk by an entry that isn't carried out, then grown out of range",
         "Tiled Editor\r\n-99\r\nTiled Editor\r\n2000000000\r\n",
         1,
         {{0, 0, 800, 600}, {0, 0, 800, 600}, {100, 100, 500, 400}}},
        // 800 grows by 1,600,000 to a size held to 32767; 32767 then grows by 65,534,000,
        // which fits, where 1,600,800 would not have.
        {"a size held to the host's limit, then grown again",
         "Held\r\n200000\r\nHeld\r\n200000\r\n",
         0,
         {{0, 0, 800, 600},
          {-33567000, -33367000, -33567000 + 32767, -33367000 + 32767},
          {100, 100, 500, 400}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUpHost(row.config, {tiled, held, floating});
        const Report report = CheckConfiguration(kConfig);
        EXPECT_EQ(report.status, row.status);
        const auto& calls = memory_host::Host().calls;
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(), Changes), 0);

        memory_host::Host().module_path = "C:\\Tools\\quindarvel.exe";
        EXPECT_EQ(quindarvel::Run(), row.status);
        std::map<WindowHandle, WindowRect> said;
        for (const EntryReport& entry : report.entries) {
            if (entry.new_rect) said[entry.window->handle] = *entry.new_rect;
        }
        const WindowHandle handles[] = {0x10, 0x20, 0x30};
        for (std::size_t i = 0; i < 3; ++i) {
            const WindowRect got = memory_host::FindWindow(handles[i])->rect;
            EXPECT_EQ(got, row.after[i]) << std::hex << handles[i];
            if (said.count(handles[i]) != 0) {
                EXPECT_EQ(said[handles[i]], got) << std::hex << handles[i];
            }
        }
    }
}

TEST(Check, EntriesAsTheRunSeesThem) {
    SetUpHost("// grow\r\nNOTES\r\n50\r\n\r\n10\r\nCalc\r\n$19\r\n",
              {{0x10, "Notes - Editor", {300, 200, 323, 223}},
               {0x30, "notes", {0, 0, 218, 101}},
               {0x40, "Calculator", {900, 100, 1220, 580}, {}, {}, kWsVisible | kWsMinimize}});
    const Report report = CheckConfiguration(kConfig);
    ASSERT_EQ(report.entries.size(), 3u);
    EXPECT_TRUE(report.opened);
    EXPECT_FALSE(report.error);
    EXPECT_EQ(report.status, 0);

    const EntryReport& notes = report.entries[0];
    EXPECT_EQ(notes.line, 2u);
    EXPECT_EQ(notes.pattern, "NOTES");
    EXPECT_EQ(notes.percentage, 50);
    EXPECT_EQ(notes.matches, 2u);
    ASSERT_TRUE(notes.window);
    EXPECT_EQ(notes.window->handle, 0x30u);
    EXPECT_EQ(notes.window->title, "notes");  // as read, not upper-cased
    EXPECT_FALSE(notes.window->hidden);
    // 218 x 101 grows by 109 x 50 (50.5 rounds to even).
    EXPECT_EQ(notes.new_rect, (WindowRect{-54, -25, 273, 126}));

    const EntryReport& blank = report.entries[1];  // an empty pattern matches nothing
    EXPECT_EQ(blank.line, 4u);
    EXPECT_EQ(blank.matches, 0u);
    EXPECT_FALSE(blank.window);
    EXPECT_FALSE(blank.new_rect);

    EXPECT_EQ(report.entries[2].line, 6u);
    EXPECT_EQ(report.entries[2].percentage, 25);
    EXPECT_TRUE(report.entries[2].window->minimized);
    EXPECT_NE(report.entries[2].hint.find("minimized"), std::string::npos);
}

TEST(Check, ErrorsPointAtTheirLineWithAHint) {
    struct Row {
        const char* name;
        std::string config;
        LineEnds line_ends;
        std::optional<std::uint64_t> line;
        std::string kind, message, hint;  // hint: a part of it
    } rows[] = {
        // The whole file is one line, a comment, taken as the pattern.
        {"LF line ends on Windows", "// nano\nNotepad\n25\n", LineEnds::kCr, 1, "EConvertError",
         "'' is not a valid integer value.", "lone LF"},
        {"the same file where a lone LF ends a line", "// nano\nNotepad\n2 5\n", LineEnds::kCrOrLf,
         3, "EConvertError", "'2 5' is not a valid integer value.", "not even a blank"},
        {"a tab before the number", "Notepad\r\n\t25\r\n", LineEnds::kCr, 2, "EConvertError",
         "'\t25' is not a valid integer value.", "tab"},
        {"a percent sign", "Notepad\r\n25%\r\n", LineEnds::kCr, 2, "EConvertError",
         "'25%' is not a valid integer value.", "without %"},
        {"comments only", "// a\r\n// b\r\n", LineEnds::kCr, 3, "EConvertError",
         "'' is not a valid integer value.", "only comments"},
        {"a comment after the last entry", "Notepad\r\n25\r\n// end\r\n", LineEnds::kCr, 4,
         "EConvertError", "'' is not a valid integer value.", "after the last entry"},
        {"a byte-order mark", "\xEF\xBB\xBF// c\r\nNotepad\r\n25\r\n", LineEnds::kCr, 2,
         "EConvertError", "'Notepad' is not a valid integer value.", "byte-order mark"},
        {"a signed hexadecimal", "Notepad\r\n-$19\r\n", LineEnds::kCr, 2, "EConvertError",
         "'-$19' is not a valid integer value.", "no sign"},
        {"a growth out of range", "Notepad\r\n2000000000\r\n", LineEnds::kCr, 2, "EInvalidOp",
         "Invalid floating point operation.", "too large"},
        // The rules read the blank line as an empty title whose percentage is missing: the
        // error is at the line after it, the hint names the blank one.
        {"a blank line at the end", "Notepad\r\n25\r\n\r\n", LineEnds::kCr, 4, "EConvertError",
         "'' is not a valid integer value.",
         "line 3 is blank: remove it, or add a percentage after it"},
        {"a blank line at the end, lines ending in LF", "Notepad\n25\n\n", LineEnds::kCrOrLf, 4,
         "EConvertError", "'' is not a valid integer value.", "line 3 is blank"},
        {"a blank line at the end after a comment", "Notepad\r\n25\r\n// end of list\r\n\r\n",
         LineEnds::kCr, 5, "EConvertError", "'' is not a valid integer value.", "line 4 is blank"},
        {"a blank file's one line", "\r\n", LineEnds::kCr, 2, "EConvertError",
         "'' is not a valid integer value.", "line 1 is blank"},
        // Two blank lines make an entry of an empty title and an empty percentage line.
        {"two blank lines at the end", "Notepad\r\n25\r\n\r\n\r\n", LineEnds::kCr, 4,
         "EConvertError", "'' is not a valid integer value.", "a blank line that shifts the pairs"},
        {"a title with no percentage after it", "Notepad\r\n25\r\nCalc\r\n", LineEnds::kCr, 4,
         "EConvertError", "'' is not a valid integer value.", "a title line with no percentage"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUpHost(row.config, {{0x10, "Untitled - Notepad", {0, 0, 640, 480}}}, row.line_ends);
        const Report report = CheckConfiguration(kConfig);
        ASSERT_TRUE(report.error);
        EXPECT_EQ(report.status, 1);
        EXPECT_EQ(report.error->line, row.line);
        EXPECT_EQ(report.error->kind, row.kind);
        EXPECT_EQ(report.error->message, row.message);
        EXPECT_NE(report.error->hint.find(row.hint), std::string::npos) << report.error->hint;
    }
}

TEST(Check, ReadFailuresAndFilesThatDontOpen) {
    SetUpHost("Notepad\r\n25\r\nCalc\r\n10\r\n", {});
    memory_host::Host().files[kConfig].reads = {{13, 0}, {128, 23}};
    Report report = CheckConfiguration(kConfig);
    ASSERT_TRUE(report.error);
    EXPECT_EQ(report.entries.size(), 1u);
    EXPECT_EQ(report.error->kind, "EInOutError");
    EXPECT_EQ(report.error->message, "I/O error 23.");
    EXPECT_EQ(report.error->line, 3u);

    report = CheckConfiguration("C:\\Tools\\missing.cfg");
    EXPECT_FALSE(report.opened);
    EXPECT_FALSE(report.error);
    EXPECT_EQ(report.status, 0);
    EXPECT_NE(FormatText(report, Same).find("can't be opened"), std::string::npos);
}

// A check makes no more host calls than a run of the same configuration: the style
// query stands in for the placement.
TEST(Check, AsksTheHostNoMoreThanARun) {
    std::vector<memory_host::Window> windows;
    for (std::uint32_t i = 0; i < 100; ++i) {
        windows.push_back({0x100 + i, "window " + std::to_string(i), {0, 0, 100, 100}});
    }
    std::string config;
    for (int i = 0; i < 10; ++i) config += "window 9" + std::to_string(i) + "\r\n10\r\n";
    SetUpHost(config, windows);
    CheckConfiguration(kConfig);
    const std::size_t check_calls = memory_host::Host().calls.size();
    SetUpHost(config, windows);
    memory_host::Host().module_path = "C:\\Tools\\quindarvel.exe";
    quindarvel::Run();
    EXPECT_LE(check_calls, memory_host::Host().calls.size());
}

TEST(Check, TheDefaultConfigurationLiesBesideTheProgram) {
    SetUpHost("", {});
    EXPECT_EQ(DefaultConfigPath(), kConfig);
    memory_host::Host().module_result = 0;  // the program's path can't be had
    EXPECT_EQ(DefaultConfigPath(), "");
}

}  // namespace
}  // namespace quindarvel::check
