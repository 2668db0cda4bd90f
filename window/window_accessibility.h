#pragma once

class QLabel;

namespace quilvern {

// What assistive technology reads of the wizard window's pictures and lines:
// each step mark says whether its step is done, separators are separators.

// Makes `mark` report the step of `entry` (its list caption) as done or not.
// A mark is done when it is shown with a picture: the first one is hidden
// until then, the others are empty until then.
void DescribeStepMark(QLabel* mark, QLabel* entry);

// Installs the window's accessibility factory (once per process).
void InstallWindowAccessibility();

}  // namespace quilvern
