// The reader of the desktops' JSON: the grammar it takes and refuses, strings kept as
// their bytes, escapes, numbers, and the bounds it holds untrusted text to (its end,
// its nesting).
#include "host/linux/services/json_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace quindarvel {
namespace {

using nlohmann::json;

// Each text must read to a value equal, by nlohmann::json's own comparison, to the one built in
// the case. Objects compare by key and value, so the order keys were written in does not matter,
// while a key given twice must leave only its last value.
TEST(JsonBytes, ReadsEveryKindOfValue) {
    struct Case {
        const char* name;
        std::string text;
        json expected;
    };
    // The whitespace case uses all four bytes JSON counts as whitespace, before, inside and after
    // the array. The raw-byte key shows that keys, like strings, are kept as bytes without any
    // UTF-8 check.
    const std::vector<Case> cases = {
        {"true", "true", true},
        {"false", "false", false},
        {"null", "null", nullptr},
        {"an empty array in every kind of whitespace", " \t\n\r[ \t\n\r]\r\n\t ", json::array()},
        {"an empty object", "{}", json::object()},
        {"arrays in arrays", "[[], [[]]]",
         json::array({json::array(), json::array({json::array()})})},
        {"an object of every kind", R"({"a": [1, "two", null, {"b": false}], "c": {}, "d": -7})",
         json::object({{"a", json::array({1, "two", nullptr, json::object({{"b", false}})})},
                       {"c", json::object()},
                       {"d", -7}})},
        {"a key given twice keeps its last value", R"({"k": 1, "k": [2]})",
         json::object({{"k", json::array({2})}})},
        {"a key of raw bytes", "{\"caf\xE9\": 1}", json::object({{"caf\xE9", 1}})},
        {"a bare string", R"("x")", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<json> value = ReadJsonBytes(c.text);
        // ASSERT returns from the whole test, so a text that fails to read ends the loop there
        // instead of dereferencing an empty optional.
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.expected);
    }
}

TEST(JsonBytes, StringsKeepTheirBytesAndDecodeEscapes) {
    struct Case {
        const char* name;
        std::string text;  // one JSON string
        std::string expected;
    };
    const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
    const std::vector<Case> cases = {
        {"plain", R"("Floating Notes")", "Floating Notes"},
        {"empty", R"("")", ""},
        {"the simple escapes", R"("\" \\ \/ \b \f \n \r \t")", "\" \\ / \b \f \n \r \t"},
        {"escapes of one, two and three UTF-8 bytes", R"("\u0041\u00e9\u20AC")",
         "A\xC3\xA9\xE2\x82\xAC"},
        {"the NUL escape", R"("a\u0000b")", std::string("a\0b", 3)},
        {"a surrogate pair", R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {"the highest pair", R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},
        {"a high surrogate at the end", R"("\ud800")", replacement},
        {"a high surrogate before a letter", R"("\ud800x")", replacement + "x"},
        {"a high surrogate before another escape", R"("\ud800\u0041")", replacement + "A"},
        {"a high surrogate before a pair", R"("\ud800\ud83d\ude00")",
         replacement + "\xF0\x9F\x98\x80"},
        {"a low surrogate alone", R"("\udc00")", replacement},
        {"a pair the wrong way round", R"("\ude00\ud83d")", replacement + replacement},
        {"raw Latin-1", "\"Caf\xE9 Notes\"", "Caf\xE9 Notes"},
        {"raw bytes that are no UTF-8", "\"\xFF\xC3\x80\x80\xED\xA0\x80\xC3\"",
         "\xFF\xC3\x80\x80\xED\xA0\x80\xC3"},
        {"raw UTF-8", "\"\xE2\x82\xAC \xF0\x9F\x98\x80\"", "\xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"raw control bytes", "\"a\tb\x01\x7F\"", "a\tb\x01\x7F"},
        {"raw bytes beside escapes", "\"\xE9\\n\xE9\"", "\xE9\n\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<json> value = ReadJsonBytes(c.text);
        ASSERT_TRUE(value.has_value());
        // The kind is asserted first, since get<std::string> on any other kind throws.
        ASSERT_TRUE(value->is_string());
        EXPECT_EQ(value->get<std::string>(), c.expected);
    }
}

// A number with no fraction and no exponent that fits in 64 bits reads as an integer; anything
// else reads as a double. That double never becomes infinite: a magnitude past the largest double
// stops at it, and one below the smallest reaches 0.0. Doubles are compared exactly.
TEST(JsonBytes, WholeNumbersAreIntegersWhereTheyFit) {
    constexpr double largest = std::numeric_limits<double>::max();
    struct Case {
        const char* name;
        std::string text;
        bool integer;
        std::int64_t whole;  // when integer
        double number;       // when not
    };
    // Digits and exponent are weighed together. 0.(500 zeros)1e100 is 1e-501 * 1e100 = 1e-401,
    // under the smallest double, so it reads as 0.0; 1(500 zeros)e-100 is 1e400, so it reads as
    // the largest. 9223372036854775808 is 2^63, which a double holds exactly, and
    // -9223372036854775809 rounds to -2^63.
    const std::vector<Case> cases = {
        {"zero", "0", true, 0, 0},
        {"minus zero", "-0", true, 0, 0},
        {"a negative", "-1234", true, -1234, 0},
        {"the largest 64-bit integer", "9223372036854775807", true,
         std::numeric_limits<std::int64_t>::max(), 0},
        {"the smallest 64-bit integer", "-9223372036854775808", true,
         std::numeric_limits<std::int64_t>::min(), 0},
        {"one past the largest", "9223372036854775808", false, 0, 9223372036854775808.0},
        {"one below the smallest", "-9223372036854775809", false, 0, -9223372036854775808.0},
        {"a half pixel", "10.5", false, 0, 10.5},
        {"a negative fraction", "-5.25", false, 0, -5.25},
        {"a whole number with a fraction", "3.0", false, 0, 3.0},
        {"a whole number with an exponent", "1e3", false, 0, 1000.0},
        {"a negative exponent", "25E-1", false, 0, 2.5},
        {"a signed exponent", "1.5e+2", false, 0, 150.0},
        {"beyond the largest double", "1e400", false, 0, largest},
        {"beyond the largest negative double", "-1e400", false, 0, -largest},
        {"four hundred digits", "1" + std::string(400, '0'), false, 0, largest},
        {"below the smallest double", "1e-400", false, 0, 0.0},
        {"below the smallest negative double", "-1e-400", false, 0, 0.0},
        {"small in spite of a large exponent", "0." + std::string(500, '0') + "1e100", false, 0,
         0.0},
        {"large in spite of a small exponent", "1" + std::string(500, '0') + "e-100", false, 0,
         largest},
        {"an exponent past any count", "1e99999999999999999999999", false, 0, largest},
        {"a negative exponent past any count", "1e-99999999999999999999999", false, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<json> value = ReadJsonBytes(c.text);
        ASSERT_TRUE(value.has_value());
        // The flag picks which field is checked; the other holds 0 and is ignored.
        if (c.integer) {
            ASSERT_TRUE(value->is_number_integer());
            EXPECT_EQ(value->get<std::int64_t>(), c.whole);
        } else {
            ASSERT_TRUE(value->is_number_float());
            EXPECT_EQ(value->get<double>(), c.number);
        }
    }
}

// Refusal is an empty optional, not an exception: an exception here would fail the test. The
// grammar is strict: one value, nothing after it but whitespace, and no leading zero, bare sign,
// bare point, hexadecimal or non-finite number.
TEST(JsonBytes, MalformedTextIsRefused) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The NUL case is built with an explicit length of 4, since a char pointer alone would stop at
    // the NUL and leave only "[1]". A form feed is refused where whitespace is expected, although
    // the \f escape is accepted inside strings.
    const std::vector<Case> cases = {
        {"nothing", ""},
        {"only whitespace", " \n\t "},
        {"a word cut short", "tru"},
        {"a word in capitals", "True"},
        {"a word run on", "nulll"},
        {"a trailing comma in an array", "[1,]"},
        {"a leading comma in an array", "[,1]"},
        {"no comma in an array", "[1 2]"},
        {"a trailing comma in an object", R"({"a": 1,})"},
        {"no colon", R"({"a" 1})"},
        {"no value", R"({"a":})"},
        {"a key that is no string", "{1: 2}"},
        {"a key in single quotes", "{'a': 1}"},
        {"an unclosed array", "[1"},
        {"a closing bracket too many", "[1]]"},
        {"a mismatched bracket", "[1}"},
        {"two values", "[1] [2]"},
        {"a value after its end", "{} x"},
        {"a NUL after the value", std::string("[1]\0", 4)},
        {"a form feed as whitespace", "\f[1]"},
        {"a leading zero", "01"},
        {"a minus alone", "-"},
        {"a plus sign", "+1"},
        {"a point without digits after", "1."},
        {"a point without digits before", ".5"},
        {"an exponent without digits", "1e"},
        {"an exponent with a sign only", "1e+"},
        {"hexadecimal", "0x10"},
        {"NaN", "NaN"},
        {"Infinity", "-Infinity"},
        {"an unterminated string", "\"abc"},
        {"a string ending in a backslash", "\"abc\\"},
        {"an unknown escape", R"("\x41")"},
        {"a short \\u escape", R"("\u12")"},
        {"a \\u escape that is no hex", R"("\u12G4")"},
        {"a high surrogate before a bad \\u escape", R"("\ud800\u12")"},
        {"a single-quoted string", "'a'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadJsonBytes(c.text).has_value());
    }
}

// Every proper beginning of a document is refused, each one read from a buffer of
// exactly its size, where a read past the end is a fault the address sanitizer reports.
TEST(JsonBytes, TextCutShortIsRefusedWithoutReadingPastItsEnd) {
    // The raw byte E9 is joined in as an ordinary literal because \xE9 inside a raw string would
    // be four characters. The document spans words, a signed number with fraction and exponent,
    // escapes, a surrogate pair and nested containers, so the cuts end inside each of them.
    const std::string document = R"({"a": [true, false, null, -12.5e+3, "\u00e9\ud83d\ude00 )"
                                 "\xE9"
                                 R"(\n"], "b": {}})";
    // The whole document has to read, so each refusal below comes only from the cut.
    ASSERT_TRUE(ReadJsonBytes(document).has_value());
    for (std::size_t size = 0; size < document.size(); ++size) {
        SCOPED_TRACE(document.substr(0, size));
        // Each prefix is copied into a heap block of exactly its length, with no terminator after
        // it. The empty prefix gets one byte, but the view still has length 0.
        const auto buffer = std::make_unique<char[]>(size == 0 ? 1 : size);
        document.copy(buffer.get(), size);
        EXPECT_FALSE(ReadJsonBytes(std::string_view(buffer.get(), size)).has_value());
    }
}

