// Writing the check's report: as text for people, with titles and patterns shown so
// that every byte can be seen (a tab as \t), and as one UTF-8 JSON object for scripts.
// Pure: the host's text comes in through to_utf8, which converts it from the host's
// code page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"

namespace quindarvel::check {

using ToUtf8 = std::string (*)(std::string_view host_text);

// The text as valid UTF-8: each byte that begins no valid sequence becomes U+FFFD.
std::string ValidUtf8(std::string_view text);
// The text as valid UTF-8 with each byte that begins no valid sequence written out as
// \x and two hexadecimal digits (\xE9), so that every byte can be seen: a ToUtf8 for
// hosts whose text is meant to be UTF-8 already.
std::string EscapedUtf8(std::string_view text);

// Where a report is shown, as the text's last sentence says it: "in the "Application
// Error" box", or "on standard error, as a desktop notification and in an ..." .
std::string ReportPlacesText(const ReportPlaces& in);

std::string FormatText(const Report& report, ToUtf8 to_utf8);
std::string FormatJson(const Report& report, ToUtf8 to_utf8);
// The list under a line naming the desktop the windows are on.
std::string FormatWindowsText(const std::vector<WindowInfo>& windows, std::string_view desktop,
                              ToUtf8 to_utf8);
std::string FormatWindowsJson(const std::vector<WindowInfo>& windows, ToUtf8 to_utf8);

}  // namespace quindarvel::check
