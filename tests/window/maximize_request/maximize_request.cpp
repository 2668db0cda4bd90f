// A Qt plugin for the desktop check (tools/desktop_window_check.sh): loaded
// into the real wizard through QT_QPA_GENERIC_PLUGINS, it asks for the
// shown window to be maximized, as a title bar's maximize button does, has
// it drawn again, and then says on stderr what size and state it has.
#include <QGenericPlugin>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>

class MaximizeRequest : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "maximize_request.json")
public:
    QObject* create(const QString&, const QString&) override
    {
        auto each = [](auto act) {
            for (QWindow* window : QGuiApplication::topLevelWindows())
                if (window->isVisible()) act(window);
        };
        QTimer::singleShot(1500,
                           [each] { each([](QWindow* window) { window->setWindowStates(Qt::WindowMaximized); }); });
        QTimer::singleShot(2500, [each] { each([](QWindow* window) { window->requestUpdate(); }); });
        QTimer::singleShot(3500, [each] {
            each([](QWindow* window) {
                std::fprintf(stderr, "maximize-request: %dx%d state %d\n", window->width(), window->height(),
                             static_cast<int>(window->windowStates()));
            });
        });
        return new QObject;
    }
};

#include "maximize_request.moc"
