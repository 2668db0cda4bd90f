/*
 * Presents a widget that implements AccessibleLinks as a static text whose children are its links.
 * Qt asks the installed factory for the widget's interface, which creates a link's interface the
 * first time that child is asked for and remembers its id. Both kinds read text, places and focus
 * from the widget at each call, so they hold no copy that a new text would make stale. A link's
 * interface can outlast its link, so it checks that the link still exists before reading it.
 */
#include "window/link_label_accessible.h"

#include "window/accessible_links.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <map>

namespace quilvern {

namespace {

QString FromUtf8(const std::string& text)
{
    // The size is passed along, so a zero byte does not end the text early.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

class LinkAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // `links` is `label`'s own, valid while the label is.
    LinkAccessible(QWidget* label, AccessibleLinks& links, int number) : label_(label), links_(links), number_(number)
    {
    }

    // label_ is tested first: it turns null when the widget is destroyed, and links_ must not be
    // used after that. The number can also lie past the end once a shorter text is set.
    bool isValid() const override { return label_ && number_ < links_.LinkCount(); }
    // A link is no QObject, which is why its interface is registered by id instead of being found
    // through an object.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return label_ ? label_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(label_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid() || kind != QAccessible::Name) return {};
        return FromUtf8(links_.LinkDisplayText(number_));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid()) return {};
        // A wrapped link has several pieces; only the first is reported, moved to screen
        // coordinates. A link past the lines laid out has none and gives an empty rectangle.
        const std::vector<QRect> boxes = links_.LinkRects(number_);
        if (boxes.empty()) return {};
        return QRect(label_->mapToGlobal(boxes.front().topLeft()), boxes.front().size());
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.linked = true;
        state.focusable = true;
        state.focused = links_.FocusedLink() == number_;
        // A link without a piece in the layout still exists, but is told as invisible.
        state.invisible = !label_->isVisible() || links_.LinkRects(number_).empty();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt finds the press action only through this call; the cast picks the right one of the
        // two base classes.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Takes the same path as a click; a link that is gone does nothing.
        if (name == pressAction() && isValid()) links_.ActivateLink(number_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int Number() const { return number_; }

private:
    QPointer<QWidget> label_;
    AccessibleLinks& links_;
    int number_;
};

class LinkLabelAccessible : public QAccessibleWidget {
public:
    LinkLabelAccessible(QWidget* label, AccessibleLinks& links)
        : QAccessibleWidget(label, QAccessible::StaticText), links_(links)
    {
    }
    ~LinkLabelAccessible() override
    {
        // Registered interfaces belong to Qt's cache, which would otherwise keep them, with their
        // reference to the widget, after the label's interface is gone.
        for (const auto& [number, id] : children_) QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) return FromUtf8(links_.PlainText());
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return links_.LinkCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount()) return nullptr;
        auto found = children_.find(index);
        // Created once and reused, so a link number keeps its id while this interface lives.
        if (found == children_.end())
            found = children_
                        .emplace(index,
                                 QAccessible::registerAccessibleInterface(new LinkAccessible(widget(), links_, index)))
                        .first;
        return QAccessible::accessibleInterface(found->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only children already handed out can match, so none is created here.
        for (const auto& [number, id] : children_)
            if (QAccessible::accessibleInterface(id) == child) return number;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // LinkRects are in widget coordinates, so the screen point is mapped to them. Each piece
        // of a wrapped link counts, not just the first.
        const QPoint point = widget()->mapFromGlobal(QPoint(x, y));
        for (int link = 0; link < childCount(); ++link)
            for (const QRect& box : links_.LinkRects(link))
                if (box.contains(point)) return child(link);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const int focused = links_.FocusedLink();
        return focused >= 0 ? child(focused) : nullptr;
    }

private:
    AccessibleLinks& links_;
    // Mutable because child() is const yet fills it. Entries stay when a new text has fewer links;
    // the range check in child() keeps them from being handed out.
    mutable std::map<int, QAccessible::Id> children_;
};

// For the label's own class, the first Qt asks about.
QAccessibleInterface* LinkLabelFactory(const QString&, QObject* object)
{
    // Tests for the links themselves, not for the class name passed in. Null leaves the object to
    // Qt's other factories.
    auto* links = dynamic_cast<AccessibleLinks*>(object);
    if (links && object->isWidgetType()) return new LinkLabelAccessible(static_cast<QWidget*>(object), *links);
    return nullptr;
}

}  // namespace

void InstallLinkLabelAccessibility()
{
    // A static local is initialised once, so later labels skip the installation.
    static const bool installed = [] {
        QAccessible::installFactory(LinkLabelFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace quilvern
