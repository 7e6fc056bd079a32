// The check's rules of thumb for an entry that ran: what about its pattern or the
// window it names may make the run do other than the person means (a byte-order mark, a
// pattern that can't match the desktop's titles, a window in a state the run leaves as
// it is). Pure, so that they can be tested on their own; the hints for a failure are the
// run's own, in run/failure_place.
#pragma once

#include <string>

#include "check/check.h"

namespace quindarvel::check {

// The hint for the entry, or an empty string when there is nothing to say. titles says
// what the host's titles are in, for a pattern that can't match their letters.
std::string EntryHint(const EntryReport& entry, TitleEncoding titles = TitleEncoding::kCodePage);

}  // namespace quindarvel::check
