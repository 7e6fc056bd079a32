// The window zoom: which top-level window an entry names, and growing it. Matching,
// and the rule that the last match is the one named, are pure functions over byte
// strings; FindTargetWindow and ZoomWindow are the thin layer that asks the host for
// titles and rectangles and makes the placement request.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/window_system.h"

namespace quindarvel {

// Reads the window's title into title as the lookup compares it: the length the host
// reports, with NULs where the window copied less. False for a window without a
// title, or with one too long to hold, which no pattern can match.
bool ReadTitle(WindowHandle window, std::string& title);

// Upper-cases the ASCII letters a-z in place; every other byte stays as it is.
void AsciiUpper(std::string& text);

// An upper-cased pattern made ready once to be looked for in many titles, with the
// whole search done here (no C library call per title). It refers to the pattern's
// bytes, which must outlive it.
class TitleSearch {
public:
    explicit TitleSearch(std::string_view upper_pattern);
    TitleSearch(const TitleSearch&) = delete;
    TitleSearch& operator=(const TitleSearch&) = delete;
    // Whether the pattern occurs in the upper-cased title; an empty one occurs in none.
    bool In(std::string_view upper_title) const;

private:
    bool empty_;
    std::boyer_moore_horspool_searcher<const char*> searcher_;
};

// Whether the already upper-cased pattern occurs in the already upper-cased title.
// An empty pattern occurs in no title.
bool TitleContains(std::string_view upper_title, std::string_view upper_pattern);

// The lookup's one rule, for every caller that names a window from a pattern (the run,
// and the check, which must predict it): of the titles in the host's order, the last
// whose upper-cased form holds the upper-cased pattern. Titles are taken one at a
// time, so that a caller that enumerates need hold no more than the one it reads.
class LastMatch {
public:
    // The pattern's bytes must outlive the rule.
    explicit LastMatch(std::string_view upper_pattern) : search_(upper_pattern) {}
    // Takes the next title; true when it matches, which makes it the named one so far.
    bool Take(std::string_view upper_title);
    std::size_t matches() const { return matches_; }
    // The named title's place among those taken; none when nothing matched.
    std::optional<std::size_t> last() const { return last_; }

private:
    TitleSearch search_;
    std::size_t taken_ = 0;
    std::size_t matches_ = 0;
    std::optional<std::size_t> last_;
};

// The rule over titles already held, all upper-cased, in the host's order.
struct TitleMatches {
    std::optional<std::size_t> last;  // the named title's index; none when nothing matched
    std::size_t matches = 0;
};
TitleMatches FindLastMatch(const std::vector<std::string>& upper_titles,
                           std::string_view upper_pattern);

// The last top-level window, in the host's enumeration order, whose title contains
// the pattern regardless of the case of ASCII letters; 0 when none does. The pattern
// is taken by value and upper-cased in place, so a huge line is never held twice.
WindowHandle FindTargetWindow(std::string pattern);

// The top-level windows that have a title, in the host's order, each with its title
// as ReadTitle gives it: what every lookup sees while the windows stay as they are.
struct TitledWindow {
    WindowHandle window = 0;
    std::string title;
};
std::vector<TitledWindow> TitledWindows();

// The message of the EInvalidOp that a growth out of range raises.
inline constexpr std::string_view kGrowthOutOfRange = "Invalid floating point operation";

// Grows the window by the percentage around its centre without activating or
// restacking it; raises EInvalidOp, and places nothing, when the geometry leaves the
// signed 32-bit range.
void ZoomWindow(WindowHandle window, std::int32_t percentage);

}  // namespace quindarvel
