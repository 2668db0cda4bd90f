#include "window/dialog_position.h"

namespace quilvern {

DialogPosition CentredDialogPosition(int workAreaWidth, int workAreaHeight, int dialogWidth, int dialogHeight)
{
    // Each size is halved on its own before subtracting, so odd sizes round
    // the way the window placement always has.
    return DialogPosition{workAreaWidth / 2 - dialogWidth / 2, workAreaHeight / 2 - dialogHeight / 2};
}

}  // namespace quilvern
