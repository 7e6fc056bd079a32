// The X11 error dialog's text layout, a pure function kept apart so that it can be
// tested without a display.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quindarvel::x11 {

// The text's lines at most width characters long: broken at its line feeds, and
// within a longer line at the last blank that fits (the blank itself dropped); a word
// longer than a line is cut at the line's end.
std::vector<std::string> WrapText(std::string_view text, std::size_t width);

}  // namespace quindarvel::x11
