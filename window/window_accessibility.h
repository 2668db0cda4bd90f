#pragma once

#include <QList>

class QLabel;
class QWidget;

namespace quilvern {

class VectorPicture;

// What assistive technology reads of the wizard window: the window is a
// dialog named by its title; each step mark says whether its step is done,
// failed or not done; separators are separators; a label that a shown
// control covers (the page text over the information rows) is not
// showing. The progress bar needs no such rule: the window hides the hint
// beneath it.

// Makes `mark` report the step of `entry` (its list caption).
void DescribeStepMark(VectorPicture* mark, QLabel* entry);

// Tells assistive technology that `label`'s text changed, so that it is read
// out whatever has the focus: the message line changes while the focus
// stays on Next. The text becomes the description of the `focusable`
// controls (the buttons), whose change a screen reader reads for the
// focused one; Qt 6.4 has no announcement of its own.
void AnnounceTextChange(QLabel* label, const QList<QWidget*>& focusable);

// Installs the window's accessibility factory (once per process).
void InstallWindowAccessibility();

}  // namespace quilvern
