// What the Linux build reads from sway, apart from any sway: its layout tree, and the
// placement command it is sent.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "host/linux/sway/sway_tree.h"

namespace quindarvel {
namespace {

// A trimmed GET_TREE reply: two outputs (the scratchpad's and one real), a workspace
// with two floating windows (sway lists them bottom first), one of them with a title
// bar and one without, a tiled split with two windows, one of them full screen, which
// makes sway call the other not visible, and an untitled window on a second workspace,
// not shown.
constexpr const char* kTree = R"({
  "id": 1, "type": "root", "name": "root", "nodes": [
    {"id": 2, "type": "output", "name": "__i3", "nodes": [
      {"id": 3, "type": "workspace", "name": "__i3_scratch", "nodes": [],
       "floating_nodes": [
         {"id": 90, "type": "floating_con", "name": "hidden", "nodes": [],
          "rect": {"x": 0, "y": 0, "width": 10, "height": 10},
          "deco_rect": {"x": 0, "y": 0, "width": 10, "height": 0}}]}]},
    {"id": 4, "type": "output", "name": "HEADLESS-1", "nodes": [
      {"id": 5, "type": "workspace", "name": "1",
       "nodes": [
         {"id": 10, "type": "con", "name": null, "layout": "splith", "nodes": [
           {"id": 11, "type": "con", "name": "left tiled", "nodes": [], "visible": false,
            "rect": {"x": 0, "y": 25, "width": 800, "height": 975},
            "deco_rect": {"x": 0, "y": 0, "width": 800, "height": 25}},
           {"id": 12, "type": "con", "name": "right tiled", "nodes": [], "visible": true,
            "fullscreen_mode": 1,
            "rect": {"x": 800, "y": 0, "width": 800, "height": 1000},
            "deco_rect": {"x": 0, "y": 0, "width": 0, "height": 0}}]}],
       "floating_nodes": [
         {"id": 20, "type": "floating_con", "name": "bottom float", "nodes": [],
          "visible": true,
          "rect": {"x": 598, "y": 350, "width": 404, "height": 302},
          "deco_rect": {"x": 598, "y": 325, "width": 404, "height": 25}},
         {"id": 21, "type": "floating_con", "name": "top float", "nodes": [],
          "visible": true,
          "rect": {"x": -50, "y": 100, "width": 200, "height": 100},
          "deco_rect": {"x": 0, "y": 0, "width": 0, "height": 0}}]},
      {"id": 6, "type": "workspace", "name": "2", "floating_nodes": [], "nodes": [
        {"id": 30, "type": "con", "nodes": [], "visible": false,
         "rect": {"x": 0, "y": 0, "width": 1600, "height": 1000},
         "deco_rect": {"x": 0, "y": 0, "width": 0, "height": 0}}]}]}]})";

TEST(SwayTree, WindowsComeTopFirstWithTheirTitleBars) {
    // A floating window may be held to its program's size limits; a tiled one is the
    // layout's.
    constexpr WindowStates kFloating{false, false, true, false};
    constexpr WindowStates kTiled{true, false, false, false};
    constexpr WindowStates kTiledFullScreen{true, true, false, false};
    const std::vector<DesktopWindow> expected = {
        {"21", "top float", {-50, 100, 150, 200}, kWsVisible, kFloating},
        {"20", "bottom float", {598, 325, 1002, 652}, kWsVisible, kFloating},
        {"11", "left tiled", {0, 0, 800, 1000}, kWsVisible, kTiled},
        {"12", "right tiled", {800, 0, 1600, 1000}, kWsVisible, kTiledFullScreen},
        {"30", "", {0, 0, 1600, 1000}, 0, kTiled},
    };
    const std::vector<DesktopWindow> windows = sway::WindowsTopDown(kTree);
    ASSERT_EQ(windows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(windows[i].id, expected[i].id);
        EXPECT_EQ(windows[i].title, expected[i].title);
        EXPECT_EQ(windows[i].outer, expected[i].outer);
        EXPECT_EQ(windows[i].style, expected[i].style);
        EXPECT_EQ(windows[i].states, expected[i].states);
    }
}

TEST(SwayTree, WhatIsNoTreeHoldsNoWindows) {
    for (const char* reply : {"", "not json", "[]", "{\"nodes\": 3}", "{\"nodes\": [1, 2]}",
                              R"({"nodes": [{"type": "workspace", "floating_nodes":
                                 [{"id": -4, "nodes": []}, {"id": 5000000000}]}]})"}) {
        SCOPED_TRACE(reply);
        EXPECT_TRUE(sway::WindowsTopDown(reply).empty());
    }
}

