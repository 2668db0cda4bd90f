#pragma once

// The program a process test runs: the one just built, or, when
// QUILVERN_TEST_BINARY (the wizard) or QUILVERN_TEST_PADCHECK_BINARY (the
// check tool) names another build, that one: an older build, to see the
// faults the tests catch.
#include <cstdlib>
#include <string>

// variable: the environment variable that may name another build;
// ownBuild: this build's program.
inline std::string TestedProgram(const char* variable, const std::string& ownBuild)
{
    const char* other = std::getenv(variable);
    return other && *other ? other : ownBuild;
}

#ifdef QUILVERN_BINARY
inline std::string TestedBinary()
{
    return TestedProgram("QUILVERN_TEST_BINARY", QUILVERN_BINARY);
}
#endif
