// ConfigReader: turns the bytes of the configuration file into zoom entries. It owns
// the open file and a 128-byte read buffer and never goes back in the file; all file
// access goes through the host seam.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/window_system.h"

namespace quindarvel {

struct ZoomEntry {
    std::string pattern;  // the whole data line as read, possibly empty
    std::int32_t percentage = 0;
    friend bool operator==(const ZoomEntry&, const ZoomEntry&) = default;
};

// An entry's two data lines as read, with the numbers of the lines they came from
// (the file's first line is 1).
struct EntryLines {
    std::string pattern;
    std::uint64_t pattern_line = 0;
    std::string percentage;
    std::uint64_t percentage_line = 0;
};

// The message for a failed read or close with the host's error code.
std::string IoErrorMessage(std::uint32_t code);

class ConfigReader {
public:
    static constexpr std::uint32_t kBufferSize = 128;

    // Opens the file read-only, letting others read but not write; false on failure.
    bool Open(const char* path);
    // True when the next byte is the end of data (the file's end or a 0x1A).
    bool AtEnd();
    // A title pattern line and a percentage line; raises EConvertError for a bad
    // percentage.
    ZoomEntry NextEntry();
    // The same two lines, not yet converted, with their line numbers.
    EntryLines NextEntryLines();
    // The entry that the lines make, taking their pattern; raises EConvertError for a
    // bad percentage, the lines then left as they were for the report to quote.
    static ZoomEntry ParseEntry(EntryLines&& lines);
    // The number of the line that the next read begins in.
    std::uint64_t NextLineNumber() const { return lines_ended_ + 1; }
    // Closes the file; raises EInOutError when the host reports a failure.
    void Close();

private:
    static constexpr unsigned char kEndOfData = 0x1A;

    // The next byte without consuming it, refilling the buffer when it is used up.
    unsigned char Peek();
    void ReadLine(std::string& line);
    // The next line that is not a comment, or the last comment when the data ends
    // while skipping comments, and its number; the position is left after its line end.
    std::string NextDataLine(std::uint64_t& line_number);

    // Not closed on destruction: when a failure cuts the run short, the file is left
    // to the end of the process and no host call follows the failure.
    FileHandle file_ = kNoFile;
    bool lone_lf_ends_line_ = false;
    unsigned char buffer_[kBufferSize] = {};
    std::uint32_t pos_ = 0;
    std::uint32_t len_ = 0;
    std::uint64_t lines_ended_ = 0;  // line ends consumed so far
};

}  // namespace quindarvel
