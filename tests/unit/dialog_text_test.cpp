// The error dialog's text layout, apart from any display.
#include "host/linux/x11/dialog_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quindarvel {
namespace {

TEST(DialogText, WrapsAtWordBoundaries) {
    using Lines = std::vector<std::string>;
    struct Row {
        const char* name;
        std::string text;
        Lines lines;
    } rows[] = {
        {"line feeds end lines", "ab cd\nef.", {"ab cd", "ef."}},
        {"a long line breaks at the last blank that fits",
         "aaa bbb ccc ddd",
         {"aaa bbb", "ccc ddd"}},
        {"a blank right at the width", "aaaa bbbb", {"aaaa", "bbbb"}},
        {"a word longer than a line is cut", "abcdefghij xy", {"abcdefg", "hij xy"}},
        {"an empty message leaves an empty line", "head\n", {"head", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Width 7 for every row: "aaa bbb ccc ddd" breaks at the blank after bbb, the seventh
        // character, and that blank is dropped; "abcdefghij" has no blank within 7, so it is cut
        // after g. A trailing line feed leaves an empty last line.
        const Lines lines = WrapText(row.text, 7);
        EXPECT_EQ(lines, row.lines);
        // Whatever the row, no line may exceed the width.
        for (const std::string& line : lines) EXPECT_LE(line.size(), 7u);
    }
}

}  // namespace
}  // namespace quindarvel
