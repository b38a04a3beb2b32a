/*
 * Checks DesktopListBox's drawing against ReferenceList, the same list box drawing with
 * QStyledItemDelegate and a stock QScrollBar, by grabbing both views from fresh windows and
 * comparing pixels. freshDrawing shows a view at ListSize with focus, applies a selection and a
 * scroll value, and renders its viewport. onScreen instead reads what the window's backing store
 * holds, so refreshShowsTheNewStateAtOnce can tell whether Refresh put a change on screen or only
 * a fresh render would show it. A further test checks that every row has the fixed height.
 */
#include "platform/Controls.h"

#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>

namespace {

// Every window here has this size, so drawn and reference images can be compared whole.
const QSize ListSize(420, 260);

QStringList movieNames(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(QStringLiteral("movie %1.mp4").arg(i, 4, 10, QLatin1Char('0')));
    return names;
}

// The same list box drawing its rows and scroll bar with Qt's own parts, to
// hold the list box's drawing against.
class ReferenceList : public DesktopListBox
{
public:
    explicit ReferenceList(const QStringList &rows)
    {
        // Qt's own delegate and scroll bar replace the list box's, and the style sheet sets the
        // item height to RowHeight so rows line up with the list box's.
        setItemDelegate(new QStyledItemDelegate(this));
        setVerticalScrollBar(new QScrollBar(Qt::Vertical, this));
        setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(DesktopListBox::RowHeight));
        setRows(rows);
    }
};

// The view drawn from scratch, shown in a window of its own with the keyboard focus.
QImage freshDrawing(QTreeView &view, int selectedRow, int scroll)
{
    view.resize(ListSize);
    view.show();
    view.activateWindow();
    // A null image tells the caller the window never became active.
    if (!QTest::qWaitForWindowActive(&view))
        return {};
    view.setFocus();
    // Focus matters because item views draw the selection in different colours with and without
    // it.
    if (!QTest::qWaitFor([&] { return view.hasFocus(); }))
        return {};
    // A row of -1 leaves nothing selected.
    if (selectedRow >= 0)
        view.selectionModel()->setCurrentIndex(view.model()->index(selectedRow, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view.verticalScrollBar()->setValue(scroll);
    // Lets the selection and scroll changes take effect before the grab.
    QCoreApplication::processEvents();
    // grab renders the viewport afresh rather than reading the screen.
    const QImage image = view.viewport()->grab().toImage();
    // Hidden again so the next view shown can take activation and focus.
    view.hide();
    return image;
}

// What the window shows now: its backing store, without drawing anything anew.
QImage onScreen(QWidget *widget)
{
    // grabWindow works in the top-level window's coordinates, so the widget's offset inside it is
    // needed.
    const QPoint origin = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->screen()
        ->grabWindow(widget->window()->winId(), origin.x(), origin.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestListBox : public QObject
{
    Q_OBJECT

private slots:
    void drawsRowsAsQtDoes_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("selectedRow");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<int>("columnWidth");

        QTest::newRow("plain rows") << movieNames(8) << -1 << 0 << 400;
        QTest::newRow("selected row") << movieNames(8) << 3 << 0 << 400;
        // 60 rows, row 40 selected and scroll value 30.
        QTest::newRow("scrolled") << movieNames(60) << 40 << 30 << 400;
        QTest::newRow("batch forms")
            << QStringList{QStringLiteral("--> Processing...: movie 0001.mp4"), QStringLiteral("Ready : movie 0002.mp4"),
                           QStringLiteral("movie 0003.mp4")}
            << 0 << 0 << 400;
        QTest::newRow("markup and symbols")
            << QStringList{QStringLiteral("<b>bold</b> & <i>more</i>.mp4"), QStringLiteral("a\tb  c.mov"),
                           QStringLiteral("clip (1) [2] {3} ~~.avi")}
            << 1 << 0 << 400;
        QTest::newRow("right to left and accents")
            << QStringList{QString::fromUtf8("סרט חדש.mp4"), QString::fromUtf8("فيلم قصير.mp4"),
                           QString::fromUtf8("Überfahrt à Noël.mkv"), QString::fromUtf8("映画.m4v")}
            << 2 << 0 << 400;
        // One path far longer than 420 pixels, drawn in a 1400-pixel column.
        QTest::newRow("wider than the list") << QStringList{QStringLiteral("/very/long/path/").repeated(12) + "x.mp4"}
                                             << 0 << 0 << 1400;
    }

    void drawsRowsAsQtDoes()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, selectedRow);
        QFETCH(int, scroll);
        QFETCH(int, columnWidth);

        DesktopListBox list;
        list.setRows(rows);
        // The column width is passed as text.
        list.setColumnWidths(QString::number(columnWidth));
        const QImage drawn = freshDrawing(list, selectedRow, scroll);
        ReferenceList reference(rows);
        reference.setColumnWidths(QString::number(columnWidth));
        const QImage expected = freshDrawing(reference, selectedRow, scroll);
        QVERIFY(!drawn.isNull());
        QCOMPARE(drawn.size(), expected.size());
        // The images must match in every pixel.
        QVERIFY2(drawn == expected, "the list box draws its rows unlike Qt's item view");
    }

    void rowHeightIsFixed()
    {
        DesktopListBox list;
        list.setRows(movieNames(3));
        list.resize(ListSize);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(list.visualRect(list.model()->index(row, 0)).height(), DesktopListBox::RowHeight);
    }

    // A batch changes a row, selects it, scrolls and redraws at once, twice per
    // movie; what the window shows must be what a full drawing would show.
    void refreshShowsTheNewStateAtOnce()
    {
        // 120 rows are far more than a 260-pixel-high list shows, so the loop has to scroll.
        const int count = 120;
        QStringList rows = movieNames(count);
        DesktopListBox list;
        list.setRows(rows);
        list.resize(ListSize);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setFocus();
        QCoreApplication::processEvents();

        // What is wrong with the window after a redraw, or nothing.
        const auto fault = [&]() -> QString {
            list.Refresh();
            const QImage painted = list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The fresh render and the backing store must agree; otherwise Refresh left an older
            // picture on screen.
            if (onScreen(list.viewport()) != painted)
                return QStringLiteral("the rows on screen are not the new ones");
            const QImage bar = list.verticalScrollBar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (onScreen(list.verticalScrollBar()) != bar)
                return QStringLiteral("the scroll bar on screen is out of date");
            return {};
        };
        for (int i = 0; i < count; ++i) {
            list.setRow(i, QStringLiteral("--> Processing...: ") + rows.at(i));
            list.clearSelection();
            list.setSelectedRowIndex(i);
            // From row 16 on the list scrolls along, to position i - 15.
            if (i > 15)
                list.setScrollPosition(i - 15);
            QString wrong = fault();
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("movie %1 in progress: %2").arg(i).arg(wrong)));
            list.setRow(i, QStringLiteral("Ready : ") + rows.at(i));
            list.clearSelection();
            wrong = fault();
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("movie %1 ready: %2").arg(i).arg(wrong)));
        }
        // Back to the top in one jump, and a new set of rows.
        list.setScrollPosition(0);
        QString wrong = fault();
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("back at the top: ") + wrong));
        // Replacing the rows with 60 shrinks the scroll range while the list sits at the top.
        list.setRows(movieNames(count / 2));
        wrong = fault();
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("new rows: ") + wrong));
    }
};

QTEST_MAIN(TestListBox)
#include "tst_listbox.moc"