// Exactly kJsonDepthLimit nested containers read and one more is refused, whether arrays, objects
// or both alternating. The floods are unclosed and refused either way; they check that a million
// opening brackets, or a hundred thousand opened objects, still end in a refusal.
TEST(JsonBytes, NestingDeeperThanTheLimitIsRefused) {
    // arrays(3) is "[[[]]]".
    const auto arrays = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    // objects(2) is {"a": {"a": null}}, so depth counts the objects, and the innermost value is
    // null rather than a container.
    const auto objects = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += R"({"a": )";
        text += "null";
        return text + std::string(static_cast<std::size_t>(depth), '}');
    };
    // Even levels are arrays and odd ones objects, closed in reverse: mixed(3) is [{"a": [null]}].
    const auto mixed = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += i % 2 == 0 ? "[" : R"({"a": )";
        text += "null";
        for (int i = depth - 1; i >= 0; --i) text += i % 2 == 0 ? "]" : "}";
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        bool read;
    };
    const std::vector<Case> cases = {
        {"arrays at the limit", arrays(kJsonDepthLimit), true},
        {"arrays past the limit", arrays(kJsonDepthLimit + 1), false},
        {"objects at the limit", objects(kJsonDepthLimit), true},
        {"objects past the limit", objects(kJsonDepthLimit + 1), false},
        {"both at the limit", mixed(kJsonDepthLimit), true},
        {"both past the limit", mixed(kJsonDepthLimit + 1), false},
        {"an opening flood", std::string(1'000'000, '['), false},
        {"a flood of keys",
         [] {
             // The lambda is called at once. Each {"a": opens an object whose value is the next
             // one, and none is closed.
             std::string text;
             for (int i = 0; i < 100'000; ++i) text += R"({"a":)";
             return text;
         }(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadJsonBytes(c.text).has_value(), c.read);
    }
}

}  // namespace
}  // namespace quindarvel
