#pragma once
// What assistive technology reads of a widget that shows text with links
// (link_label_accessible.h): its text whole, and each link by number.
#include <QRect>

#include <string>
#include <vector>

namespace quilvern {

class AccessibleLinks {
public:
    // The text as a reader hears it, whole.
    virtual std::string PlainText() const = 0;
    virtual int LinkCount() const = 0;
    // Link number n's text, for display.
    virtual std::string LinkDisplayText(int linkNumber) const = 0;
    // Where its pieces are drawn, in the widget's coordinates.
    virtual std::vector<QRect> LinkRects(int linkNumber) const = 0;
    // The link with the keyboard focus, or -1.
    virtual int FocusedLink() const = 0;
    virtual void ActivateLink(int linkNumber) = 0;

protected:
    AccessibleLinks() = default;
    AccessibleLinks(const AccessibleLinks&) = default;
    AccessibleLinks& operator=(const AccessibleLinks&) = default;
    ~AccessibleLinks() = default;
};

}  // namespace quilvern
