// Making a failure's report a notification body: UTF-8 mended, markup escaped.
#include "host/linux/services/notification_text.h"

#include <cstddef>

#include "base/utf8.h"

namespace quindarvel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string NotificationBody(std::string_view report, bool markup) {
    std::string body;
    // Reserves the report's size, which is enough when nothing is replaced or escaped;
    // replacements and entities grow the body past it.
    body.reserve(report.size());
    while (!report.empty()) {
        const std::size_t length = Utf8SequenceLength(report);
        // A length of 0 means the first byte starts no well-formed sequence, so only that byte
        // becomes kReplacement and the walk resumes at the next one.
        if (length == 0) {
            body += kReplacement;
            report.remove_prefix(1);
            continue;
        }
        const char c = report[0];
        if (markup && c == '&') {
            body += "&amp;";
        } else if (markup && c == '<') {
            body += "&lt;";
        } else if (markup && c == '>') {
            body += "&gt;";
        } else {
            body.append(report.substr(0, length));
        }
        report.remove_prefix(length);
    }
    return body;
}

}  // namespace quindarvel
