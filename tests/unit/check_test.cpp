// The check program against the in-memory host: that what it predicts is what a run
// then does, that it changes nothing, where its errors point and what they hint, and
// how it writes its report.
#include "check/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "check/check_format.h"
#include "check/check_main.h"
#include "memory_host/memory_window_system.h"
#include "run/run.h"
#include "version.h"

namespace quindarvel::check {
namespace {

using namespace std::string_literals;

constexpr const char* kConfig = "C:\\Tools\\quindarvel.cfg";

std::string Same(std::string_view text) { return std::string(text); }

void SetUpHost(const std::string& config, const std::vector<memory_host::Window>& windows,
               LineEnds line_ends = LineEnds::kCr) {
    memory_host::Reset();
    memory_host::State& host = memory_host::Host();
    host.module_path = "C:\\Tools\\quindarvel-check.exe";
    host.files[kConfig].bytes = config;
    host.windows = windows;
    host.line_ends = line_ends;
}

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

TEST(CheckFormat, Json) {
    Report report;
    report.config = "C:\\q\\quindarvel.cfg";
    report.opened = true;
    report.entries.push_back(
        {2, "Note\t\"pad\"", 25, 1,
         WindowInfo{
             0x10, "Untitled - Notepad", true, false, false, false, true, false, {0, 0, 8, 4}},
         WindowRect{-1, 0, 9, 5}, "a hint"});
    report.entries.push_back({4, "x", -5, 0, {}, {}, {}});
    report.error =
        ErrorReport{std::nullopt, "EInOutError", "Disk full.", "", {false, true, true, false}};
    report.status = 1;
    EXPECT_EQ(FormatJson(report, Same),
              "{\"config\":\"C:\\\\q\\\\quindarvel.cfg\",\"opened\":true,\"entries\":["
              "{\"line\":2,\"pattern\":\"Note\\t\\\"pad\\\"\",\"percentage\":25,\"matches\":1,"
              "\"window\":{\"handle\":16,\"title\":\"Untitled - Notepad\",\"hidden\":true,"
              "\"minimized\":false,\"maximized\":false,\"full_screen\":false,\"tiled\":true,"
              "\"rect\":[0,0,8,4]},"
              "\"new_rect\":[-1,0,9,5],\"hint\":\"a hint\"},"
              "{\"line\":4,\"pattern\":\"x\",\"percentage\":-5,\"matches\":0,\"window\":null,"
              "\"new_rect\":null,\"hint\":null}],"
              "\"error\":{\"line\":null,\"kind\":\"EInOutError\",\"message\":\"Disk full.\","
              "\"hint\":null,\"reported_in\":[\"standard error\",\"notification\"]},"
              "\"status\":1}\n");
}

// A report with no entry still has its lists, empty; a missing value is null.
TEST(CheckFormat, JsonWithoutEntries) {
    Report unopened;
    unopened.config = "C:\\q.cfg";
    Report failed = unopened;
    failed.opened = true;
    failed.error = ErrorReport{
        3, "EConvertError", "'' is not a valid integer value.", "", {true, false, false, false}};
    failed.status = 1;
    struct Row {
        const char* name;
        Report report;
        std::string json;
    } rows[] = {
        {"a file that can't be opened", unopened,
         "{\"config\":\"C:\\\\q.cfg\",\"opened\":false,\"entries\":[],\"error\":null,"
         "\"status\":0}\n"},
        {"a failure before the first entry", failed,
         "{\"config\":\"C:\\\\q.cfg\",\"opened\":true,\"entries\":[],\"error\":{\"line\":3,"
         "\"kind\":\"EConvertError\",\"message\":\"'' is not a valid integer value.\","
         "\"hint\":null,\"reported_in\":[\"box\"]},\"status\":1}\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FormatJson(row.report, Same), row.json);
    }
    EXPECT_EQ(FormatWindowsJson({}, Same), "[]\n");
}

// How a string's bytes reach the JSON: every control byte escaped, as \u and four
// upper-case hexadecimal digits but for the three that JSON writes by letter (tab, line
// feed and carriage return); quotes and backslashes escaped; DEL and UTF-8 as they are;
// a byte that begins no UTF-8 sequence as U+FFFD.
TEST(CheckFormat, JsonStringsEscapeEveryControlByte) {
    struct Row {
        const char* name;
        std::string pattern;
        std::string json;  // the pattern's value in the JSON
    } rows[] = {
        {"NUL", "a\0b"s, "\"a\\u0000b\""},
        {"backspace and form feed by number", "\b\f", "\"\\u0008\\u000C\""},
        {"hexadecimal letters in upper case", "\x0B\x0E\x1B\x1F",
         "\"\\u000B\\u000E\\u001B\\u001F\""},
        {"tab, line feed and carriage return by letter", "\t\n\r", "\"\\t\\n\\r\""},
        {"a quote, a backslash and a slash", "\"\\/", "\"\\\"\\\\/\""},
        {"DEL as it is", "\x7F", "\"\x7F\""},
        {"UTF-8 as it is", "Caf\xC3\xA9", "\"Caf\xC3\xA9\""},
        {"a byte that is not UTF-8", "Caf\xE9", "\"Caf\xEF\xBF\xBD\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Report report;
        report.config = "q.cfg";
        report.opened = true;
        report.entries.push_back({1, row.pattern, 10, 0, {}, {}, {}});
        EXPECT_EQ(FormatJson(report, Same),
                  "{\"config\":\"q.cfg\",\"opened\":true,\"entries\":[{\"line\":1,\"pattern\":" +
                      row.json +
                      ",\"percentage\":10,\"matches\":0,\"window\":null,\"new_rect\":null,"
                      "\"hint\":null}],\"error\":null,\"status\":0}\n");
    }
}

TEST(CheckFormat, TextShowsEveryByte) {
    Report report;
    report.config = "q.cfg";
    report.opened = true;
    report.error = ErrorReport{2,
                               "EConvertError",
                               "'\t25' is not a valid integer value.",
                               "tab",
                               {true, false, false, false}};
    report.status = 1;
    const std::string text = FormatText(report, Same);
    EXPECT_NE(
        text.find("line 2: EConvertError: '\\t25' is not a valid integer value.\n  hint: tab"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("report this in the \"Application Error\" box and end with status 1.\n"),
              std::string::npos)
        << text;
}

// The check names every place the run's report would reach, and only those.
TEST(CheckFormat, WhereTheRunWouldReport) {
    struct Row {
        const char* name;
        ReportPlaces in;
        std::string text;
    } rows[] = {
        {"Windows", {true, false, false, false}, "in the \"Application Error\" box"},
        {"a terminal only", {false, true, false, false}, "on standard error"},
        {"a Wayland session with notifications",
         {false, true, true, false},
         "on standard error and as a desktop notification"},
        {"an X11 session with notifications",
         {false, true, true, true},
         "on standard error, as a desktop notification and in an \"Application Error\" dialog "
         "on the X display"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReportPlacesText(row.in), row.text);
    }
}

TEST(CheckFormat, ValidUtf8) {
    struct Row {
        const char* name;
        std::string in, out;
    } rows[] = {
        {"ASCII", "abc", "abc"},
        {"two, three and four bytes", "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a Latin-1 byte",
         "\xFC"
         "ber",
         "\xEF\xBF\xBD"
         "ber"},
        {"a cut sequence", "\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"NUL stays", "a\0b"s, "a\0b"s},
    };
    for (const Row& row : rows) EXPECT_EQ(ValidUtf8(row.in), row.out) << row.name;
}

TEST(CheckMain, CommandLine) {
    SetUpHost("Notepad\r\nabc\r\n", {});
    memory_host::Host().files["C:\\other.cfg"].bytes = "Notepad\r\n25\r\n";
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        bool to_stderr;
        std::string start;
    } rows[] = {
        {"the file beside the program", {}, 1, false, "Configuration: C:\\Tools\\quindarvel.cfg"},
        {"a file given", {"C:\\other.cfg"}, 0, false, "Configuration: C:\\other.cfg"},
        {"JSON", {"--json"}, 1, false, "{\"config\":"},
        {"windows", {"--windows", "--json"}, 0, false, "[]"},
        {"an unknown option", {"--zoom"}, 2, true, "quindarvel-check: unknown option --zoom"},
        {"two files", {"a.cfg", "b.cfg"}, 2, true, "usage:"},
        {"the version", {"--version"}, 0, false, "quindarvel-check " QV_VERSION_STRING "\n"},
        {"the version before a file", {"--version", "a.cfg"}, 0, false, "quindarvel-check "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Output output = RunCheck(row.arguments, Same, TitleEncoding::kCodePage);
        EXPECT_EQ(output.status, row.status);
        EXPECT_EQ(output.to_stderr, row.to_stderr);
        EXPECT_EQ(output.text.rfind(row.start, 0), 0u) << output.text;
    }
}

// A configuration named on the command line that can't be opened is a mistake of the
// command line: status 2, with the report as it is. The one beside the program that is
// missing is what a run meets, and ends with the run's status, 0.
TEST(CheckMain, AFileNamedThatCantBeOpenedIsStatusTwo) {
    struct Row {
        const char* name;
        bool beside;  // quindarvel.cfg is there beside the program
        std::vector<std::string> arguments;
        int status;
        std::string start;
    } rows[] = {
        {"a named file that is missing",
         true,
         {"C:\\Tools\\missing.cfg"},
         2,
         "Configuration: C:\\Tools\\missing.cfg\nIt can't be opened"},
        {"the same as JSON",
         true,
         {"--json", "C:\\Tools\\missing.cfg"},
         2,
         "{\"config\":\"C:\\\\Tools\\\\missing.cfg\",\"opened\":false,"},
        {"a named file that is there", true, {kConfig}, 0, "Configuration: C:\\Tools\\"},
        {"the file beside the program, missing",
         false,
         {},
         0,
         "Configuration: C:\\Tools\\quindarvel.cfg\nIt can't be opened"},
        {"the same as JSON", false, {"--json"}, 0, "{\"config\":"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUpHost("Notepad\r\n25\r\n", {});
        if (!row.beside) memory_host::Host().files.erase(kConfig);
        const Output output = RunCheck(row.arguments, Same, TitleEncoding::kCodePage);
        EXPECT_EQ(output.status, row.status);
        EXPECT_FALSE(output.to_stderr);
        EXPECT_EQ(output.text.rfind(row.start, 0), 0u) << output.text;
    }
}

TEST(CheckFormat, EscapedUtf8) {
    struct Row {
        const char* name;
        std::string in, out;
    } rows[] = {
        {"ASCII", "abc", "abc"},
        {"two, three and four bytes", "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a Latin-1 byte", "Caf\xE9", "Caf\\xE9"},
        {"a cut sequence", "\xE2\x82", "\\xE2\\x82"},
        {"an overlong form", "\xC0\xAF", "\\xC0\\xAF"},
        {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"a byte that begins nothing, then a valid sequence", "\xFF\xC3\xA9", "\\xFF\xC3\xA9"},
        {"NUL stays", "a\0b"s, "a\0b"s},
    };
    for (const Row& row : rows) EXPECT_EQ(EscapedUtf8(row.in), row.out) << row.name;
}

// Where the host may grant a window another size than asked (and then centres it on
// that size), the entry's hint says so; a hint about the window's state comes first,
// and an entry that names no window says nothing of sizes.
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
        {"minimized: its state is the hint", "Editor\r\n-50\r\n", true, kWsVisible | kWsMinimize,
         "minimized"},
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

// The POSIX entry point's choices together: every byte of a pattern that isn't UTF-8 is
// shown as \xE9 in the text and in the JSON, with the hint beside it.
TEST(CheckMain, BytesThatArentUtf8AreShownEscaped) {
    SetUpHost("Caf\xE9\r\n10\r\n", {});
    const Output text = RunCheck({}, EscapedUtf8, TitleEncoding::kUtf8);
    EXPECT_NE(text.text.find("line 1: \"Caf\\xE9\" by 10 %\n  no window: nothing happens\n"
                             "  hint: this pattern is not UTF-8"),
              std::string::npos)
        << text.text;
    const Output json = RunCheck({"--json"}, EscapedUtf8, TitleEncoding::kUtf8);
    EXPECT_NE(json.text.find("\"pattern\":\"Caf\\\\xE9\""), std::string::npos) << json.text;
    EXPECT_NE(json.text.find("\"hint\":\"this pattern is not UTF-8"), std::string::npos)
        << json.text;
}

}  // namespace
}  // namespace quindarvel::check
