// The reference for the wizard's start-up: an empty window of the wizard's
// size, shown by a Qt Widgets program doing nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(496, 360);
    window.show();
    return application.exec();
}
