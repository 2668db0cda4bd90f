/*
 * Runs AdvanceWizard over scripted steps and checks which steps ran, where the wizard stands and
 * whether the window closed or the process ended. The driver and the steps share the global
 * WizardStep: a step writes the next number there, and its return value says whether the loop goes
 * on. ExitCode is shared the same way, so both are reset before each test. A handler records the
 * exit codes, so that the test process itself survives.
 */
#include "process_end.h"
#include "run_record.h"
#include "step_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace {

// Steps scripted by the test: each sets the next step and says whether to go on.
class ScriptedSteps : public WizardSteps {
public:
    // The step number leads to what that step does when it runs.
    std::map<int, std::function<bool()>> script;
    std::vector<int> ran;
    int closed = 0;

    bool RunStep(int step) override
    {
        // Recorded before the lookup, so that a step without a script shows up too.
        ran.push_back(step);
        auto it = script.find(step);
        if (it == script.end()) return true;  // steps above 8 do nothing
        return it->second();
    }
    void CloseWindow() override { ++closed; }
};

class StepDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests that do not set WizardStep rely on this reset to start at step 0.
        ResetRunRecord();
        SetEndProcessHandler([this](int code) { ended.push_back(code); });
    }
    // The handler holds a pointer to this fixture, so it must be gone before the fixture is.
    void TearDown() override { SetEndProcessHandler({}); }
    std::vector<int> ended;
};

// Both values are captured by copy because the function outlives this call.
auto GoTo(int next, bool goOn)
{
    return [next, goOn] {
        WizardStep = next;
        return goOn;
    };
}

// Step 1 sets 2 and returns false, so the first call stops with 2 still to run. The second call
// starts there and stops after step 3.
TEST_F(StepDriver, RunsUntilAStepWaitsThenGoesOnFromThere)
{
    ScriptedSteps steps;
    steps.script = {{0, GoTo(1, true)}, {1, GoTo(2, false)}, {2, GoTo(3, true)}, {3, GoTo(4, false)}};
    AdvanceWizard(steps);
    EXPECT_EQ(steps.ran, (std::vector<int>{0, 1}));
    EXPECT_EQ(WizardStep, 2);
    AdvanceWizard(steps);
    EXPECT_EQ(steps.ran, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(steps.closed, 0);
    EXPECT_TRUE(ended.empty());
}

// Number 10 is never run as a step: the loop stops there and moves on to 11. A call that finds 11
// closes the window and runs no step.
TEST_F(StepDriver, ReachingTenLeavesTheWindowOpenAndTheNextClickCloses)
{
    ScriptedSteps steps;
    steps.script = {{8, GoTo(10, true)}};
    WizardStep = 8;
    AdvanceWizard(steps);
    EXPECT_EQ(steps.ran, (std::vector<int>{8}));
    EXPECT_EQ(steps.closed, 0);
    EXPECT_EQ(WizardStep, 11);
    AdvanceWizard(steps);  // the Finish click
    EXPECT_EQ(steps.ran, (std::vector<int>{8}));
    EXPECT_EQ(steps.closed, 1);
}

// A negative ExitCode does not cut the loop short: step 8 still runs after step 3 has set -3. The
// process is ended only then, and once.
TEST_F(StepDriver, NegativeExitCodeEndsTheProcessOnceTheLoopStops)
{
    ScriptedSteps steps;
    steps.script = {{3, [] {
                         ExitCode = -3;
                         WizardStep = 8;
                         return true;
                     }},
                    {8, GoTo(10, true)}};
    WizardStep = 3;
    AdvanceWizard(steps);
    EXPECT_EQ(steps.ran, (std::vector<int>{3, 8}));
    EXPECT_EQ(ended, (std::vector<int>{-3}));
    EXPECT_EQ(steps.closed, 0);
    EXPECT_EQ(WizardStep, 10);  // ended before the finish mark
}

// The handler returns here, so the step goes on to its return false, which stops the loop. The
// code is 0 from the reset, and one entry shows that the driver did not end the process again.
TEST_F(StepDriver, AStepThatEndsTheProcessStopsTheLoop)
{
    ScriptedSteps steps;
    steps.script = {{0, [] {
                         EndProcessNow();
                         return false;
                     }}};
    AdvanceWizard(steps);
    EXPECT_EQ(ended, (std::vector<int>{0}));
    EXPECT_EQ(steps.ran, (std::vector<int>{0}));
}

}  // namespace
