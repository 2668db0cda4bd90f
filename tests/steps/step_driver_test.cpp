#include "scratch_folder.h"
#include "exit_code_printer.h"
#include "step_printer.h"
#include "steps/process_end.h"
#include "steps/step_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <map>
#include <vector>

using namespace quilvern;

namespace {

// Steps scripted by the test: each sets the next step and says whether to go on.
class ScriptedSteps : public WizardSteps {
public:
    std::map<Step, std::function<bool()>> script;
    // Filled before the script is looked up, so a step without a callback would show up here too.
    std::vector<Step> ran;
    int closed = 0;

    bool RunStep(Step step) override
    {
        ran.push_back(step);
        auto it = script.find(step);
        if (it == script.end()) return true;  // steps past the finish page do nothing
        return it->second();
    }
    void CloseWindow() override { ++closed; }
};

class StepDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetEndProcessHandler([this](ExitCode code) { ended.push_back(code); });
        setenv("TMPDIR", temp.Path().c_str(), 1);  // where a step that needs one gets its run folder
    }
    void TearDown() override
    {
        SetEndProcessHandler({});
        unsetenv("TMPDIR");
    }
    // Each scripted step sets the next step and says whether to go on.
    std::function<bool()> GoTo(Step next, bool goOn)
    {
        return [this, next, goOn] {
            record.NextStep = next;
            return goOn;
        };
    }

    RunRecord record;
    std::vector<ExitCode> ended;
    ScratchFolder temp{"quilvern-driver"};
};

// Nothing is written before the connection check: the run folder is made
// (when Start could not) only before the connection check runs.
TEST_F(StepDriver, StepsFromTheConnectionCheckOnHaveATemporaryFolder)
{
    ScriptedSteps steps;
    std::vector<std::string> folders;
    auto seeFolder = [this, &folders](Step next, bool goOn) {
        return [this, &folders, next, goOn] {
            folders.push_back(record.RunFolder);
            record.NextStep = next;
            return goOn;
        };
    };
    steps.script = {{Step::SettingsIntake, seeFolder(Step::Welcome, true)},
                    {Step::Welcome, seeFolder(Step::VerifyConnection, true)},
                    {Step::VerifyConnection, seeFolder(Step::RetrievePad, false)}};
    AdvanceWizard(steps, record);
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0], "");
    EXPECT_EQ(folders[1], "");
    EXPECT_EQ(folders[2].rfind(temp.Path() + "/quilvern-" + std::to_string(geteuid()) + "/run-", 0), 0u) << folders[2];
    EXPECT_TRUE(ended.empty());
}

// The first call runs two steps and stops on Welcome's false, with NextStep already at
// VerifyConnection. The second call starts there and adds two more to the same list.
TEST_F(StepDriver, RunsUntilAStepWaitsThenGoesOnFromThere)
{
    ScriptedSteps steps;
    steps.script = {{Step::SettingsIntake, GoTo(Step::Welcome, true)},
                    {Step::Welcome, GoTo(Step::VerifyConnection, false)},
                    {Step::VerifyConnection, GoTo(Step::RetrievePad, true)},
                    {Step::RetrievePad, GoTo(Step::CompareVersions, false)}};
    AdvanceWizard(steps, record);
    EXPECT_EQ(steps.ran, (std::vector<Step>{Step::SettingsIntake, Step::Welcome}));
    EXPECT_EQ(record.NextStep, Step::VerifyConnection);
    AdvanceWizard(steps, record);
    EXPECT_EQ(steps.ran,
              (std::vector<Step>{Step::SettingsIntake, Step::Welcome, Step::VerifyConnection, Step::RetrievePad}));
    EXPECT_EQ(steps.closed, 0);
    EXPECT_TRUE(ended.empty());
}

TEST_F(StepDriver, ReachingFinishedLeavesTheWindowOpenAndTheNextClickCloses)
{
    ScriptedSteps steps;
    steps.script = {{Step::FinishPage, GoTo(Step::FinishPageShown, true)}};
    record.NextStep = Step::FinishPage;
    AdvanceWizard(steps, record);
    EXPECT_EQ(steps.ran, (std::vector<Step>{Step::FinishPage}));
    EXPECT_EQ(steps.closed, 0);
    EXPECT_EQ(record.NextStep, Step::Closing);
    AdvanceWizard(steps, record);  // the Finish click
    EXPECT_EQ(steps.ran, (std::vector<Step>{Step::FinishPage}));
    EXPECT_EQ(steps.closed, 1);
}

TEST_F(StepDriver, AnExitCodeSetByAStepEndsTheProcessOnceTheLoopStops)
{
    ScriptedSteps steps;
    steps.script = {{Step::RetrievePad,
                     [this] {
                         record.ExitCode = ExitCode::PadNotAvailable;
                         record.NextStep = Step::FinishPage;
                         return true;
                     }},
                    {Step::FinishPage, GoTo(Step::FinishPageShown, true)}};
    record.NextStep = Step::RetrievePad;
    AdvanceWizard(steps, record);
    EXPECT_EQ(steps.ran, (std::vector<Step>{Step::RetrievePad, Step::FinishPage}));
    EXPECT_EQ(ended, (std::vector<ExitCode>{ExitCode::PadNotAvailable}));
    EXPECT_EQ(steps.closed, 0);
    EXPECT_EQ(record.NextStep, Step::FinishPageShown);  // ended before the finish mark
}

// Every code but Done ends the run, whatever its sign: one left in the record
// by a step that went on still ends the process, and Done leaves the window
// open on the finish page.
TEST_F(StepDriver, EveryCodeThatEndsARunEndsTheProcess)
{
    for (const auto& [code, meaning, helpLines] : ExitCodeMeanings) {
        SCOPED_TRACE(meaning);
        ended.clear();
        SetEndProcessHandler([this](ExitCode ending) { ended.push_back(ending); });
        ScriptedSteps steps;
        steps.script = {{Step::CompareVersions,
                         [this, code = code] {
                             record.ExitCode = code;
                             record.NextStep = Step::FinishPage;
                             return true;
                         }},
                        {Step::FinishPage, GoTo(Step::FinishPageShown, false)}};
        record = RunRecord{};
        record.NextStep = Step::CompareVersions;
        AdvanceWizard(steps, record);
        EXPECT_EQ(ended, EndsRun(code) ? std::vector<ExitCode>{code} : std::vector<ExitCode>{});
        EXPECT_EQ(record.NextStep, EndsRun(code) ? Step::FinishPageShown : Step::Closing);
        EXPECT_EQ(steps.closed, 0);
    }
    EXPECT_FALSE(EndsRun(ExitCode::Done));
    EXPECT_TRUE(EndsRun(ExitCode::NoTempFolder));
}

TEST_F(StepDriver, AStepThatEndsTheProcessStopsTheLoop)
{
    ScriptedSteps steps;
    steps.script = {{Step::SettingsIntake, [] {
                         EndProcessNow(ExitCode::Done);
                         return false;
                     }}};
    AdvanceWizard(steps, record);
    EXPECT_EQ(ended, (std::vector<ExitCode>{ExitCode::Done}));
    EXPECT_EQ(steps.ran, (std::vector<Step>{Step::SettingsIntake}));
}

}  // namespace
