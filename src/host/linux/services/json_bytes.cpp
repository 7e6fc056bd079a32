// Reading JSON text whose strings are bytes: a recursive descent over the text, which
// never looks past its end and counts the nesting it descends into. Only the numbers'
// digits go to the standard library (std::from_chars, the same in every locale).
#include "host/linux/services/json_bytes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace quindarvel {
namespace {

using nlohmann::json;

// Encodes one code point as one to four UTF-8 bytes, chosen by its range; for example 0xE9 is
// below 0x800, so it becomes 0xC0|0x03 and 0x80|0x29, the bytes C3 A9. Unicode hands it at most
// 0x10FFFF and turns surrogates into 0xFFFD first, so the four-byte branch never gets more than 21
// bits.
void AppendUtf8(std::uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Only the ASCII digits count, whatever the locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// For a well-formed number that no double holds: whether it lies beyond the largest
// double rather than below the smallest, which the power of ten of its first
// significant digit tells. The counts stop at a bound far past any double's exponent,
// so that no sum of them can overflow.
bool BeyondLargest(std::string_view number) {
    // Each count stops at 10^12, so the sum at the end stays within about 2·10^12.
    constexpr std::int64_t bound = 1'000'000'000'000;
    std::size_t i = number[0] == '-' ? 1 : 0;
    std::int64_t place = -1;  // the first significant digit's power of ten
    for (; i < number.size() && IsDigit(number[i]); ++i) {
        // Leading zeros are skipped; after that, each further integer digit raises the power by
        // one. For example, "123" leaves place at 2.
        if ((place >= 0 || number[i] != '0') && place < bound) ++place;
    }
    // Zeros after the point count only when the integer part had no significant digit. For
    // example, "0.001e-400" stops at place -3, and -3 - 400 < 0 means it is below the smallest
    // double.
    if (place < 0 && i < number.size() && number[i] == '.') {
        for (++i; i < number.size() && number[i] == '0' && place > -bound; ++i) --place;
    }
    std::int64_t exponent = 0;
    const std::size_t e = number.find_first_of("eE");
    bool negative = false;
    if (e != std::string_view::npos) {
        i = e + 1;
        // Number has already required digits after the e, so the byte after it exists.
        negative = number[i] == '-';
        if (number[i] == '-' || number[i] == '+') ++i;
        for (; i < number.size() && exponent < bound; ++i) {
            exponent = exponent * 10 + (number[i] - '0');
        }
    }
    // For example, "1e400" gives 0 + 400 >= 0, so it lies beyond the largest double. The sign of
    // the number itself plays no part here; the caller puts it back.
    return place + (negative ? -exponent : exponent) >= 0;
}

// A single cursor, at_, moves forward over text_. Each reading method returns false as soon as the
// text breaks the grammar, and after that at_ means nothing.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool Document(json& out) {
        SkipSpace();
        if (!Value(out, 0)) return false;
        SkipSpace();
        // Text left over after the value, as in "1 2", makes the whole read fail.
        return at_ == text_.size();
    }

private:
    bool More() const { return at_ < text_.size(); }

    bool Take(char c) {
        if (!More() || text_[at_] != c) return false;
        ++at_;
        return true;
    }

    // substr clamps to what is left, so a cut-off "tru" at the end compares unequal instead of
    // reading past the end.
    bool Word(std::string_view word) {
        if (text_.substr(at_).substr(0, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    // Only the four whitespace bytes of JSON are skipped; a form feed, for example, is not.
    void SkipSpace() {
        while (More() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' ||
                          text_[at_] == '\r')) {
            ++at_;
        }
    }

    // `depth` is that of the array or object holding the value, 0 at the top.
    bool Value(json& out, int depth) {
        if (!More()) return false;
        switch (text_[at_]) {
            case '{':
                return Object(out, depth + 1);
            case '[':
                return Array(out, depth + 1);
            case '"': {
                std::string s;
                if (!String(s)) return false;
                out = std::move(s);
                return true;
            }
            // out is set before the word is checked, but if the check fails the whole read fails
            // anyway.
            case 't':
                out = true;
                return Word("true");
            case 'f':
                out = false;
                return Word("false");
            case 'n':
                out = nullptr;
                return Word("null");
            // Any other byte is tried as a number, and Number refuses anything that does not start
            // with '-' or a digit.
            default:
                return Number(out);
        }
    }

    bool Array(json& out, int depth) {
        // The depth is checked before descending, so the recursion never goes deeper than
        // kJsonDepthLimit containers.
        if (depth > kJsonDepthLimit) return false;
        ++at_;
        out = json::array();
        SkipSpace();
        // Only an empty array closes here. A trailing comma, as in "[1,]", fails because ']' goes
        // to Number as a value.
        if (Take(']')) return true;
        for (;;) {
            json item;
            if (!Value(item, depth)) return false;
            out.push_back(std::move(item));
            SkipSpace();
            if (Take(']')) return true;
            if (!Take(',')) return false;
            SkipSpace();
        }
    }

    bool Object(json& out, int depth) {
        if (depth > kJsonDepthLimit) return false;
        ++at_;
        out = json::object();
        SkipSpace();
        if (Take('}')) return true;
        for (;;) {
            std::string key;
            // Keys must be strings; a bare word or a number as a key fails.
            if (!More() || text_[at_] != '"' || !String(key)) return false;
            SkipSpace();
            if (!Take(':')) return false;
            SkipSpace();
            json value;
            if (!Value(value, depth)) return false;
            // A repeated key overwrites the earlier value, so the last one is kept.
            out[std::move(key)] = std::move(value);
            SkipSpace();
            if (Take('}')) return true;
            if (!Take(',')) return false;
            SkipSpace();
        }
    }

    // From the opening quote to past the closing one.
    bool String(std::string& out) {
        ++at_;
        for (;;) {
            // Everything up to the next quote or backslash is copied as raw bytes, control bytes
            // and non-UTF-8 included.
            const std::size_t special = text_.find_first_of("\"\\", at_);
            // A string with no closing quote fails.
            if (special == std::string_view::npos) return false;
            out.append(text_.substr(at_, special - at_));
            at_ = special + 1;
            if (text_[special] == '"') return true;
            if (!Escape(out)) return false;
        }
    }

    // Past a backslash.
    bool Escape(std::string& out) {
        // A backslash as the last byte of the text fails.
        if (!More()) return false;
        const char c = text_[at_++];
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out += c;
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                return Unicode(out);
            default:
                return false;
        }
    }

    bool Hex4(std::uint32_t& unit) {
        // at_ never goes past the end, so this subtraction cannot wrap around.
        if (text_.size() - at_ < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            std::uint32_t digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return false;
            }
            // For example, the digits "00e9" build up to 0xE9.
            unit = unit * 16 + digit;
        }
        return true;
    }

