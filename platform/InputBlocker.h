#pragma once

#include <QObject>
#include <QString>

// While one exists, the program gets no input: mouse, keys, wheel, touch,
// drag and drop, shortcuts, context menus and the desktop's close requests
// are dropped, while painting and everything else goes on. A close request
// for the window registered under `closableWindowClass` still comes through,
// so the user can always end the program.
//
// An application event filter rather than ExcludeUserInputEvents: on X11 Qt
// counts the window manager's close request as user input and would hold it
// back too.
class InputBlocker : public QObject
{
    Q_OBJECT

public:
    explicit InputBlocker(const QString &closableWindowClass = {});
    ~InputBlocker() override;

    static bool isInputEvent(int type);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isClosable(QObject *watched) const;

    QString m_closableWindowClass;
};
