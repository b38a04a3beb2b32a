/*
 * Checks the menus of the app's windows. rowsOf() flattens a menu bar into rows of menu, object
 * name, text and shortcut. structure() starts the app once and compares that list, row by row,
 * with the table in structure_data(). The other tests compare the message window's bar with the
 * main window's, and trigger Edit items against a focused line edit.
 */
#include "support/TestApp.h"

#include "windows/Message.h"
#include "windows/Window1.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {
// One flattened menu-bar entry: a menu's own row repeats its object name in both menu and name,
// and a separator's text is "-".
struct Row
{
    QString menu, name, text, shortcut;
};

// Every item of a window's menu bar in order, menus included.
QList<Row> rowsOf(QMenuBar *bar)
{
    QList<Row> rows;
    for (QAction *menuAction : bar->actions()) {
        QMenu *menu = menuAction->menu();
        // The menu's own row comes first, with no shortcut, so indices in the expected table count
        // menu headers too.
        rows.append({menuAction->objectName(), menuAction->objectName(), menuAction->text(), QString()});
        // PortableText gives the same "Ctrl+O" spelling on every platform, so the expected table
        // needs no per-platform shortcut strings.
        for (QAction *item : menu->actions())
            rows.append({menuAction->objectName(), item->objectName(),
                         item->isSeparator() ? QStringLiteral("-") : item->text(),
                         item->shortcut().toString(QKeySequence::PortableText)});
    }
    return rows;
}
} // namespace

class TestMenuBar : public QObject
{
    Q_OBJECT

private slots:
    void structure_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortcut");
        const QList<Row> expected = {
            {"FileMenu", "FileMenu", "&File", ""},
            {"FileMenu", "FileOpenFile", "Add files...", "Ctrl+O"},
            {"FileMenu", "FileOpenFolder", "Add a folder...", "Ctrl+F"},
            {"FileMenu", "UntitledSeparator", "-", ""},
            {"FileMenu", "FileQuit", "E&xit", ""},
            {"EditMenu", "EditMenu", "&Edit", ""},
            {"EditMenu", "EditUndo", "&Undo", "Ctrl+Z"},
            {"EditMenu", "EditSeparator1", "-", ""},
            {"EditMenu", "EditCut", "Cu&t", "Ctrl+X"},
            {"EditMenu", "EditCopy", "&Copy", "Ctrl+C"},
            {"EditMenu", "EditPaste", "&Paste", "Ctrl+V"},
            {"EditMenu", "EditClear", "&Delete", ""},
            {"EditMenu", "EditSeparator2", "-", ""},
            {"EditMenu", "EditSelectAll", "Select &All", "Ctrl+A"},
            {"EditMenu", "About", "About Quorvantile...", ""},
            {"WindowMenu", "WindowMenu", "Window", ""},
            {"HelpMenu", "HelpMenu", "&Help", ""},
            {"HelpMenu", "HelpHelp", "Manual ...", ""},
        };
        for (int i = 0; i < expected.size(); ++i) {
            const Row &row = expected.at(i);
            // The row is named after the item's object name, and its index lets structure() find
            // the matching entry in the rows read once.
            QTest::addRow("%s", qPrintable(row.name)) << i << row.menu << row.name << row.text << row.shortcut;
        }
    }

    void structure()
    {
        QFETCH(int, index);
        QFETCH(QString, menu);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        // One start serves the whole table: the first row reads the bar, the rest reuse it.
        if (m_startedRows.isEmpty()) {
            TestApp app;
            app.start();
            // The rows are copied out as strings, so they stay usable after the TestApp in this
            // block is destroyed; m_startedRows persists because every data row runs on the same
            // test object.
            m_startedRows = rowsOf(OpenInstance<Window1>()->findChild<QMenuBar *>());
        }
        // The count is checked on every row, so an added or missing item fails here before
        // at(index) is used.
        QCOMPARE(m_startedRows.size(), 18);
        const Row &row = m_startedRows.at(index);
        QCOMPARE(row.menu, menu);
        QCOMPARE(row.name, name);
        QCOMPARE(row.text, text);
        QCOMPARE(row.shortcut, shortcut);
    }

    void everyWindowCarriesTheSameMenus()
    {
        TestApp app;
        app.start();
        app->showMessage(QStringLiteral("hello"));
        const auto mainRows = rowsOf(OpenInstance<Window1>()->findChild<QMenuBar *>());
        const auto messageRows = rowsOf(OpenInstance<Message>()->findChild<QMenuBar *>());
        // Only names and texts are compared, not shortcuts.
        QCOMPARE(messageRows.size(), mainRows.size());
        for (int i = 0; i < mainRows.size(); ++i) {
            QCOMPARE(messageRows.at(i).name, mainRows.at(i).name);
            QCOMPARE(messageRows.at(i).text, mainRows.at(i).text);
        }
        // Each window must own its bar: equal contents but different QMenuBar objects.
        QVERIFY(OpenInstance<Window1>()->findChild<QMenuBar *>() != OpenInstance<Message>()->findChild<QMenuBar *>());
    }

    void editingItemsActOnTheFocusedTextControl()
    {
        TestApp app;
        app.start();
        Window1 *main = OpenInstance<Window1>();
        auto *field = new QLineEdit(main->content());
        field->setText(QStringLiteral("movie"));
        field->show();
        main->activateWindow();
        field->setFocus();
        // Focus only lands once the window is active; QTRY_COMPARE waits until the platform has
        // delivered it.
        QApplication::setActiveWindow(main);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QMenuBar *bar = main->findChild<QMenuBar *>();
        // The actions are triggered directly: select all selects the whole text, Delete then
        // clears it, and Undo brings "movie" back.
        bar->findChild<QAction *>(QStringLiteral("EditSelectAll"))->trigger();
        QCOMPARE(field->selectedText(), QStringLiteral("movie"));
        bar->findChild<QAction *>(QStringLiteral("EditClear"))->trigger();
        QCOMPARE(field->text(), QString());
        bar->findChild<QAction *>(QStringLiteral("EditUndo"))->trigger();
        QCOMPARE(field->text(), QStringLiteral("movie"));
    }

private:
    QList<Row> m_startedRows;
};

QTEST_MAIN(TestMenuBar)
#include "tst_menubar.moc"
