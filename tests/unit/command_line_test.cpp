// quindarvel's own command line on POSIX: which arguments start the run, which are
// answered with a text alone, and which are a usage error.
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "version.h"

namespace quindarvel {
namespace {

TEST(CommandLine, Answers) {
    const std::string usage_start = "usage: quindarvel [--help | --version]\n";
    const std::string version = std::string("quindarvel ") + QV_VERSION_STRING + "\n";
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        bool run;
        int status;
        bool to_stderr;
        std::string start;  // the text's beginning
    } rows[] = {
        {"none: the run", {}, true, 0, false, ""},
        {"--help", {"--help"}, false, 0, false, usage_start},
        {"-h", {"-h"}, false, 0, false, usage_start},
        {"--version", {"--version"}, false, 0, false, version},
        {"an unknown option", {"--bogus"}, false, 2, true, usage_start},
        {"a file name, which the run never reads", {"other.cfg"}, false, 2, true, usage_start},
        {"an empty argument", {""}, false, 2, true, usage_start},
        {"the check's option", {"--json"}, false, 2, true, usage_start},
        {"--help with more after it", {"--help", "--version"}, false, 2, true, usage_start},
        {"--version with more after it", {"--version", "x"}, false, 2, true, usage_start},
        {"a case that differs", {"--VERSION"}, false, 2, true, usage_start},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CommandLineAnswer answer = AnswerCommandLine(row.arguments);
        EXPECT_EQ(answer.run, row.run);
        if (row.run) continue;
        EXPECT_EQ(answer.status, row.status);
        EXPECT_EQ(answer.to_stderr, row.to_stderr);
        EXPECT_EQ(answer.text.rfind(row.start, 0), 0u) << answer.text;
    }
}

// The version printed is the project's, three numbers, on a line of its own.
TEST(CommandLine, VersionIsTheProjects) {
    const CommandLineAnswer answer = AnswerCommandLine({"--version"});
    EXPECT_TRUE(std::regex_match(answer.text, std::regex("quindarvel [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << answer.text;
    EXPECT_EQ(answer.text.find(QV_VERSION_STRING), 11u);
}

}  // namespace
}  // namespace quindarvel