// sway passes a title through as the client set it: an Xwayland window's Latin-1 name
// is no UTF-8, and costs neither its window nor any other.
TEST(SwayTree, ALatin1TitleLeavesEveryWindowListed) {
    const std::string tree =
        R"({"id": 1, "type": "root", "nodes": [{"id": 4, "type": "output", "nodes": [
             {"id": 5, "type": "workspace", "nodes": [], "floating_nodes": [
               {"id": 40, "type": "floating_con", "name": ")"
        "Caf\xE9 Notes"
        R"(", "nodes": [],
                "rect": {"x": 10, "y": 20, "width": 300, "height": 200}},
               {"id": 41, "type": "floating_con", "name": "Floating Notes", "nodes": [],
                "rect": {"x": 50, "y": 60, "width": 400, "height": 100}}]}]}]})";
    const std::vector<DesktopWindow> windows = sway::WindowsTopDown(tree);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].id, "41");
    EXPECT_EQ(windows[0].title, "Floating Notes");
    EXPECT_EQ(windows[1].id, "40");
    EXPECT_EQ(windows[1].title, "Caf\xE9 Notes");
    EXPECT_EQ(windows[1].outer, (WindowRect{10, 20, 310, 220}));
}

// A node that is not a container is passed over where it stands, its siblings kept; a
// container's fields of the wrong kind read as absent.
TEST(SwayTree, ANodeThatIsNoContainerCostsOnlyItself) {
    constexpr const char* tree = R"({"type": "root", "nodes": [
      5, "output", null,
      {"type": "output", "name": "HEADLESS-1", "nodes": [
        [],
        {"type": "workspace", "name": "1", "nodes": [
          {"id": 50, "name": "first tiled", "nodes": [],
           "rect": {"x": 0, "y": 0, "width": 10, "height": 10}},
          7, "text", null, [], {},
          {"id": "51", "nodes": []},
          {"id": 52.5, "nodes": []},
          {"id": -1, "nodes": []},
          {"id": 53, "name": ["not", "a", "title"], "nodes": [], "rect": "junk",
           "deco_rect": 4},
          {"id": 54, "name": "last tiled", "nodes": [],
           "rect": {"x": 1, "y": 2, "width": 3, "height": 4}}],
         "floating_nodes": [
           {"id": 60, "name": "bottom float", "nodes": []},
           false,
           {"id": 61, "name": "top float", "nodes": []}]},
        "workspace",
        {"type": "workspace", "name": "2", "floating_nodes": {}, "nodes": [
          {"id": 70, "name": "second workspace", "nodes": []}]}]}]})";
    struct Expected {
        const char* id;
        std::string title;
        WindowRect outer;
    };
    const std::vector<Expected> expected = {
        {"61", "top float", {0, 0, 0, 0}},     {"60", "bottom float", {0, 0, 0, 0}},
        {"50", "first tiled", {0, 0, 10, 10}}, {"53", "", {0, 0, 0, 0}},
        {"54", "last tiled", {1, 2, 4, 6}},    {"70", "second workspace", {0, 0, 0, 0}},
    };
    const std::vector<DesktopWindow> windows = sway::WindowsTopDown(tree);
    ASSERT_EQ(windows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(windows[i].id, expected[i].id);
        EXPECT_EQ(windows[i].title, expected[i].title);
        EXPECT_EQ(windows[i].outer, expected[i].outer);
    }
}

// Each edge stops at the end of the 32-bit range; a number beyond +-2^40 reads as
// +-2^40 (far outside any screen), so that no sum of them overflows.
TEST(SwayTree, EdgesOutsideTheRangeStopAtItsEnds) {
    constexpr std::int32_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t high = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* name;
        std::string rects;  // the window's rect and deco_rect members
        WindowRect outer;
    };
    const std::vector<Case> cases = {
        {"beyond 32 bits",
         R"("rect": {"x": -3000000000, "y": 2147483000, "width": 1000000000, "height": 1000},
            "deco_rect": {"height": 25})",
         {low, 2147482975, -2000000000, high}},
        {"at the ends of 64 bits",
         R"("rect": {"x": -9223372036854775808, "y": -9223372036854775808,
                     "width": 9223372036854775807, "height": 9223372036854775807},
            "deco_rect": {"height": 9223372036854775807})",
         {low, low, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tree =
            R"({"type": "workspace", "nodes": [{"id": 9, "nodes": [], )" + c.rects + "}]}";
        const std::vector<DesktopWindow> windows = sway::WindowsTopDown(tree);
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows[0].outer, c.outer);
    }
}

// A resize re-centres a floating window, so the size comes first. What is sent is held
// to a listed desktop's bounds before it gets here (sway would read a size of 0 as
// "unchanged").
TEST(SwayTree, PlacementSizesBeforeItMoves) {
    EXPECT_EQ(sway::PlaceCommand({"21", {-40, 12, 781, 625}}),
              "[con_id=21] resize set width 781 px height 625 px, "
              "move absolute position -40 px 12 px");
    EXPECT_EQ(sway::PlaceCommand({"7", Bounded({5, 6, 0, -3})}),
              "[con_id=7] resize set width 1 px height 1 px, move absolute position 5 px 6 px");
}

}  // namespace
}  // namespace quindarvel
