// The body of the desktop notification that carries a failure's report: the report's
// bytes made fit for the bus and for the service. A pure function apart from any bus,
// so that the unit tests take it.
#pragma once

#include <string>
#include <string_view>

namespace quindarvel {

// The report as a notification body. The bus carries only UTF-8, and a report quotes
// the configuration file's bytes, whatever they are: a byte that doesn't belong to a
// well-formed UTF-8 sequence becomes U+FFFD. A service that reads bodies as markup
// (its capabilities name "body-markup") would take a quoted '<' or '&' for markup, so
// for it those and '>' are written as entities.
std::string NotificationBody(std::string_view report, bool markup);

}  // namespace quindarvel
