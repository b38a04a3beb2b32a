/*
 * Holds the program's single menu definition and turns it into a Qt menu bar for each window.
 * Instance() builds the definition once, adding File, Edit, Window and Help in that order.
 * buildMenuBar() creates actions from it and routes every trigger through choose(). choose() sends
 * the quit item to the App, passes any item the application object has a handler for to that
 * handler, and lets the remaining editing items act on the focused text control through
 * editFocused().
 */
#include "windows/MenuBar1.h"

#include "app/App.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
// The editing items act on whatever text control has the focus.
void editFocused(const QString &itemName)
{
    // With no focused widget, nothing happens.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    // Maps item names to slot names that QLineEdit, QPlainTextEdit and QTextEdit each provide, so
    // one invokeMethod call serves all three.
    static const QHash<QString, const char *> editSlots = {
        {QStringLiteral("EditUndo"), "undo"},   {QStringLiteral("EditCut"), "cut"},
        {QStringLiteral("EditCopy"), "copy"},   {QStringLiteral("EditPaste"), "paste"},
        {QStringLiteral("EditSelectAll"), "selectAll"},
    };
    // Delete has no common slot. A line edit deletes its selection or the character after the
    // cursor, the text edits remove only the selection, and read-only controls are left alone.
    if (itemName == QLatin1String("EditClear")) {
        if (auto *line = qobject_cast<QLineEdit *>(focus); line && !line->isReadOnly())
            line->del();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus); plain && !plain->isReadOnly())
            plain->textCursor().removeSelectedText();
        else if (auto *rich = qobject_cast<QTextEdit *>(focus); rich && !rich->isReadOnly())
            rich->textCursor().removeSelectedText();
        return;
    }
    const char *slot = editSlots.value(itemName);
    // Names without a slot, and focused widgets that are not one of the three text controls, are
    // ignored.
    if (slot && (qobject_cast<QLineEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus)
                 || qobject_cast<QTextEdit *>(focus)))
        QMetaObject::invokeMethod(focus, slot);
}

void choose(const MenuBar1::Item &item)
{
    // The quit item never reaches a handler; it ends the program through the App when one exists.
    if (item.kind == MenuBar1::Item::Kind::Quit) {
        if (App *app = App::Instance())
            app->endProgram();
        return;
    }
    // A registered handler takes precedence, so an Edit item the application handles is not also
    // applied to the focused control.
    if (auto *app = DesktopApplication::ApplicationObject(); app && app->hasMenuHandler(item.name)) {
        app->invokeMenuHandler(item.name);
        return;
    }
    if (item.name.startsWith(QLatin1String("Edit")))
        editFocused(item.name);
}
} // namespace

const MenuBar1 &MenuBar1::Instance()
{
    // A function-local static, built on first use and shared by every window's menu bar.
    static const MenuBar1 bar;
    return bar;
}

MenuBar1::MenuBar1()
{
    // Menus appear in the bar in the order these calls append them.
    FileMenu();
    EditMenu();
    WindowMenu();
    HelpMenu();
}

void MenuBar1::FileMenu()
{
    m_menus.append({QStringLiteral("FileMenu"), QStringLiteral("&File"),
                    {{QStringLiteral("FileOpenFile"), App::ltOpenFile(), QStringLiteral("Ctrl+O")},
                     {QStringLiteral("FileOpenFolder"), App::ltOpenFolder(), QStringLiteral("Ctrl+F")},
                     {QStringLiteral("UntitledSeparator"), QStringLiteral("-"), QString()},
                     {QStringLiteral("FileQuit"), QStringLiteral("E&xit"), QString(), Item::Kind::Quit}}});
}

void MenuBar1::EditMenu()
{
    m_menus.append({QStringLiteral("EditMenu"), QStringLiteral("&Edit"),
                    {{QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QStringLiteral("Ctrl+Z")},
                     {QStringLiteral("EditSeparator1"), QStringLiteral("-"), QString()},
                     {QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QStringLiteral("Ctrl+X")},
                     {QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QStringLiteral("Ctrl+C")},
                     {QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QStringLiteral("Ctrl+V")},
                     {QStringLiteral("EditClear"), QStringLiteral("&Delete"), QString()},
                     {QStringLiteral("EditSeparator2"), QStringLiteral("-"), QString()},
                     {QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), QStringLiteral("Ctrl+A")},
                     {QStringLiteral("About"), App::ltAbout(), QString(), Item::Kind::Application}}});
}

void MenuBar1::WindowMenu()
{
    m_menus.append({QStringLiteral("WindowMenu"), QStringLiteral("Window"), {}});
}

void MenuBar1::HelpMenu()
{
    m_menus.append({QStringLiteral("HelpMenu"), QStringLiteral("&Help"),
                    {{QStringLiteral("HelpHelp"), App::ltHelp(), QString()}}});
}

QMenuBar *MenuBar1::buildMenuBar(QWidget *window) const
{
    // Parented to the window, which owns it; each call makes a new bar, so each window has its own
    // actions.
    auto *bar = new QMenuBar(window);
    for (const Menu &menu : m_menus) {
        QMenu *qmenu = bar->addMenu(menu.text);
        qmenu->setObjectName(menu.name);
        // Both the menu and its entry in the bar carry the menu's name, so either can be found by
        // name.
        qmenu->menuAction()->setObjectName(menu.name);
        for (const Item &item : menu.items) {
            QAction *action = nullptr;
            // A text of "-" makes a separator; separators get a name but no connection.
            if (item.text == QLatin1String("-")) {
                action = qmenu->addSeparator();
            } else {
                action = qmenu->addAction(item.text);
                if (!item.shortcut.isEmpty())
                    action->setShortcut(QKeySequence(item.shortcut));
                // QuitRole and AboutRole let Qt move these items into the macOS application menu;
                // NoRole keeps every other item where it is defined, even if its text resembles
                // one Qt would move.
                if (item.kind == Item::Kind::Quit)
                    action->setMenuRole(QAction::QuitRole);
                else if (item.kind == Item::Kind::Application)
                    action->setMenuRole(QAction::AboutRole);
                else
                    action->setMenuRole(QAction::NoRole);
                // The item is captured by value, so the connection does not depend on the
                // definition; using the bar as context ends the connection when the bar is
                // destroyed.
                QObject::connect(action, &QAction::triggered, bar, [item] { choose(item); });
            }
            action->setObjectName(item.name);
        }
    }
    return bar;
}
