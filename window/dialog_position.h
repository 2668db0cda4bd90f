#pragma once

namespace quilvern {

struct DialogPosition {
    int Left = 0;
    int Top = 0;
    bool operator==(const DialogPosition&) const = default;
};

// Where the folder dialog opens: centred on the work area's size, measured
// from the screen's origin (the work area's own offsets are not added).
DialogPosition CentredDialogPosition(int workAreaWidth, int workAreaHeight, int dialogWidth, int dialogHeight);

}  // namespace quilvern
