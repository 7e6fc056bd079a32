// The failure report: its text for each kind of failure, and the box that reaches
// the host.
#include "run/failure_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "config/percentage.h"
#include "memory_host/memory_window_system.h"
#include "run/run.h"

namespace quindarvel {
namespace {

using Calls = std::vector<std::string>;

// Each text is "Exception <kind> in module <module> at <offset>." with the offset as 8 uppercase
// hex digits, so 0x1A2B prints as 00001A2B, then a line feed and the message. A full stop is added
// unless the message already ends with one, and an empty message adds nothing after the line feed.
TEST(ReportText, Table) {
    // The quote mark, 4065 bytes and "' is not a valid integer value" make 1 + 4065 + 30 = 4096
    // characters, the largest message kept; one more x gives 4097, and that row expects "Format
    // result longer than 4096 characters." instead. A kept message is then cut, with the head, to
    // 1023 characters.
    const std::string line(4065, 'x');  // the longest line the message still quotes
    struct Row {
        const char* name;
        Failure failure;
        std::string module;
        std::uint32_t offset;
        std::string text;
    } rows[] = {
        {"a bad percentage",
         {FailureKind::EConvertError, "'abc' is not a valid integer value", 0},
         "quindarvel.exe",
         0x1A2B,
         "Exception EConvertError in module quindarvel.exe at 00001A2B.\n"
         "'abc' is not a valid integer value."},
        {"a read failure",
         {FailureKind::EInOutError, "File not found", 0},
         "quindarvel.exe",
         0xABCDEF,
         "Exception EInOutError in module quindarvel.exe at 00ABCDEF.\nFile not found."},
        {"an I/O error by number",
         {FailureKind::EInOutError, "I/O error 23", 0},
         "quindarvel.exe",
         0,
         "Exception EInOutError in module quindarvel.exe at 00000000.\nI/O error 23."},
        {"a growth out of range",
         {FailureKind::EInvalidOp, "Invalid floating point operation", 0},
         "My Zoomer.EXE",
         0xFFFFFFFF,
         "Exception EInvalidOp in module My Zoomer.EXE at FFFFFFFF.\n"
         "Invalid floating point operation."},
        {"a message that ends with a full stop gets no second one",
         {FailureKind::EConvertError, "'25.' is not a valid integer value.", 0},
         "quindarvel.exe",
         0x10,
         "Exception EConvertError in module quindarvel.exe at 00000010.\n"
         "'25.' is not a valid integer value."},
        {"an empty message ends the second line with nothing",
         {FailureKind::EInOutError, "", 0},
         "quindarvel.exe",
         0x10,
         "Exception EInOutError in module quindarvel.exe at 00000010.\n"},
        {"a long data line is cut with the text",
         {FailureKind::EConvertError, InvalidIntegerMessage(line), 0},
         "quindarvel.exe",
         0x10,
         ("Exception EConvertError in module quindarvel.exe at 00000010.\n'" + line)
             .substr(0, 1023)},
        {"a line too long to quote",
         {FailureKind::EConvertError, InvalidIntegerMessage(line + "x"), 0},
         "quindarvel.exe",
         0x10,
         "Exception EConvertError in module quindarvel.exe at 00000010.\n"
         "Format result longer than 4096 characters."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = ReportText(row.failure, row.module, row.offset);
        EXPECT_EQ(text, row.text);
        // No row's text may pass kReportTextLimit.
        EXPECT_LE(text.size(), kReportTextLimit);
    }
}

TEST(ReportText, CutsTheWholeTextAt1023Characters) {
    const std::string module = "quindarvel.exe";
    const std::string head = "Exception EInOutError in module quindarvel.exe at 00000010.\n";
    // A message that just fits with its full stop, one that loses the full stop, and
    // one that loses more.
    for (std::size_t length : {1023 - head.size() - 1, 1023 - head.size(), 2000ul}) {
        SCOPED_TRACE(length);
        const Failure failure{FailureKind::EInOutError, std::string(length, 'm'), 0};
        const std::string text = ReportText(failure, module, 0x10);
        // The head is 60 characters, so a 962-character message plus its full stop makes exactly
        // 1023; at 963 only the full stop is cut, and at 2000 the message itself is cut short.
        EXPECT_EQ(text, (head + failure.message + ".").substr(0, 1023));
    }
}

// The offset is the failure address minus the image base: 0x00401234 - 0x00400000 gives 00001234.
// The module is the path's last part, "My Zoomer.exe", with its case kept. The box has owner 0x0,
// the caption "Application Error" and flags 0x2010, and FailureReport returns 1.
TEST(FailureReport, ShowsTheBoxAndGivesStatusOne) {
    memory_host::Reset();
    memory_host::Host().image_base = 0x00400000;
    const Failure failure{FailureKind::EInOutError, "Disk full", 0x00401234};
    EXPECT_EQ(FailureReport(failure, "C:\\Tools\\My Zoomer.exe"), 1);
    EXPECT_EQ(memory_host::Host().calls,
              (Calls{"IsDBCSEnabled", "GetModuleHandleA",
                     "MessageBoxA 0x0 Exception EInOutError in module My Zoomer.exe at "
                     "00001234.\nDisk full. | Application Error 0x2010"}));
}

// The run reads One 10 and zooms window One, then fails on Two's "abc", so window Three is never
// touched although its entry follows. Ten percent of 100 is 10, split 5 per side, which turns
// {0,0,100,100} into {-5,-5,105,105}.
TEST(FailureReport, ARunFailureEndsWithTheBoxAsItsLastCall) {
    memory_host::Reset();
    memory_host::State& host = memory_host::Host();
    host.module_path = "C:\\Tools\\quindarvel.exe";
    host.files["C:\\Tools\\quindarvel.cfg"].bytes = "One\r\n10\r\nTwo\r\nabc\r\nThree\r\n10\r\n";
    host.windows = {{0x10, "One", {0, 0, 100, 100}}, {0x20, "Three", {0, 0, 100, 100}}};
    EXPECT_EQ(quindarvel::Run(), 1);
    ASSERT_FALSE(host.calls.empty());
    // The box is the very last host call, and the run makes only one GetModuleFileNameA call for
    // both the file's path and the report's module name.
    EXPECT_TRUE(std::regex_match(host.calls.back(),
                                 std::regex("MessageBoxA 0x0 Exception EConvertError in module "
                                            "quindarvel\\.exe at [0-9A-F]{8}\\.\n'abc' is not a "
                                            "valid integer value\\. \\| Application Error 0x2010")))
        << host.calls.back();
    EXPECT_EQ(host.windows[0].rect, (WindowRect{-5, -5, 105, 105}));
    EXPECT_EQ(host.windows[1].rect, (WindowRect{0, 0, 100, 100}));
    // The report names the executable from the path that the run fetched.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "GetModuleFileNameA 261"), 1);
}

// Just before the box, the host is told where in the file the failure lies and what may
// mend it: the hint the check gives, after the file and line as a compiler names them.
TEST(FailureReport, ARunFailureIsPlacedInTheFile) {
    struct Row {
        const char* name;
        std::string config;
        std::uint32_t close_error;
        std::string detail;
    } rows[] = {
        {"a percent sign", "One\r\n10\r\nTwo\r\n25%\r\n", 0,
         "C:\\Tools\\quindarvel.cfg:4: a percentage is a whole number, without %"},
        {"a blank line at the end", "One\r\n10\r\n\r\n", 0,
         "C:\\Tools\\quindarvel.cfg:4: line 3 is blank: remove it, or add a percentage after it"},
        {"a growth too large for the window", "One\r\n2147483647\r\n", 0,
         "C:\\Tools\\quindarvel.cfg:2: the percentage is too large for this window: its new "
         "size or position would not fit in 32 bits"},
        {"a bad percentage with nothing to say of it", "One\r\n5x\r\n", 0,
         "C:\\Tools\\quindarvel.cfg:2"},
        {"the close fails: no line, nothing to add", "One\r\n10\r\n", 5, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        memory_host::Reset();
        memory_host::State& host = memory_host::Host();
        host.module_path = "C:\\Tools\\quindarvel.exe";
        host.files["C:\\Tools\\quindarvel.cfg"].bytes = row.config;
        host.files["C:\\Tools\\quindarvel.cfg"].close_error = row.close_error;
        host.windows = {{0x10, "One", {0, 0, 100, 100}}};
        EXPECT_EQ(quindarvel::Run(), 1);
        ASSERT_GE(host.calls.size(), 2u);
        // The second-to-last call; the ASSERT_GE above keeps this index in range.
        const std::string& before_box = host.calls[host.calls.size() - 2];
        EXPECT_EQ(before_box,
                  row.detail.empty() ? "GetModuleHandleA" : "SetReportDetail " + row.detail);
        EXPECT_EQ(host.calls.back().rfind("MessageBoxA ", 0), 0u);
    }
}

// A desktop that fails once the last entry is done, as the placements it held are made,
// is reported as any failure is: the box, status 1, no line of the file blamed.
TEST(FailureReport, ADesktopFailingAtTheEndIsReportedAsAnyFailure) {
    // The entry is read and applied and the file closed, and only then does FinishPlacements fail
    // with the host's text, which becomes an EInOutError message with a full stop added. The one
    // SetWindowPos carries the zoomed rect as x, y, width and height: -5, -5, 110, 110.
    memory_host::Reset();
    memory_host::State& host = memory_host::Host();
    host.module_path = "C:\\Tools\\quindarvel.exe";
    host.files["C:\\Tools\\quindarvel.cfg"].bytes = "One\r\n10\r\n";
    host.windows = {{0x10, "One", {0, 0, 100, 100}}};
    host.finish_failure = "sway stopped answering on its socket (SWAYSOCK)";
    EXPECT_EQ(quindarvel::Run(), 1);
    const auto finish = std::find(host.calls.begin(), host.calls.end(), "FinishPlacements");
    ASSERT_NE(finish, host.calls.end());
    EXPECT_EQ(*(finish - 1), "CloseHandle");
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(),
                         "SetWindowPos 0x10 0x0 -5 -5 110 110 0x414"),
              1);
    EXPECT_EQ(
        std::count_if(host.calls.begin(), host.calls.end(),
                      [](const std::string& c) { return c.rfind("SetReportDetail", 0) == 0; }),
        0);
    EXPECT_TRUE(std::regex_match(
        host.calls.back(),
        std::regex("MessageBoxA 0x0 Exception EInOutError in module quindarvel\\.exe at "
                   "[0-9A-F]{8}\\.\nsway stopped answering on its socket \\(SWAYSOCK\\)\\. \\| "
                   "Application Error 0x2010")))
        << host.calls.back();
}

// Whatever the C++ library throws out of the run ends in the box, never in the
// process being terminated without it.
TEST(FailureReport, EveryExceptionThatLeavesTheRunIsReported) {
    // bad_alloc and length_error both become EOutOfMemory, while a runtime_error becomes
    // EInternalError.
    struct Row {
        const char* name;
        memory_host::Throw raise;
        std::string kind, message;
    } rows[] = {
        {"memory running out", memory_host::Throw::kBadAlloc, "EOutOfMemory", "Out of memory"},
        {"a line longer than a string can hold", memory_host::Throw::kLengthError, "EOutOfMemory",
         "Out of memory"},
        {"an exception the run doesn't expect", memory_host::Throw::kRuntimeError, "EInternalError",
         "Internal error: a fault of the program's own"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        memory_host::Reset();
        memory_host::State& host = memory_host::Host();
        host.module_path = "C:\\Tools\\quindarvel.exe";
        // The first entry is read and zoomed; the throw comes while reading the second.
        memory_host::ReadStep throws;
        throws.raise = row.raise;
        // The first step hands over 9 bytes, exactly "One\r\n10\r\n", so One's entry is complete
        // before the second step throws.
        host.files["C:\\Tools\\quindarvel.cfg"] = {"One\r\n10\r\nTwo\r\n10\r\n", {{9}, throws}};
        host.windows = {{0x10, "One", {0, 0, 100, 100}}, {0x20, "Two", {0, 0, 100, 100}}};
        EXPECT_EQ(quindarvel::Run(), 1);
        ASSERT_FALSE(host.calls.empty());
        EXPECT_TRUE(std::regex_match(host.calls.back(),
                                     std::regex("MessageBoxA 0x0 Exception " + row.kind +
                                                " in module quindarvel\\.exe at [0-9A-F]{8}\\.\n" +
                                                row.message + "\\. \\| Application Error 0x2010")))
            << host.calls.back();
        // One has been zoomed and Two has not, and no CloseHandle call is logged on this path.
        EXPECT_EQ(host.windows[0].rect, (WindowRect{-5, -5, 105, 105}));
        EXPECT_EQ(host.windows[1].rect, (WindowRect{0, 0, 100, 100}));
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "CloseHandle"), 0);
    }
}

}  // namespace
}  // namespace quindarvel