    // Past "\u": the unit, and its low partner when it is a high surrogate followed by
    // one. What follows a high surrogate that is not its partner is read on its own.
    bool Unicode(std::string& out) {
        std::uint32_t unit = 0;
        if (!Hex4(unit)) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF && Word("\\u")) {
            // This points at the backslash of the second escape, so the reader can go back to it.
            const std::size_t partner = at_ - 2;
            std::uint32_t low = 0;
            if (!Hex4(low)) return false;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
                return true;
            }
            // The escape that followed was not a low surrogate, so it is read again on its own,
            // and the lone high surrogate becomes 0xFFFD.
            at_ = partner;
        }
        AppendUtf8(unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit, out);
        return true;
    }

    // Succeeds only if at least one digit was consumed.
    bool Digits() {
        const std::size_t start = at_;
        while (More() && IsDigit(text_[at_])) ++at_;
        return at_ > start;
    }

    bool Number(json& out) {
        const std::size_t start = at_;
        Take('-');
        // A leading 0 takes no further digits, so in "012" the "12" is left over and fails the
        // enclosing read. A lone "-" also fails here.
        if (!Take('0') && !Digits()) return false;
        bool whole = true;
        if (Take('.')) {
            whole = false;
            if (!Digits()) return false;
        }
        if (Take('e') || Take('E')) {
            whole = false;
            // The exponent sign is optional: at most one '+' or '-'.
            if (!Take('+')) Take('-');
            if (!Digits()) return false;
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + at_;
        // A whole number first tries int64. One too big for it, such as 9223372036854775808, falls
        // through to a double.
        if (whole) {
            std::int64_t integer = 0;
            if (std::from_chars(first, last, integer).ec == std::errc()) {
                out = integer;
                return true;
            }
        }
        double number = 0;
        const std::errc ec = std::from_chars(first, last, number).ec;
        // Both overflow and underflow report out of range; BeyondLargest decides which one
        // happened.
        if (ec == std::errc::result_out_of_range) {
            const std::string_view text = text_.substr(start, at_ - start);
            number = BeyondLargest(text) ? std::numeric_limits<double>::max() : 0.0;
            // The sign is put back afterwards. For example, "-1e400" reads as the lowest finite
            // double.
            if (text[0] == '-') number = -number;
        } else if (ec != std::errc()) {
            return false;
        }
        out = number;
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

// On any failure, the partly built value is thrown away.
std::optional<nlohmann::json> ReadJsonBytes(std::string_view text) {
    json value;
    if (!Reader(text).Document(value)) return std::nullopt;
    return value;
}

std::int64_t IntegerField(const json& object, const char* key) {
    // 3·2^40 is far below 2^63.
    constexpr std::int64_t bound = std::int64_t{1} << 40;
    if (!object.is_object()) return 0;
    const auto it = object.find(key);
    // A double fails this check, so a field written as 1e3 or 1.0 reads as 0.
    if (it == object.end() || !it->is_number_integer()) return 0;
    return std::clamp(it->get<std::int64_t>(), -bound, bound);
}

bool BooleanField(const json& object, const char* key) {
    if (!object.is_object()) return false;
    const auto it = object.find(key);
    // Only a real boolean counts; the string "true" reads as false.
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

const json& ObjectField(const json& object, const char* key) {
    // A static object, so the reference returned is valid for the whole program and can be kept.
    static const json none = json::object();
    if (!object.is_object()) return none;
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : none;
}

}  // namespace quindarvel
