// A reader of JSON text whose strings are bytes. The desktops answer in JSON, but the
// window titles in it are whatever the clients set, not always UTF-8 (sway passes an
// Xwayland window's Latin-1 name through as it is); a strict reader would refuse the
// whole answer for one such title. The boundary: text in, nlohmann::json values out (a
// nlohmann::json string holds any bytes); what the values mean is the callers' matter.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace quindarvel {

// The deepest nesting of arrays and objects read, the outermost one being at depth 1.
// Deeper text is refused, so that no peer can make the reading overflow the stack.
inline constexpr int kJsonDepthLimit = 512;

// The one value that `text` holds, with whitespace around it; nullopt for any text that
// is not one JSON value, or nests deeper than kJsonDepthLimit. Beside the JSON grammar:
// - Inside a string every byte but the quote and the backslash is kept as it stands,
//   whether or not it is UTF-8 (a control byte included), so a title reads as exactly
//   the bytes the desktop sent.
// - Escapes read as UTF-8: \uXXXX, a surrogate pair as the one character it stands for.
//   A surrogate escape without its partner reads as U+FFFD, the replacement character:
//   no UTF-8 stands for it, and a title is compared, never written back.
// - A number written without fraction or exponent that fits std::int64_t is an integer,
//   any other a double. One beyond a double's range reads as the largest double of its
//   sign, one too small for a double as zero, so no infinity comes out.
// - An object's key given twice keeps its last value.
std::optional<nlohmann::json> ReadJsonBytes(std::string_view text);

// The fields of an object ReadJsonBytes gave, a field of another kind (or a value that
// is no object) read as absent:
// an integer, 0 when absent, held to +-2^40, far outside any screen or id, so that three
// of them add up within 64 bits;
std::int64_t IntegerField(const nlohmann::json& object, const char* key);
// a boolean, false when absent;
bool BooleanField(const nlohmann::json& object, const char* key);
// an object, an empty one when absent.
const nlohmann::json& ObjectField(const nlohmann::json& object, const char* key);

}  // namespace quindarvel
