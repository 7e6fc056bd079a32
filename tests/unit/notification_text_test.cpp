// The notification body made from a failure's report, apart from any bus.
#include "host/linux/services/notification_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quindarvel {
namespace {

// Bytes that are not well-formed UTF-8 become U+FFFD, in these rows one per byte: a cut E2 82
// gives two, the overlong C0 AF two, the surrogate ED A0 80 three, and F4 90 80 80 (past U+10FFFF)
// four. With markup set, only <, > and & become entities; quotes and % stay.
TEST(NotificationText, MendsUtf8AndEscapesMarkupForServicesThatReadIt) {
    // The shared first line, with its newline and hex-like address, must come through byte for
    // byte in either mode.
    const std::string report = "Exception EConvertError in module quindarvel at 0000ABCD.\n";
    struct Row {
        const char* name;
        std::string text;
        bool markup;
        std::string body;
    } rows[] = {
        {"a plain report is kept whole", report + "'25%' is not a valid integer value.", false,
         report + "'25%' is not a valid integer value."},
        {"a plain report is kept whole for markup too", report + "'25%' is not valid.", true,
         report + "'25%' is not valid."},
        {"markup characters stay for a service that reads none", "'<b>&x' bad", false,
         "'<b>&x' bad"},
        {"markup characters become entities for one that does", "'<b>&x' bad", true,
         "'&lt;b&gt;&amp;x' bad"},
        {"well-formed UTF-8 of every length is kept", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         true, "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a Latin-1 byte becomes U+FFFD", "caf\xE9 x", false, "caf\xEF\xBF\xBD x"},
        {"a stray continuation byte becomes U+FFFD", "a\x80z", false, "a\xEF\xBF\xBDz"},
        {"a sequence cut short at the end", "a\xE2\x82", false, "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an overlong form", "\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a surrogate", "\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false,
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an empty report", "", true, ""},
    };
    // SCOPED_TRACE names the row in any failure, and EXPECT lets every row run.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NotificationBody(row.text, row.markup), row.body);
    }
}

}  // namespace
}  // namespace quindarvel
