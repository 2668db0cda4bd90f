#pragma once

#include <QList>
#include <QString>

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

// Tells assistive technology that `changed`'s text changed, so that the
// page's status is read out whatever has the focus: the message line
// changes while the focus stays on Next. `status` becomes the description
// of the `focusable` controls (the buttons, and the window, which holds the
// focus while a transfer runs), whose change a screen reader reads for the
// focused one; Qt 6.4 has no announcement of its own. A description that
// stays the same is not sent again.
void AnnounceTextChange(QWidget* changed, const QString& status, const QList<QWidget*>& focusable);

// A button's caption as a screen reader should say it: without the
// mnemonic's mark ("&", or "(&N)" after a CJK caption) and without the arrow
// that shows the direction ("Next >" is "Next", "< التالي" is "التالي").
QString SpokenButtonName(const QString& caption);

// Installs the window's accessibility factory (once per process).
void InstallWindowAccessibility();

}  // namespace quilvern
