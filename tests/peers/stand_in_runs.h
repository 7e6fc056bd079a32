// What the tests against a compositor's stand-in share about the programs they run: the
// build's quindarvel and quindarvel-check as the command line names them, a run of
// quindarvel timed, a run of the check, and the tests' main.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/support.h"

namespace peers {

// The programs under test, once the main has taken them.
inline e2e::Programs& Tested() {
    static e2e::Programs programs;
    return programs;
}

struct Timed {
    e2e::CopyRun run;
    std::chrono::milliseconds took;
};

// A run of quindarvel from a fresh folder holding `config`, with `env` set (or unset)
// for it, and how long it took.
inline Timed TimedRun(const std::string& config,
                      const std::vector<std::pair<std::string, std::optional<std::string>>>& env) {
    const auto start = std::chrono::steady_clock::now();
    e2e::CopyRun run = e2e::RunCopy(Tested().quindarvel, config, env);
    return {run, std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - start)};
}

// A run of the check from a fresh folder holding `config` (none when nullopt), with the
// environment variable `variable` naming the stand-in's socket.
inline e2e::CheckOutcome CheckWith(const char* variable, const std::string& socket,
                                   const std::optional<std::string>& config,
                                   const std::vector<std::string>& arguments) {
    e2e::Folder dir;
    if (config) dir.Write("quindarvel.cfg", *config);
    setenv(variable, socket.c_str(), 1);
    const e2e::CheckOutcome checked =
        e2e::RunCheckProgram(Tested().check, dir.path(), arguments, {});
    unsetenv(variable);
    return checked;
}

// The main of such a test, run as <test> <quindarvel> <quindarvel-check> [gtest flags]:
// the variables in `unset` are unset for every run that doesn't set them itself.
inline int StandInMain(int argc, char** argv, const std::vector<const char*>& unset) {
    testing::InitGoogleTest(&argc, argv);
    const std::optional<e2e::Programs> programs =
        e2e::TakePrograms(argc, argv, {"quindarvel", "quindarvel-check"});
    if (!programs) return 2;
    Tested() = *programs;
    for (const char* name : unset) unsetenv(name);
    return RUN_ALL_TESTS();
}

}  // namespace peers
