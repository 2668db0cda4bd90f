#pragma once
// How the link label answers the keyboard: Tab goes from link to link before
// it leaves the label, Enter or Space opens the focused link, and the arrow
// and page keys scroll a label that scrolls. `reachable` are the links Tab
// reaches, in order.
#include <QKeyEvent>

#include <vector>

namespace quilvern {

// The link Tab (`next`) or Shift+Tab moves to from `focused`, or -1 where
// the focus leaves the label.
int NeighbourLink(const std::vector<int>& reachable, int focused, bool next);

// The link that takes the focus as the label gains it, or -1 to keep the
// focused one: the last one from Shift+Tab, the first one from Tab or where
// none has it yet.
int LinkFocusedOnEntry(const std::vector<int>& reachable, int focused, Qt::FocusReason reason);

// Lines a key scrolls by (0: none), with `page` lines showing.
int ScrolledLines(const QKeyEvent& event, int page);

bool OpensLink(const QKeyEvent& event);

}  // namespace quilvern
