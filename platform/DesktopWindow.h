#pragma once

#include "platform/LockedLayout.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>

// Base of the program's windows. Sizes and positions of a design count in the
// content area below the menu bar and the toolbar.
class DesktopWindow : public QMainWindow
{
    Q_OBJECT

public:
    DesktopWindow();
    ~DesktopWindow() override;

    // Applies the design, creates the controls, then raises the opening event.
    void construct();

    void Show();
    // Lets events run until the shown window is on screen and drawn, for at
    // most `milliseconds`. Returns whether it is on screen.
    bool waitUntilExposed(int milliseconds);
    // Shows the window above the program's other windows, which take no input
    // until it closes; returns at once.
    void ShowBlocking();
    // Shows the window modally and returns once it has closed.
    void ShowModal();
    void Close();

    // Content area.
    QWidget *content() const { return m_content; }
    int Width() const;
    int Height() const;
    void setContentSize(int width, int height);
    void setWidth(int width);
    void setContentMinimumSize(int width, int height);
    void setContentMaximumSize(int width, int height);
    QSize contentMinimumSize() const;
    QSize contentMaximumSize() const;

    // The control registered under `name`, or nullptr.
    template<class T>
    T *control(const QString &name) const
    {
        return qobject_cast<T *>(m_controls.value(name).data());
    }

    bool isClosed() const { return m_closed; }

signals:
    void closed();

protected:
    virtual void Layout() = 0;
    virtual void CreateControls() = 0;
    virtual void Event_Opening() {}
    virtual void Event_Closing() {}
    virtual void Event_Resizing() {}

    void addControl(const QString &name, QWidget *control);
    // The layout that keeps locked distances inside the content area.
    LockedLayout *locks();
    void setDesignSize(int width, int height);
    // Return presses this button while it is shown and enabled.
    void setDefaultButton(QPushButton *button) { m_defaultButton = button; }

    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int chromeHeight() const;
    QSize chromeSize() const;

    QWidget *m_content;
    LockedLayout *m_locks = nullptr;
    QSize m_designSize;
    QHash<QString, QPointer<QWidget>> m_controls;
    QPointer<QPushButton> m_defaultButton;
    bool m_closed = false;
    bool m_constructed = false;
};
