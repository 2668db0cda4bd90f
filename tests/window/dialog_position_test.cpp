#include "window/dialog_position.h"

#include <gtest/gtest.h>

using namespace quilvern;

namespace {

TEST(CentredDialogPosition, HalvesEachSizeBeforeSubtracting)
{
    struct Case {
        int workWidth, workHeight, dialogWidth, dialogHeight;
        DialogPosition expected;
    };
    // clang-format off
    const Case cases[] = {
        {1920, 1040, 400, 300, {760, 370}},
        // Even work area, odd dialog: (1000 - 401) / 2 would give 299.
        {1000, 1000, 401, 301, {300, 350}},
        {1025, 769, 400, 300, {312, 234}},
        // A dialog larger than the work area starts off screen.
        {800, 600, 1001, 700, {-100, -50}},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(CentredDialogPosition(c.workWidth, c.workHeight, c.dialogWidth, c.dialogHeight), c.expected)
            << c.workWidth << "x" << c.workHeight << " " << c.dialogWidth << "x" << c.dialogHeight;
}

}  // namespace
