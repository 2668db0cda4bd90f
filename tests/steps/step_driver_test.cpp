#include "scratch_folder.h"
#include "steps/process_end.h"
#include "steps/run_record.h"
#include "steps/step_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <map>
#include <vector>

namespace {

// Steps scripted by the test: each sets the next step and says whether to go on.
class ScriptedSteps : public WizardSteps {
public:
    std::map<int, std::function<bool()>> script;
    std::vector<int> ran;
    int closed = 0;

    bool RunStep(int step) override
    {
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
        ResetRunRecord();
        SetEndProcessHandler([this](int code) { ended.push_back(code); });
        setenv("TMPDIR", temp.Path().c_str(), 1);  // where a step that needs one gets its run folder
    }
    void TearDown() override
    {
        SetEndProcessHandler({});
        unsetenv("TMPDIR");
    }
    std::vector<int> ended;
    ScratchFolder temp{"quilvern-driver"};
};

auto GoTo(int next, bool goOn)
{
    return [next, goOn] {
        WizardStep = next;
        return goOn;
    };
}

// Nothing is written before the connection check: the run folder is made
// (when FormCreate could not) only before step 2 runs.
TEST_F(StepDriver, StepsFromTheConnectionCheckOnHaveATemporaryFolder)
{
    ScriptedSteps steps;
    std::vector<std::string> folders;
    auto record = [&folders](int next, bool goOn) {
        return [&folders, next, goOn] {
            folders.push_back(Ini.TempFolder);
            WizardStep = next;
            return goOn;
        };
    };
    steps.script = {{0, record(1, true)}, {1, record(2, true)}, {2, record(3, false)}};
    AdvanceWizard(steps);
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0], "");
    EXPECT_EQ(folders[1], "");
    EXPECT_EQ(folders[2].rfind(temp.Path() + "/quilvern-" + std::to_string(geteuid()) + "/run-", 0), 0u) << folders[2];
    EXPECT_TRUE(ended.empty());
}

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

TEST_F(StepDriver, NegativeExitCodeEndsTheProcessOnceTheLoopStops)
{
    ScriptedSteps steps;
    steps.script = {{3,
                     [] {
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
