#include "window/window_accessibility.h"

#include "text/translation.h"
#include "window/vector_picture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>

namespace quilvern {

namespace {

const char* const EntryProperty = "quilvernStepEntry";

class StepMarkAccessible : public QAccessibleWidget {
public:
    StepMarkAccessible(VectorPicture* mark, QLabel* entry)
        : QAccessibleWidget(mark, QAccessible::Graphic), entry_(entry)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
        const QString step = entry_ ? entry_->text() : QString();
        const VectorPicture::Kind picture = Mark()->PictureKind();
        // Translators: what a screen reader says of a step's mark; %1 is the
        // step (done, failed, or not done yet).
        const char* said = picture == VectorPicture::Kind::Tick    ? Translate("%1: done")
                           : picture == VectorPicture::Kind::Cross ? Translate("%1: failed")
                                                                   : Translate("%1: not done");
        return QString::fromUtf8(said).arg(step);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Mark()->PictureKind() == VectorPicture::Kind::Tick;
        return state;
    }

private:
    const VectorPicture* Mark() const { return static_cast<const VectorPicture*>(widget()); }
    QPointer<QLabel> entry_;
};

// The window: a dialog, named by its title.
class WizardWindowAccessible : public QAccessibleWidget {
public:
    explicit WizardWindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Dialog) {}
};

// A shown sibling painted over (nearly) all of `widget` hides it (raised
// later: later in its parent's children).
bool IsCovered(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (!parent) return false;
    const QObjectList& siblings = parent->children();
    for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(widget)) + 1; i < siblings.size(); ++i) {
        const auto* sibling = qobject_cast<const QWidget*>(siblings[i]);
        if (!sibling || sibling->isHidden() || sibling->isWindow()) continue;
        const bool opaque = sibling->testAttribute(Qt::WA_OpaquePaintEvent);
        // All but an edge: a value row reaches a pixel past the page text.
        const QRect covered = sibling->geometry().intersected(widget->geometry());
        const auto area = [](const QRect& rect) { return static_cast<long long>(rect.width()) * rect.height(); };
        if (opaque && area(covered) * 20 >= area(widget->geometry()) * 19) return true;
    }
    return false;
}

// A label: what QLabel's own interface says, and not showing while covered.
class CoverableLabelAccessible : public QAccessibleWidget {
public:
    explicit CoverableLabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) return Plain()->text();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (IsCovered(widget())) state.invisible = true;
        return state;
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        // A caption labels its value.
        auto found = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && Plain()->buddy())
            found.append({QAccessible::queryAccessibleInterface(Plain()->buddy()), QAccessible::Labelled});
        return found;
    }

private:
    const QLabel* Plain() const { return static_cast<const QLabel*>(widget()); }
};

QAccessibleInterface* WindowFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType()) return nullptr;
    if (className == QLatin1String("quilvern::VectorPicture")) {
        auto* mark = static_cast<VectorPicture*>(object);
        if (auto* entry = qobject_cast<QLabel*>(mark->property(EntryProperty).value<QObject*>()))
            return new StepMarkAccessible(mark, entry);
        return new QAccessibleWidget(mark, QAccessible::Graphic);
    }
    if (className == QLatin1String("quilvern::WizardWindow"))
        return new WizardWindowAccessible(static_cast<QWidget*>(object));
    if (className == QLatin1String("QLabel") && object->parent())
        return new CoverableLabelAccessible(static_cast<QLabel*>(object));
    if (className == QLatin1String("QFrame")) {
        auto* frame = static_cast<QFrame*>(object);
        if (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine)
            return new QAccessibleWidget(frame, QAccessible::Separator);
    }
    return nullptr;
}

}  // namespace

void DescribeStepMark(VectorPicture* mark, QLabel* entry)
{
    mark->setProperty(EntryProperty, QVariant::fromValue<QObject*>(entry));
}

void AnnounceTextChange(QWidget* changed, const QString& status, const QList<QWidget*>& focusable)
{
    // The control's new name, for readers that follow changes anywhere; and
    // the description of the buttons, one of which has the focus: a screen
    // reader reads out a change of the focused control's description.
    if (changed && QAccessible::isActive()) {
        QAccessibleEvent named(changed, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
    }
    for (QWidget* control : focusable)
        if (control->accessibleDescription() != status) control->setAccessibleDescription(status);
}

QString SpokenButtonName(const QString& caption)
{
    QString name = caption;
    // "次へ(&N)": the letter in brackets is the mnemonic alone.
    static const QRegularExpression bracketed(QStringLiteral("\\s*[(（]&[^&][)）]"));
    name.remove(bracketed);
    // "&&" is a shown "&", a single "&" marks the mnemonic.
    QString spoken;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == QLatin1Char('&')) {
            if (i + 1 < name.size() && name[i + 1] == QLatin1Char('&')) spoken += name[++i];
            continue;
        }
        spoken += name[i];
    }
    // The arrows at either end, in either script's direction.
    static const QString arrows = QStringLiteral("<>\u2039\u203A\u00AB\u00BB\u2190\u2192");
    spoken = spoken.trimmed();
    while (!spoken.isEmpty() && arrows.contains(spoken.back())) spoken = spoken.chopped(1).trimmed();
    while (!spoken.isEmpty() && arrows.contains(spoken.front())) spoken = spoken.mid(1).trimmed();
    return spoken.isEmpty() ? caption : spoken;
}

void InstallWindowAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(WindowFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace quilvern
