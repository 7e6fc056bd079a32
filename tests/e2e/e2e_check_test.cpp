// End-to-end tests of the real quindarvel-check.exe under Wine, beside quindarvel.exe:
// what it predicts is what the run then does, where its errors point, which file it
// reads, and the windows it lists. quindarvel.exe's own runs are in e2e_test.cpp, which
// also holds main.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace {

using namespace e2e;

// The check program beside quindarvel.exe: what it predicts, then what the run does.
class CheckProgram : public testing::Test {
protected:
    CheckOutcome Check(const std::vector<std::string>& arguments) {
        return RunCheckProgram(Executables().check, exe_dir_.path(), arguments, {"wine"});
    }
    Folder exe_dir_;
};

// Whatever the check says an entry gives a window is what the run then gives it:
// entries that compound on one window, one that names no window, a hidden window.
TEST_F(CheckProgram, PredictsTheRunExactly) {
    const std::vector<Win> wins = {{"qv-check one", At(100, 100, 401, 301)},
                                   {"qv-check two", At(700, 100, 223, 217)},
                                   {"qv-check hidden", At(100, 600, 250, 350), false}};
    exe_dir_.Write("quindarvel.cfg",
                   "// a comment\r\nqv-check one\r\n25\r\nqv-check none\r\n10\r\n"
                   "qv-check two\r\n-10\r\nqv-check\r\n1\r\nqv-check two\r\n$20\r\n"
                   "qv-check hidden\r\n-20\r\n");
    Windows windows(wins);
    const Snapshot before = windows.Dump();
    const CheckOutcome check = Check({"--json"});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(windows.Dump().rects, before.rects) << "the check changed a window";
    const auto predicted = PredictedRects(check.out);
    ASSERT_EQ(predicted.size(), 5u) << check.out;

    const RunOutcome run =
        RunQuindarvel(windows, exe_dir_.path(), exe_dir_.path(), "quindarvel.exe", false);
    EXPECT_EQ(run.status, 0);
    const Snapshot after = windows.Dump();
    std::map<std::uint32_t, Rect> last;  // each window's last prediction
    for (const auto& [handle, rect] : predicted) last[handle] = rect;
    for (std::size_t i = 0; i < wins.size(); ++i) {
        const auto it = last.find(after.handles[i]);
        EXPECT_EQ(after.rects[i], it != last.end() ? it->second : wins[i].rect) << wins[i].title;
    }
    // The hidden window is one of the three that "qv-check" matches, and is said to be
    // hidden where an entry names it.
    EXPECT_NE(check.out.find("\"matches\":3"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("\"title\":\"qv-check hidden\",\"hidden\":true"), std::string::npos)
        << check.out;
}

TEST_F(CheckProgram, AnErrorWithItsLineAndAHint) {
    struct Row {
        const char* name;
        std::string config;
        std::string expected;  // a part of the text report
    } rows[] = {
        {"a percent sign", "qv-e one\r\n10\r\n// c\r\nqv-e two\r\n25%\r\n",
         "line 5: EConvertError: '25%' is not a valid integer value.\n"
         "  hint: a percentage is a whole number, without %"},
        // The whole file is one line, and the percentage is looked for at its end.
        {"LF line ends", "qv-e one\n10\n",
         "line 1: EConvertError: '' is not a valid integer value.\n"
         "  hint: the file's lines end with a lone LF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        exe_dir_.Write("quindarvel.cfg", row.config);
        const CheckOutcome check = Check({});
        EXPECT_EQ(check.status, 1);
        EXPECT_NE(check.out.find(row.expected), std::string::npos) << check.out;
        EXPECT_NE(check.out.find("status 1"), std::string::npos) << check.out;
    }
}

TEST_F(CheckProgram, TheFileBesideItOrTheOneNamed) {
    Windows windows(
        {{"qv-which beside", At(100, 100, 200, 100)}, {"qv-which named", At(500, 100, 200, 100)}});
    exe_dir_.Write("quindarvel.cfg", "qv-which beside\r\n10\r\n");
    Folder other;
    other.Write("other.cfg", "qv-which named\r\n-10\r\n");
    std::string named = "Z:" + (other.path() / "other.cfg").string();
    std::replace(named.begin(), named.end(), '/', '\\');

    const CheckOutcome beside = Check({});
    EXPECT_EQ(beside.status, 0);
    EXPECT_NE(beside.out.find("quindarvel.cfg\n"), std::string::npos) << beside.out;
    EXPECT_NE(beside.out.find("\"qv-which beside\" by 10 %"), std::string::npos) << beside.out;
    EXPECT_NE(beside.out.find("becomes (90,95)-(310,205), 220 x 110"), std::string::npos)
        << beside.out;

    const CheckOutcome given = Check({named});
    EXPECT_EQ(given.status, 0);
    EXPECT_NE(given.out.find("Configuration: " + named + "\n"), std::string::npos) << given.out;
    EXPECT_NE(given.out.find("becomes (510,105)-(690,195), 180 x 90"), std::string::npos)
        << given.out;
}

TEST_F(CheckProgram, ListsTheWindowsInLookupOrder) {
    Windows windows(
        {{"qv-list one", At(100, 100, 200, 100)}, {"qv-list two", At(500, 100, 300, 100), false}});
    const Snapshot snapshot = windows.Dump();
    const CheckOutcome check = Check({"--windows", "--json"});
    EXPECT_EQ(check.status, 0);
    // Own windows in the order the enumeration gives them.
    std::vector<std::size_t> order;
    for (std::size_t i : snapshot.OwnOrder()) order.push_back(i);
    std::vector<std::size_t> listed;
    const std::string one =
        "\"title\":\"qv-list one\",\"hidden\":false,\"minimized\":false,"
        "\"maximized\":false,\"full_screen\":false,\"tiled\":false,\"rect\":[100,100,300,200]";
    const std::string two =
        "\"title\":\"qv-list two\",\"hidden\":true,\"minimized\":false,"
        "\"maximized\":false,\"full_screen\":false,\"tiled\":false,\"rect\":[500,100,800,200]";
    const std::size_t at_one = check.out.find(one), at_two = check.out.find(two);
    ASSERT_NE(at_one, std::string::npos) << check.out;
    ASSERT_NE(at_two, std::string::npos) << check.out;
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(at_one < at_two, order[0] == 0);
}

}  // namespace
