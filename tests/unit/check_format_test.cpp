// The check program's report and command line: its text and JSON, every byte shown,
// where the run would report, and what its arguments and exit status say.
#include "check/check_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/check.h"
#include "check/check_main.h"
#include "check_fixture.h"
#include "version.h"

namespace quindarvel::check {
namespace {

using namespace std::string_literals;
using namespace testing_check;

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

// The two ways a text that should be UTF-8 is shown: each byte that begins no valid
// sequence as U+FFFD (ValidUtf8), or written out as \xE9 (EscapedUtf8); valid
// sequences and NUL as they are.
TEST(CheckFormat, TextThatIsntUtf8) {
    struct Row {
        const char* name;
        std::string in, valid, escaped;
    } rows[] = {
        {"ASCII", "abc", "abc", "abc"},
        {"two, three and four bytes", "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a Latin-1 byte", "Caf\xE9", "Caf\xEF\xBF\xBD", "Caf\\xE9"},
        {"a cut sequence", "\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD", "\\xE2\\x82"},
        {"an overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", "\\xC0\\xAF"},
        {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\\xED\\xA0\\x80"},
        {"a byte that begins nothing, then a valid sequence", "\xFF\xC3\xA9",
         "\xEF\xBF\xBD\xC3\xA9", "\\xFF\xC3\xA9"},
        {"NUL stays", "a\0b"s, "a\0b"s, "a\0b"s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ValidUtf8(row.in), row.valid);
        EXPECT_EQ(EscapedUtf8(row.in), row.escaped);
    }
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
