// The reference for the start-up figure: a Qt Widgets program that shows one
// empty window and nothing else. It reports the moment the window is first
// exposed (and painted), the same way the start-up program does, then ends.
// With "--text" the window shows one line of text, for information: the first
// text a program shows has Qt load the system's fonts.
#include "ShownReporter.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(640, 480);
    window.setWindowTitle(QStringLiteral("bare"));
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        (new QLabel(QStringLiteral("Drag video files onto this window..."), &window))->move(10, 10);
    ShownReporter reporter(&window);
    window.show();
    return QApplication::exec();
}
