#pragma once

#include <QToolBar>

class QAction;

// The main window's toolbar: "Process", "Start over" and a third, idle item.
// A pressed item reaches its window by name through pressed().
class Toolbar1 : public QToolBar
{
    Q_OBJECT

public:
    explicit Toolbar1(QWidget *parent = nullptr);

    QAction *tbProcess = nullptr;
    QAction *tbStartOver = nullptr;
    QAction *ToolItem2 = nullptr;

signals:
    void pressed(QAction *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addButton(const QString &name, const QString &caption, const struct Picture *icon);
};
