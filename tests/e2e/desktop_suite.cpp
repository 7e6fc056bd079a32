// The Linux desktops' shared end-to-end support: the suite's programs and its main, the
// dump's reading, the fixture, runs of the build and of the check, and the test bodies
// that the X11 and the Wayland suites both hold to.
#include "e2e/desktop_suite.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <sstream>

namespace e2e {

namespace {

// One Programs for the whole process, default-built until RunDesktopSuite copies the command
// line's programs into it; Suite() hands out this same object.
Programs& SuitePrograms() {
    static Programs programs;
    return programs;
}

}  // namespace

const Programs& Suite() { return SuitePrograms(); }

// InitGoogleTest runs first because it strips the framework's own flags from argc and argv, so
// TakePrograms sees only the three program paths.
int RunDesktopSuite(int argc, char** argv, const char* fixture) {
    testing::InitGoogleTest(&argc, argv);
    const std::optional<Programs> programs =
        TakePrograms(argc, argv, {"quindarvel", "quindarvel-check", fixture});
    if (!programs) return 2;
    // The programs are stored before RUN_ALL_TESTS, so every test body that calls Suite() finds
    // them set.
    SuitePrograms() = *programs;
    return RUN_ALL_TESTS();
}

// Lines are read in order, and a line whose first word is not win, stack or focus is skipped. A
// win line's index is read but dropped; its id and rectangle are appended even when its fields
// fail to parse. Without a focus line, focus keeps -1.
Snapshot ReadDump(const std::vector<std::string>& lines) {
    Snapshot s;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "win") {
            long index = 0, id = 0;
            Rect r{};
            in >> index >> id >> r.left >> r.top >> r.right >> r.bottom;
            s.ids.push_back(id);
            s.rects.push_back(r);
        } else if (kind == "stack") {
            // Ids are taken until extraction fails, so the whole rest of the stack line is read,
            // top to bottom.
            for (long id; in >> id;) s.stack.push_back(id);
        } else if (kind == "focus") {
            in >> s.focus;
        }
    }
    return s;
}

DesktopFixture::DesktopFixture(const std::vector<std::string>& window_lines)
    : client_({Suite().fixture}, window_lines, 30000) {}

Snapshot DesktopFixture::Dump() { return ReadDump(client_.Lines("dump", 30000)); }

std::string DesktopFixture::Command(const std::string& line, int timeout_ms) {
    return client_.Command(line, timeout_ms);
}

// The base ignores `expected` and returns the dump at once; a subclass may override this virtual
// to wait instead.
Snapshot DesktopFixture::Await(const std::vector<Rect>&) { return Dump(); }

// dir_ is declared before pid_, so the folder already exists when Spawn is given its path and the
// stderr file inside it.
OtherProgram::OtherProgram(const std::vector<std::string>& argv)
    : pid_(Spawn(argv, dir_.path().string(), (dir_.path() / "stderr").string())) {}

// The program is signalled and waited for, for at most 10000, before dir_, its working folder, is
// destroyed after this body.
OtherProgram::~OtherProgram() {
    kill(pid_, SIGTERM);
    WaitFor(pid_, 10000);
}

Outcome RunBuild(const std::optional<std::string>& config,
                 const std::vector<std::pair<std::string, std::optional<std::string>>>& env,
                 const std::function<void()>& meanwhile) {
    const CopyRun copy = RunCopy(Suite().quindarvel, config, env, meanwhile);
    // Only the status and standard error are passed on; this run never reads an error box, so
    // dialog stays empty.
    return {copy.status, copy.err, std::nullopt};
}

void ExpectABadPercentageOnLineFour(const std::string& err) {
    EXPECT_TRUE(std::regex_match(
        err, std::regex("Exception EConvertError in module quindarvel at "
                        "[0-9A-F]{8}\\.\n'abc' is not a valid integer value\\.\n"
                        // and where it lies, with the check's hint
                        "/[^\n]*/quindarvel\\.cfg:4: this line stands where a percentage "
                        "belongs: is a line missing above it\\?\n")))
        << err;
}

void ExpectStackAndFocusKept(const Snapshot& before, const Snapshot& after) {
    EXPECT_EQ(after.stack, before.stack);
    EXPECT_EQ(after.focus, before.focus);
}

