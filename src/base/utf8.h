// Reading UTF-8 a sequence at a time, for the places that show or send bytes which may
// not be UTF-8 (the check's report, a desktop notification). Pure; no text is changed
// here.
#pragma once

#include <cstddef>
#include <string_view>

namespace quindarvel {

// The length of the well-formed UTF-8 sequence at the start of text; 0 when there is
// none (a stray continuation byte, a sequence cut short, an overlong form, a surrogate,
// or a code point past U+10FFFF). text must not be empty.
std::size_t Utf8SequenceLength(std::string_view text);

}  // namespace quindarvel
