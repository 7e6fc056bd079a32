// A failure's report as a desktop notification (org.freedesktop.Notifications on the
// session bus), so that a run with no terminal and no X display, bound to a key on a
// Wayland desktop, is still seen to fail. This is the whole of the bus exchange; what
// the body holds is notification_text.h's, beside it.
#pragma once

#include <string_view>

namespace quindarvel::notification {

// Hands the report to the session's notification service, where the session has a bus
// and the bus has one; nothing otherwise. Returns within about a second whatever the
// bus and the service do, and never raises: the report is also on standard error, and
// a service's trouble changes nothing about the run.
void Show(std::string_view summary, std::string_view report);

// Whether the session's notification service answers now (started by the bus if it
// starts on demand), within the same second; never raises.
bool Reachable();

}  // namespace quindarvel::notification