// For example, with entries one 25, two -10, two 20 and last {0, 2}, p.rects holds three
// predictions: window 0 expects p.rects[0] and window 1 expects p.rects[2], the compounded one.
Prediction ExpectTheRunAsChecked(DesktopFixture& fixture, const std::string& config, int status,
                                 const std::vector<std::optional<std::size_t>>& last,
                                 const std::vector<std::string>& arguments) {
    Prediction p;
    p.before = fixture.Dump();
    Folder dir;
    dir.Write("quindarvel.cfg", config);
    const CheckOutcome checked = RunCheckProgram(Suite().check, dir.path(), arguments, {});
    p.report = checked.out;
    EXPECT_EQ(checked.status, status) << checked.out;
    for (const auto& [window, rect] : PredictedRects(checked.out)) p.rects.push_back(rect);
    // A second dump taken right after the check shows that predicting moved no window.
    EXPECT_EQ(fixture.Dump().rects, p.before.rects) << "the check changed a window";

    std::vector<Rect> expected = p.before.rects;
    EXPECT_EQ(last.size(), expected.size()) << "one entry or none for each window";
    for (std::size_t i = 0; i < last.size() && i < expected.size(); ++i) {
        if (!last[i]) continue;
        // An index past the predictions is reported, and that window's expected rectangle stays
        // where it was before.
        if (*last[i] < p.rects.size()) {
            expected[i] = p.rects[*last[i]];
        } else {
            ADD_FAILURE() << "the check predicts no entry " << *last[i] << ":\n" << checked.out;
        }
    }
    // The run comes only after the check, from a folder of its own, so the prediction was made on
    // the untouched desktop.
    const Outcome run = RunBuild(config);
    EXPECT_EQ(run.status, status) << run.err;
    p.after = fixture.Await(expected);
    EXPECT_EQ(p.after.rects, expected) << checked.out;
    return p;
}

void ExpectTheCheckPredictsTheRun(DesktopFixture& fixture, const std::string& one,
                                  const std::string& two) {
    const std::string config = one + "\n25\n" + two + "\n-10\n" + two + "\n20\n";
    const Prediction p = ExpectTheRunAsChecked(fixture, config, 0, {0, 2});
    ASSERT_EQ(p.rects.size(), 3u) << p.report;
    EXPECT_EQ(p.rects[0], Zoomed(p.before.rects[0], 25));
    // The third entry grows window two as the second entry left it, so the two zooms nest rather
    // than both starting from the original rectangle.
    EXPECT_EQ(p.rects[2], Zoomed(Zoomed(p.before.rects[1], -10), 20));

    Folder dir;
    // The listing runs from an empty folder, because --windows needs no configuration.
    const CheckOutcome listed = RunCheckProgram(Suite().check, dir.path(), {"--windows"}, {});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find("\"" + one + "\""), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\"" + two + "\""), std::string::npos) << listed.out;
}

void ExpectArgumentsLeaveTheDesktop(DesktopFixture& fixture, const std::string& title,
                                    bool zoomed) {
    const Snapshot before = fixture.Dump();
    ASSERT_EQ(before.rects.size(), 1u);
    const std::string config = title + "\r\n50\r\n";
    Folder dir;
    dir.Write("quindarvel.cfg", config);
    // The first line must match literally, escaped for the regex; any further lines may follow,
    // each ending in a newline.
    const std::string usage = "usage: quindarvel \\[--help \\| --version\\]\n(.*\n)*";
    struct Row {
        const char* argument;
        int status;
        std::string out;  // a regular expression for the whole of standard output
    } rows[] = {
        {"--help", 0, usage},
        {"-h", 0, usage},
        {"--version", 0, "quindarvel [0-9]+\\.[0-9]+\\.[0-9]+\n"},
        {"--bogus", 2, ""},  // the usage goes to standard error
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.argument);
        // The check's runner runs any program copied beside the configuration.
        const CheckOutcome answered =
            RunCheckProgram(Suite().quindarvel, dir.path(), {row.argument}, {});
        EXPECT_EQ(answered.status, row.status);
        EXPECT_TRUE(std::regex_match(answered.out, std::regex(row.out))) << answered.out;
    }
    const CopyRun refused = RunCopy(Suite().quindarvel, config, {}, {}, {"--bogus"});
    EXPECT_EQ(refused.status, 2);
    // rfind at position 0 returns 0 only when standard error begins with the usage line.
    EXPECT_EQ(refused.err.rfind("usage: quindarvel [--help | --version]\n", 0), 0u) << refused.err;
    const Snapshot after = fixture.Dump();
    EXPECT_EQ(after.rects, before.rects);
    ExpectStackAndFocusKept(before, after);

    // The zooming run comes last, after the desktop has been shown unchanged by every argument.
    if (!zoomed) return;
    const Outcome run = RunBuild(config);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<Rect> expected = {Zoomed(before.rects[0], 50)};
    EXPECT_EQ(fixture.Await(expected).rects, expected);
}

}  // namespace e2e
