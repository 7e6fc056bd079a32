// The error dialog's text layout, a pure function apart from any display, so that it
// is tested with the unit tests (and under the sanitizers) rather than only where a
// display is at hand.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quindarvel {

// The text's lines at most width characters long: broken at its line feeds, and
// within a longer line at the last blank that fits (the blank itself dropped); a word
// longer than a line is cut at the line's end.
std::vector<std::string> WrapText(std::string_view text, std::size_t width);

}  // namespace quindarvel
