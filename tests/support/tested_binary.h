#pragma once
// The program a process test runs: the one just built, or, when
// QUILVERN_TEST_BINARY (the wizard) or QUILVERN_TEST_PADCHECK_BINARY (the
// check tool) names another build, that one: an older build, to see the
// faults the tests catch.
#include <cstdlib>
#include <string>

inline std::string TestedProgram(const char* variable, const char* built)
{
    const char* other = std::getenv(variable);
    return other && *other ? other : built;
}
