// Placing a run's failure in its configuration: the line it lies at and the hint,
// rules of thumb drawn from what users write (a percent sign, a tab, a blank line at
// the end) and from what the host says of the file's line ends.
#include "run/failure_place.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace quindarvel {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool Has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

void RunPosition::Entry(EntryLines read, const ConfigReader& reader) {
    entries_before = lines.percentage_line != 0;
    lines = std::move(read);
    next_line = reader.NextLineNumber();
    // An empty percentage read to the end of the file with no line end taken is no
    // line at all: the file ended after the pattern's line.
    no_percentage_line = lines.percentage.empty() && next_line == lines.percentage_line;
    step = RunStep::kEntry;
}

std::string KindHint(FailureKind kind) {
    switch (kind) {
        case FailureKind::EInvalidOp:
            return "the percentage is too large for this window: its new size or position "
                   "would not fit in 32 bits";
        case FailureKind::EInOutError:
            return "the file could not be read to its end: check the disk or share it is on";
        case FailureKind::EOutOfMemory:
            return "a line too long to hold in memory: is this the configuration file you meant?";
        default:
            return "";
    }
}

std::string ConvertHint(const EntryLines& lines, const ConvertContext& context) {
    const std::string& pattern = lines.pattern;
    const std::string& percentage = lines.percentage;
    // What the conversion looks at: the text up to its first NUL.
    const std::string_view text(percentage.data(), percentage.find('\0') == std::string::npos
                                                       ? percentage.size()
                                                       : percentage.find('\0'));
    if (context.line_ends == LineEnds::kCr && (Has(pattern, "\n") || Has(percentage, "\n"))) {
        return "the file's lines end with a lone LF, which doesn't end a line on Windows: "
               "save the file with Windows (CR LF) line ends";
    }
    if (lines.pattern_line == 1 && pattern.starts_with(kByteOrderMark)) {
        return "the file begins with a UTF-8 byte-order mark, which makes its first line a "
               "data line: save the file as ANSI, or as UTF-8 without BOM";
    }
    // A comment is a pattern only when the file ended while comments were skipped.
    if (!pattern.empty() && pattern.front() == '/') {
        return context.entries_before
                   ? "a comment after the last entry was read as a title, since no "
                     "entry follows it: remove it, or add an entry after it"
                   : "the file holds only comments: add an entry, a title line "
                     "and then a percentage line";
    }
    // An editor's habit: an empty line at the end of the file, which the rules read as
    // an empty title with no percentage after it.
    if (pattern.empty() && context.no_percentage_line) {
        return "line " + std::to_string(lines.pattern_line) +
               " is blank: remove it, or add a percentage after it";
    }
    if (text.empty()) {
        return "a title line with no percentage line after it, or a blank line that shifts "
               "the pairs: each entry is a title line, then a percentage line";
    }
    if (Has(text, "\t")) return "a tab is not a blank: only spaces may stand before the number";
    if (Has(text, "%")) return "a percentage is a whole number, without %";
    if (Has(text, "0x") || Has(text, "0X")) return "hexadecimal is written with $, as in $19";
    if (Has(text, "-$") || Has(text, "+$")) return "a hexadecimal percentage takes no sign";
    if (Has(text, ".") || Has(text, ",")) return "a percentage is a whole number";
    if (Has(text.substr(std::min(text.find_first_not_of(' '), text.size())), " ")) {
        return "nothing may stand between the digits or after them, not even a blank";
    }
    if (text.find_first_not_of(" +-0123456789") == std::string_view::npos &&
        text.find_first_of("0123456789") != std::string_view::npos) {
        return "decimal percentages run from -2147483647 to 2147483647, hexadecimal ones "
               "up to 8 digits";
    }
    if (text.find_first_of("0123456789") == std::string_view::npos) {
        return "this line stands where a percentage belongs: is a line missing above it?";
    }
    return "";
}

FailurePlace PlaceFailure(const Failure& failure, const RunPosition& at, LineEnds line_ends) {
    FailurePlace place;
    switch (at.step) {
        case RunStep::kReading:
            place.line = at.next_line;
            break;
        case RunStep::kEntry:
            // An entry's I/O failure is the host's windows out of reach, not the file's.
            if (failure.kind == FailureKind::EInOutError) {
                place.hint = "the desktop's windows could not be reached";
                return place;
            }
            place.line = at.lines.percentage_line;
            break;
        case RunStep::kClosing:
            break;
        case RunStep::kPlacing:
            // The desktop failing after the last entry: no line of the file is at fault.
            return place;
    }
    place.hint = failure.kind == FailureKind::EConvertError
                     ? ConvertHint(at.lines, {at.entries_before, at.no_percentage_line, line_ends})
                     : KindHint(failure.kind);
    return place;
}

std::string PlaceText(std::string_view config, const FailurePlace& place) {
    if (!place.line) return "";
    std::string text(config);
    text += ":" + std::to_string(*place.line);
    if (!place.hint.empty()) text += ": " + place.hint;
    return text;
}

}  // namespace quindarvel
