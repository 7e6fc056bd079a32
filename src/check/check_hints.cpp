// The entry hints in order of weight: what keeps the pattern from matching as meant
// comes first, then the state of the window it names, then what the host may do to
// the size asked.
#include "check/check_hints.h"

#include <string_view>

#include "check/check_format.h"

namespace quindarvel::check {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string EntryHint(const EntryReport& entry, TitleEncoding titles) {
    if (entry.line == 1 && entry.pattern.starts_with(kByteOrderMark)) {
        return "the file begins with a UTF-8 byte-order mark, which became part of this "
               "pattern: save the file as ANSI, or as UTF-8 without BOM";
    }
    if (titles == TitleEncoding::kUtf8 && ValidUtf8(entry.pattern) != entry.pattern) {
        return "this pattern is not UTF-8, and window titles are UTF-8 on Linux (all but "
               "a few old X programs'), so a pattern saved in another encoding doesn't match "
               "their non-ASCII letters: save the file as UTF-8";
    }
    if (!entry.window) return "";
    const WindowInfo& w = *entry.window;
    // The state's hint, then, where the window is placed at a size its program or the
    // desktop may bound, that too.
    std::string state;
    if (w.hidden) {
        state = entry.matches > 1 ? "the last match, the window that is zoomed, is hidden: "
                                    "lengthen the pattern to name the window you mean"
                                  : "only a hidden window matches this pattern";
    } else if (w.minimized) {
        state = "the window is minimized: the zoom is lost when it is restored";
    } else if (w.full_screen && w.placed_out_of_state) {
        state =
            "the window is full screen: the run takes it out of full screen and gives it "
            "the new rectangle";
    } else if (w.full_screen) {
        state =
            "the window is full screen: the desktop keeps it filling the screen, and "
            "the zoom shows, if at all, once it leaves full screen";
    } else if (w.tiled) {
        return "the window is tiled: the desktop lays it out and places it itself, so the run "
               "leaves it as it is; make it floating to zoom it";
    } else if (w.maximized && w.placed_out_of_state) {
        state = "the window is maximized: the run restores it and gives it the new rectangle";
    } else if (w.maximized) {
        state = "the window is maximized: restore it first, or the zoom may not show";
    }
    if (w.tiled || !w.size_may_be_bounded || !entry.new_rect) return state;
    const std::string bounded =
        "its program or the desktop may hold the window to a size of its own (a minimum or "
        "maximum, a terminal's cells): it is then centred on the size granted";
    return state.empty() ? bounded : state + "; " + bounded;
}

}  // namespace quindarvel::check
