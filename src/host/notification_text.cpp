// Making a failure's report a notification body: UTF-8 mended, markup escaped.
#include "host/notification_text.h"

#include <cstddef>

namespace quindarvel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at the start of s; 0 when there is none
// (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, or a
// code point past U+10FFFF).
std::size_t SequenceLength(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = b(0);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() < length || b(1) < low || b(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    }
    return length;
}

}  // namespace

std::string NotificationBody(std::string_view report, bool markup) {
    std::string body;
    body.reserve(report.size());
    while (!report.empty()) {
        const std::size_t length = SequenceLength(report);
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
