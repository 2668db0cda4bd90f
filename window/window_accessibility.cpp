#include "window/window_accessibility.h"

#include "text/translation.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QLabel>
#include <QPointer>

namespace quilvern {

namespace {

const char* const EntryProperty = "quilvernStepEntry";

class StepMarkAccessible : public QAccessibleWidget {
public:
    StepMarkAccessible(QLabel* mark, QLabel* entry) : QAccessibleWidget(mark, QAccessible::Graphic), entry_(entry) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
        const QString step = entry_ ? entry_->text() : QString();
        // Translators: what a screen reader says of a step's mark; %1 is the
        // step.
        const char* said = Done() ? Translate("%1: done") : Translate("%1: not done");
        return QString::fromUtf8(said).arg(step);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Done();
        // The first mark is hidden until its step is done; it still reports.
        state.invisible = false;
        return state;
    }

private:
    bool Done() const
    {
        const auto* mark = static_cast<const QLabel*>(widget());
        return !mark->isHidden() && !mark->pixmap().isNull();
    }

    QPointer<QLabel> entry_;
};

QAccessibleInterface* WindowFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType()) return nullptr;
    if (className == QLatin1String("QLabel")) {
        auto* mark = static_cast<QLabel*>(object);
        auto* entry = qobject_cast<QLabel*>(mark->property(EntryProperty).value<QObject*>());
        if (entry) return new StepMarkAccessible(mark, entry);
    }
    if (className == QLatin1String("QFrame")) {
        auto* frame = static_cast<QFrame*>(object);
        if (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine)
            return new QAccessibleWidget(frame, QAccessible::Separator);
    }
    return nullptr;
}

}  // namespace

void DescribeStepMark(QLabel* mark, QLabel* entry)
{
    mark->setProperty(EntryProperty, QVariant::fromValue<QObject*>(entry));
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
