/*
 * Decides what a key or a change of focus means from the values passed in alone; the label itself
 * then moves the focus, scrolls or opens the link.
 */
#include "window/link_label_keyboard.h"

#include <algorithm>

namespace quilvern {

int NeighbourLink(const std::vector<int>& reachable, int focused, bool next)
{
    const auto at = std::find(reachable.begin(), reachable.end(), focused);
    // Also the case for -1, when no link is focused yet.
    if (at == reachable.end()) return -1;
    if (next && at + 1 != reachable.end()) return *(at + 1);
    if (!next && at != reachable.begin()) return *(at - 1);
    return -1;
}

int LinkFocusedOnEntry(const std::vector<int>& reachable, int focused, Qt::FocusReason reason)
{
    if (reachable.empty()) return -1;
    if (reason == Qt::BacktabFocusReason) return reachable.back();
    if (reason == Qt::TabFocusReason || focused < 0) return reachable.front();
    // Other reasons, such as the window becoming active again, keep the link focused before.
    return -1;
}

int ScrolledLines(const QKeyEvent& event, int page)
{
    if (event.modifiers() != Qt::NoModifier) return 0;
    const int key = event.key();
    return key == Qt::Key_Down       ? 1
           : key == Qt::Key_Up       ? -1
           : key == Qt::Key_PageDown ? page
           : key == Qt::Key_PageUp   ? -page
                                     : 0;
}

bool OpensLink(const QKeyEvent& event)
{
    const int key = event.key();
    return event.modifiers() == Qt::NoModifier &&
           (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space);
}

}  // namespace quilvern
