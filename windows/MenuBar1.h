#pragma once

#include <QList>
#include <QString>

class QMenuBar;
class QWidget;

// The program's one menu definition: File, Edit, Window and Help. Every window
// gets a menu bar built from it; the items that act are bound by name to the
// application object's handlers, the editing items act on the focused text control.
class MenuBar1
{
public:
    struct Item
    {
        QString name;
        QString text;     // "&" marks the mnemonic, "-" is a separator
        QString shortcut; // "" for none
        enum class Kind { Plain, Quit, Application } kind = Kind::Plain;
    };
    struct Menu
    {
        QString name;
        QString text;
        QList<Item> items;
    };

    static const MenuBar1 &Instance();

    const QList<Menu> &menus() const { return m_menus; }

    // A new menu bar for `window` (which owns it) built from the definition.
    QMenuBar *buildMenuBar(QWidget *window) const;

private:
    MenuBar1();
    void FileMenu();
    void EditMenu();
    void WindowMenu();
    void HelpMenu();

    QList<Menu> m_menus;
};
