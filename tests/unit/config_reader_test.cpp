// The configuration reader against files held by the in-memory host: the line
// rules, comments, the end of data, and read and close failures.
#include "config/config_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "memory_host/memory_window_system.h"

namespace quindarvel {
namespace {

using namespace std::string_literals;

// What ReadAll saw: the entries read before any failure, the kind and message of a caught Failure,
// and whether Close was reached; closed is set only after Close returns, so it stays false
// whenever reading or closing threw.
struct Outcome {
    std::vector<ZoomEntry> entries;
    std::optional<FailureKind> kind;
    std::string message;
    bool closed = false;
};

// Installs the bytes as the host file q.cfg with the given read steps and close error, reads
// entries until AtEnd, then closes; a Failure ends the loop but keeps the entries gathered so far.
// The default kCr rule is the one the LineRules rows show: CR and CR LF end a line, a lone LF does
// not. Only Failure is caught, so any other exception leaves to the test framework.
Outcome ReadAll(const std::string& bytes, std::vector<memory_host::ReadStep> reads = {},
                std::uint32_t close_error = 0, LineEnds line_ends = LineEnds::kCr) {
    // Reset comes first so that no file, call log or line-end rule from an earlier row carries
    // over; ReadCalls and the call checks below then count only what this read did.
    memory_host::Reset();
    memory_host::Host().files["q.cfg"] = {bytes, std::move(reads), close_error};
    memory_host::Host().line_ends = line_ends;
    Outcome outcome;
    ConfigReader reader;
    EXPECT_TRUE(reader.Open("q.cfg"));
    // AtEnd is asked before every NextEntry, so an empty file gives no entries and goes straight
    // to Close.
    try {
        while (!reader.AtEnd()) outcome.entries.push_back(reader.NextEntry());
        reader.Close();
        outcome.closed = true;
    } catch (const Failure& failure) {
        outcome.kind = failure.kind;
        outcome.message = failure.message;
    }
    return outcome;
}

// Counts the logged host calls that begin with "ReadFile "; rfind at position 0 is a prefix test.
// It counts since the last Reset, so it is called right after the ReadAll it measures.
std::size_t ReadCalls() {
    const auto& calls = memory_host::Host().calls;
    return static_cast<std::size_t>(std::count_if(
        calls.begin(), calls.end(), [](const auto& c) { return c.rfind("ReadFile ", 0) == 0; }));
}

// Each read asks for 128 bytes, so these 300 bytes cross two buffer boundaries, at 128 and 256,
// before the line ends.
const std::string kLong(300, 'w');  // longer than two buffers

// Every row runs with the default read steps and the kCr rule; on a failing row the entries read
// before the failure are still compared.
TEST(ConfigReader, LineRules) {
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<ZoomEntry> entries;
        std::string failure;  // the EConvertError message, empty for none
    } rows[] = {
        {"CR LF line ends", "Notepad\r\n25\r\n", {{"Notepad", 25}}, ""},
        {"no final line end", "Notepad\r\n25", {{"Notepad", 25}}, ""},
        {"lone CR line ends", "Notepad\r25\r", {{"Notepad", 25}}, ""},
        {"mixed line ends", "A\r10\r\nB\r\n-5\r", {{"A", 10}, {"B", -5}}, ""},
        {"empty file", "", {}, ""},
        {"comments before and between", "// a\r\nNotepad\r\n// b\r\n25\r\n", {{"Notepad", 25}}, ""},
        {"any line starting with a slash is a comment",
         "/\r\n/* x\r\n/ y\r\nA\r\n//\r\n1\r\n",
         {{"A", 1}},
         ""},
        {"a blank before the slash makes a data line", " /x\r\n5\r\n", {{" /x", 5}}, ""},
        {"typical file",
         "// enlarge the editor by a quarter\r\nUntitled - Notepad\r\n25\r\n"
         "// shrink the calculator a little\r\nCalculator\r\n-10\r\n",
         {{"Untitled - Notepad", 25}, {"Calculator", -10}},
         ""},
        {"patterns keep their blanks", "Notepad \r\n25\r\n", {{"Notepad ", 25}}, ""},
        {"a LF is line content", "Note\npad\r\n25\r\n", {{"Note\npad", 25}}, ""},
        {"NUL and TAB are line content", "a\0b\tc\r\n25\r\n"s, {{"a\0b\tc"s, 25}}, ""},
        {"lines longer than the buffer",
         kLong + "\r\n" + std::string(200, ' ') + "7\r\n",
         {{kLong, 7}},
         ""},
        {"end of data at a 0x1A",
         "A\r\n10\r\n\x1A"
         "B\r\n20\r\n",
         {{"A", 10}},
         ""},
        {"a 0x1A right after the percentage", "A\r\n10\x1A\r\nB\r\n20", {{"A", 10}}, ""},
        {"a pattern and a final comment",
         "A\r\n10\r\nB\r\n// end",
         {{"A", 10}},
         "'// end' is not a valid integer value"},
        {"an entry followed only by a comment: the comment is the next pattern",
         "A\r\n10\r\n// end\r\n",
         {{"A", 10}},
         "'' is not a valid integer value"},
        {"comments only: the last comment is the pattern",
         "// a\r\n// b",
         {},
         "'' is not a valid integer value"},
        {"a pattern with no percentage line",
         "A\r\n10\r\nB\r\n",
         {{"A", 10}},
         "'' is not a valid integer value"},
        {"a blank line shifts the pairs",
         "A\r\n10\r\n\r\nB\r\n20\r\n",
         {{"A", 10}},
         "'B' is not a valid integer value"},
        {"CR CR LF line ends", "A\r\r\n10\r\r\n", {}, "'' is not a valid integer value"},
        {"LF-only line ends make one line", "A\n10\n", {}, "'' is not a valid integer value"},
        {"a 0x1A inside the last pattern",
         "A\r\n10\r\nB\x1Atail\r\n20\r\n",
         {{"A", 10}},
         "'' is not a valid integer value"},
        {"a byte-order mark hides a comment",
         "\xEF\xBB\xBF// c\r\nA\r\n10\r\n",
         {},
         "'A' is not a valid integer value"},
        {"the message quotes the whole line",
         "A\r\n 25 \r\n",
         {},
         "' 25 ' is not a valid integer value"},
        {"a NUL ends the percentage", "A\r\n25\0 junk\r\n"s, {{"A", 25}}, ""},
        {"a bad percentage is quoted whole, past its NULs",
         "A\r\nx\0y\0z\r\n"s,
         {},
         "'x\0y\0z' is not a valid integer value"s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = ReadAll(row.bytes);
        EXPECT_EQ(outcome.entries, row.entries);
        // An empty failure text means a clean run: no Failure caught and Close reached. A failing
        // row must throw EConvertError with exactly the row's message, and Close is never reached.
        if (row.failure.empty()) {
            EXPECT_FALSE(outcome.kind.has_value()) << outcome.message;
            EXPECT_TRUE(outcome.closed);
        } else {
            EXPECT_EQ(outcome.kind, FailureKind::EConvertError);
            EXPECT_EQ(outcome.message, row.failure);
            EXPECT_FALSE(outcome.closed);
        }
    }
}

// On a host whose editors end lines with a lone LF, that ends a line as well; a file
// written for Windows reads the same there, and everything else about lines stays.
TEST(ConfigReader, LoneLfLineEnds) {
    // on_windows is what the kCr rule gives and on_posix what the kCrOrLf rule gives; every row
    // reads cleanly under the second rule, so only the first has a failure text.
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<ZoomEntry> on_windows, on_posix;
        std::string windows_failure;  // the EConvertError message on Windows, if any
    } rows[] = {
        {"LF line ends",
         "A\n10\nB\n-5\n",
         {},
         {{"A", 10}, {"B", -5}},
         "'' is not a valid integer value"},
        {"no final line end", "A\n10", {}, {{"A", 10}}, "'' is not a valid integer value"},
        {"CR LF", "A\r\n10\r\nB\r\n-5\r\n", {{"A", 10}, {"B", -5}}, {{"A", 10}, {"B", -5}}, ""},
        {"lone CR", "A\r10\r", {{"A", 10}}, {{"A", 10}}, ""},
        {"mixed",
         "A\n10\r\nB\r-5\n",
         {},
         {{"A", 10}, {"B", -5}},
         "'B' is not a valid integer value"},
        {"comments", "// a\nA\n// b\n10\n", {}, {{"A", 10}}, "'' is not a valid integer value"},
        {"a 0x1A still ends the data",
         "A\n10\n\x1A"
         "B\n20\n",
         {},
         {{"A", 10}},
         "'' is not a valid integer value"},
        {"nothing is trimmed", "A \n 10\n", {}, {{"A ", 10}}, "'' is not a valid integer value"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome windows = ReadAll(row.bytes);
        EXPECT_EQ(windows.entries, row.on_windows);
        // The message is compared even when the expected one is empty, so a clean read under the
        // kCr rule must also leave no message.
        EXPECT_EQ(windows.message, row.windows_failure);
        // Lines that end in another read than the one they began in, too.
        for (std::uint32_t size : {1u, 2u, 128u}) {
            SCOPED_TRACE(size);
            // One step per byte plus two, each handing over size bytes with error 0, so even at
            // size 1 the steps outlast the data; at size 1 a CR and the LF after it arrive in
            // separate reads.
            std::vector<memory_host::ReadStep> reads(row.bytes.size() + 2, {size, 0});
            const Outcome posix = ReadAll(row.bytes, reads, 0, LineEnds::kCrOrLf);
            EXPECT_EQ(posix.entries, row.on_posix);
            EXPECT_TRUE(posix.closed) << posix.message;
        }
    }
}

TEST(ConfigReader, ReadSizesDontChangeTheEntries) {
    // The bytes mix a comment, a 300-byte pattern, a lone CR after 25, a "$19" percentage that the
    // expected 25 shows is read as hex (0x19 is 25), a comment between entries and a last line
    // with no line end.
    const std::string bytes = "// c\r\n" + kLong + "\r\n25\r" + "B\r\n$19\r\n// tail\r\nC\r\n-3";
    const std::vector<ZoomEntry> expected = {{kLong, 25}, {"B", 25}, {"C", -3}};
    // Sizes 1, 2, 3 and 7 split the CR LF pairs at different places; 127 and 128 sit at the
    // buffer's own size.
    for (std::uint32_t size : {1u, 2u, 3u, 7u, 64u, 127u, 128u}) {
        SCOPED_TRACE(size);
        std::vector<memory_host::ReadStep> reads(bytes.size() + 2, {size, 0});
        const Outcome outcome = ReadAll(bytes, reads);
        EXPECT_EQ(outcome.entries, expected);
        EXPECT_TRUE(outcome.closed);
        // Every read asks for the whole buffer, whatever it gets.
        for (const std::string& call : memory_host::Host().calls) {
            if (call.rfind("ReadFile", 0) == 0) {
                // A step may hand over fewer bytes, yet each ReadFile call must still ask for the
                // full 128.
                EXPECT_EQ(call.rfind("ReadFile 128 ", 0), 0u);
            }
        }
    }
}

TEST(ConfigReader, ACountAboveTheBufferIsBelievedOnlyUpToTheBuffer) {
    // The first read fills the buffer with the first line and its CR LF but claims
    // more; the file must still read exactly as it is.
    const std::string first(126, 'w');
    // 126 bytes plus CR LF are exactly 128, one full buffer; the step reports 4096 bytes, and the
    // reader must take only 128 of them so that "25" comes from the next read.
    const Outcome outcome = ReadAll(first + "\r\n25\r\nB\r\n-7\r\n", {{128, 0, 4096}});
    EXPECT_EQ(outcome.entries, (std::vector<ZoomEntry>{{first, 25}, {"B", -7}}));
    EXPECT_TRUE(outcome.closed) << outcome.message;
}

TEST(ConfigReader, NeverReadsPastTheEndOfData) {
    // One read fills the buffer and the next yields nothing; the end of data is then
    // seen again by every test without another read.
    ReadAll("A\r\n10");
    // "A\r\n10" is 5 bytes: the first read gets them all, the second gets nothing, and the AtEnd
    // checks after the last entry add no third read.
    EXPECT_EQ(ReadCalls(), 2u);

    // Nothing after a 0x1A is read: here it lies in the first buffer of a long file.
    ReadAll("A\r\n10\r\n\x1A" + std::string(100000, 'x'));
    // The 0x1A is byte 7, inside the first 128-byte read, so the 100000 bytes after it cost no
    // further read.
    EXPECT_EQ(ReadCalls(), 1u);

    // A broken pipe is the end of the file, not a failure; what follows is never read.
    const Outcome piped = ReadAll("A\r\n10\r\nB\r\n20\r\n", {{7, 0}, {0, 109}});
    EXPECT_EQ(piped.entries, (std::vector<ZoomEntry>{{"A", 10}}));
    EXPECT_TRUE(piped.closed);
    // Two reads and no more: B and 20 are never fetched.
    EXPECT_EQ(ReadCalls(), 2u);
}

TEST(ConfigReader, ReadAndCloseFailures) {
    struct Row {
        const char* name;
        std::vector<memory_host::ReadStep> reads;
        std::uint32_t close_error;
        std::vector<ZoomEntry> entries;
        std::string message;
    } rows[] = {
        {"first read fails", {{128, 5}}, 0, {}, "File access denied"},
        {"a read fails between entries", {{7, 0}, {128, 23}}, 0, {{"A", 10}}, "I/O error 23"},
        {"a read fails looking for a LF after a CR", {{6, 0}, {128, 23}}, 0, {}, "I/O error 23"},
        {"a read fails in the last line", {{128, 0}, {128, 2}}, 0, {{"A", 10}}, "File not found"},
        {"close fails", {}, 6, {{"A", 10}, {"B", 20}}, "I/O error 6"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row reads the same 12 bytes and must end in EInOutError without Close being
        // reached. With a 6-byte first step the data stops on the CR after 10, so the reader reads
        // again to see whether an LF follows, and that failing read loses even the first entry. In
        // the last-line row, "20" has no line end, so the reader reads again to find one and that
        // read fails with 2 before B's entry is complete.
        const Outcome outcome = ReadAll("A\r\n10\r\nB\r\n20", row.reads, row.close_error);
        EXPECT_EQ(outcome.entries, row.entries);
        EXPECT_EQ(outcome.kind, FailureKind::EInOutError);
        EXPECT_EQ(outcome.message, row.message);
        EXPECT_FALSE(outcome.closed);
    }
}

// The logged CreateFileA arguments are GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING and
// FILE_ATTRIBUTE_NORMAL: read access only, other openers may read but not write, and a missing
// file is not created. For the missing file Open returns false rather than throwing, and both
// attempts log the same flags.
TEST(ConfigReader, OpensReadOnlyDenyingWriters) {
    memory_host::Reset();
    // An entry with no bytes is enough for Open to succeed.
    memory_host::Host().files["C:\\q\\quindarvel.cfg"] = {};
    ConfigReader reader;
    EXPECT_TRUE(reader.Open("C:\\q\\quindarvel.cfg"));
    EXPECT_FALSE(reader.Open("C:\\q\\missing.cfg"));
    EXPECT_EQ(memory_host::Host().calls,
              (std::vector<std::string>{"CreateFileA C:\\q\\quindarvel.cfg 0x80000000 0x1 0x3 0x80",
                                        "CreateFileA C:\\q\\missing.cfg 0x80000000 0x1 0x3 0x80"}));
}

// Codes 2, 3, 4, 5, 100, 101 and 106 have fixed texts; any other code, 0 included, becomes "I/O
// error" and its unsigned decimal value, so the largest uint32 prints as 4294967295, not -1.
TEST(IoErrorMessage, Table) {
    struct Row {
        std::uint32_t code;
        const char* message;
    } rows[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {0, "I/O error 0"},
        {23, "I/O error 23"},
        {4294967295u, "I/O error 4294967295"},
    };
    for (const Row& row : rows) EXPECT_EQ(IoErrorMessage(row.code), row.message) << row.code;
}

}  // namespace
}  // namespace quindarvel
