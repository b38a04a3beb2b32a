// The reference for the start-up figure: a Qt Widgets program that shows one
// empty window and nothing else. It reports the moment the window is first
// exposed (and painted), the same way the start-up program does, then ends.
#include "ShownReporter.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(640, 480);
    window.setWindowTitle(QStringLiteral("bare"));
    ShownReporter reporter(&window);
    window.show();
    return QApplication::exec();
}
