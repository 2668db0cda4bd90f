#pragma once
// The program a process test runs: this build's, or another build named in
// the environment (an older one, to see a fault the tests catch).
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
// QUILVERN_TEST_BINARY names another build of the wizard.
inline std::string TestedBinary()
{
    return TestedProgram("QUILVERN_TEST_BINARY", QUILVERN_BINARY);
}
#endif
