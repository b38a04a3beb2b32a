/*
 * Runs Shell on small sh scripts written into a temporary folder. The tests check how it starts a
 * program, gathers standard output and error into one bounded text, and reports exit codes,
 * signals, time-outs and start failures. While Execute waits it keeps the event loop turning, so
 * timers set before the call fire during the wait. Those timers end the tool, raise a flag file
 * the tool polls, or send input. InputBlocker and the closable window class decide which of those
 * events get through, and cleanup deletes every top-level window after each test.
 */
#include "support/PeakMemory.h"
#include "support/StandInTool.h"

#include "platform/DesktopApplication.h"
#include "platform/DesktopWindow.h"
#include "platform/InputBlocker.h"
#include "platform/Shell.h"
#include "platform/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>


namespace {

// Smallest concrete DesktopWindow: a fixed design size and no controls, enough to show and close
// it.
class PlainWindow : public DesktopWindow
{
protected:
    void Layout() override { setDesignSize(200, 100); }
    void CreateControls() override {}
};

class MainTestWindow : public PlainWindow
{
public:
    // Class name by which WindowRegistry::find looks the window up and setClosableWindowClass
    // selects it.
    static constexpr const char *ClassName = "Test.Main";
};

class OtherTestWindow : public PlainWindow
{
public:
    static constexpr const char *ClassName = "Test.Other";
};

class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    // Counts paints only, so a test can see whether painting went on during a wait.
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// Notes the events that reach it, and does nothing with them.
template<class Base>
class Recorder : public Base
{
public:
    QList<int> seen;

protected:
    bool event(QEvent *event) override
    {
        seen.append(event->type());
        // Returning true skips the base class's own handling, so the recorded list is the only
        // effect.
        return true;
    }
};

// Delivers an event the way the desktop does: spontaneous, through the filters.
void deliverSpontaneous(QObject *target, QEvent *event)
{
    // The spontaneous flag is what tells a desktop request apart from one the program sends
    // itself, as the close rows show.
    QSpontaneKeyEvent::setSpontaneous(event);
    qApp->notify(target, event);
}

void closeFromDesktop(QObject *target)
{
    QCloseEvent close;
    deliverSpontaneous(target, &close);
}

} // namespace

class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_flag = m_dir.filePath(QStringLiteral("go-on"));
        // Each test starts without the flag file, since the loop from waitForFlag ends as soon as
        // the file exists.
        QFile::remove(m_flag);
    }

    void cleanup()
    {
        // The registry entry goes before the window is deleted, so no entry is left pointing at a
        // deleted window.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<DesktopWindow *>(widget))
                WindowRegistry::remove(window);
            delete widget;
        }
    }

    void exitCodeAndOutputInOrder()
    {
        // Output alternates between the two streams and must appear in write order; the last piece
        // has no line end because printf adds none.
        const QString tool = writeTool("echo one\necho two >&2\necho three\nprintf 'four' >&2\nexit 7");
        Shell shell;
        QCOMPARE(shell.TimeOut, -1);
        shell.Execute(tool, {});
        QCOMPARE(shell.ErrorCode(), 7);
        QCOMPARE(shell.Result(), QStringLiteral("one\ntwo\nthree\nfour"));

        // Close clears both the code and the text.
        shell.Close();
        QCOMPARE(shell.ErrorCode(), 0);
        QCOMPARE(shell.Result(), QString());
    }

    void keptOutput_data()
    {
        // Over this many bytes, only the last bound bytes are kept, preceded by the cut note.
        const qsizetype bound = Shell::KeptOutputBytes;
        const QString cut = QStringLiteral("[The beginning of the output was cut; only its last %1 KiB are kept.]\n")
                                .arg(bound / 1024);
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        // More than any pipe holds: the wait must keep reading.
        QTest::newRow("more than a pipe holds, within the bound")
            << QByteArray("head -c 300000 /dev/zero | tr '\\0' x\necho end\nexit 3")
            << QString(300000, u'x') + QStringLiteral("end\n");
        // bound − 4 x's plus "end\n" make exactly bound bytes, so nothing is cut and no note
        // appears.
        QTest::newRow("exactly the bound")
            << QByteArray("head -c ") + QByteArray::number(bound - 4) + " /dev/zero | tr '\\0' x\necho end"
            << QString(bound - 4, u'x') + QStringLiteral("end\n");
        // The leading "a" makes bound + 1 bytes; keeping the last bound bytes drops just that "a",
        // and the note comes first.
        QTest::newRow("one byte over the bound")
            << QByteArray("printf a\nhead -c ") + QByteArray::number(bound - 4) + " /dev/zero | tr '\\0' x\necho end"
            << cut + QString(bound - 4, u'x') + QStringLiteral("end\n");
        // 3,000,000 y's come before bound bytes of x's and "end\n", so the kept window holds none
        // of the y's.
        QTest::newRow("far over the bound")
            << QByteArray("head -c 3000000 /dev/zero | tr '\\0' y\nhead -c ") + QByteArray::number(bound - 4)
                   + " /dev/zero | tr '\\0' x\necho end\nexit 3"
            << cut + QString(bound - 4, u'x') + QStringLiteral("end\n");
        // The cut falls inside a two-byte character: the text starts at the next whole one.
        QTest::newRow("cut inside a character")
            << QByteArray("yes '\303\251' | tr -d '\\n' | head -c ") + QByteArray::number(bound) + "\necho"
            << cut + QString(bound / 2 - 1, QChar(0xe9)) + QStringLiteral("\n");
    }

    void keptOutput()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        Shell shell;
        // For the é row with an even bound B, head gives B bytes of two-byte é and echo adds one
        // byte. The last B bytes then start on the first é's second byte, which is dropped,
        // leaving B/2 − 1 é and "\n".
        shell.Execute(writeTool(body), {});
        // Sizes are compared first, so a mismatch is reported as two numbers rather than as huge
        // strings.
        QCOMPARE(shell.Result().size(), result.size());
        QCOMPARE(shell.Result(), result);
    }

    // The output is bounded while it is read, not cut once it is all in.
    void endlessOutputKeepsMemoryBounded()
    {
#if defined(__SANITIZE_ADDRESS__) || QT_HAS_FEATURE(address_sanitizer)
        // AddressSanitizer holds freed memory aside (256 MB by default), and that counts here too.
        const long growthLimitKiB = 400 * 1024;
#else
        const long growthLimitKiB = 100 * 1024;
#endif
        // Writes 300 MB of zero bytes with no line ends. The final line and exit code show the
        // output was read to its end, not abandoned.
        const QString tool = writeTool("head -c 300000000 /dev/zero\necho the end\nexit 5");
        const long before = peakMemoryKiB();
        Shell shell;
        shell.Execute(tool, {});
        const long growth = peakMemoryKiB() - before;
        QCOMPARE(shell.ErrorCode(), 5);
        QVERIFY(shell.Result().endsWith(QStringLiteral("the end\n")));
        // Collecting it all would take the whole 300 MB, and twice that again as text.
        QVERIFY2(growth < growthLimitKiB, qPrintable(QStringLiteral("peak memory grew by %1 KiB").arg(growth)));
    }

    void argumentsArriveUnchanged()
    {
        const QString record = m_dir.filePath(QStringLiteral("arguments"));
        const QString tool = writeTool(StandInTool::recordArguments(record));
        // Spaces, an empty argument, quotes, shell syntax, an option-like word and non-ASCII text
        // must all arrive as given. One recorded run with exactly these six arguments shows
        // nothing was split, expanded or dropped.
        const QStringList arguments = {QStringLiteral("a b"), QString(), QStringLiteral("\"q\""),
                                       QStringLiteral("$(id) `id` ; & | > <"), QStringLiteral("-o"),
                                       QStringLiteral("ünï cødé")};
        Shell shell;
        shell.Execute(tool, arguments);
        QCOMPARE(shell.ErrorCode(), 0);
        QCOMPARE(StandInTool::recordedRuns(record), QList<QStringList>{arguments});
    }

    void cannotStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QStringLiteral("missing tool") << QByteArray("missing")
                                 << QStringLiteral("the file does not exist");
        QTest::newRow("not executable") << QStringLiteral("plain file") << QByteArray("plain")
                                        << QStringLiteral("the file is not executable");
        QTest::newRow("folder") << QStringLiteral("a folder") << QByteArray("folder")
                                << QStringLiteral("it is a folder");
        // A link whose target is missing reads as a missing file.
        QTest::newRow("broken link") << QStringLiteral("dangling") << QByteArray("link")
                                     << QStringLiteral("the file does not exist");
    }

    void cannotStart()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, kind);
        QFETCH(QString, reason);
        const QString path = m_dir.filePath(name);
        if (kind == "plain") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is written but never given execute permission.
            file.write("#!/bin/sh\nexit 0\n");
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "link") {
            // The link's target "nowhere" is never created.
            QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("nowhere")), path));
        }
        Shell shell;
        shell.Execute(path, {QStringLiteral("-i"), QStringLiteral("x")});
        // -1 marks a program that never started; the text names the path and the reason.
        QCOMPARE(shell.ErrorCode(), -1);
        QCOMPARE(shell.Result(), QStringLiteral("Could not start \"%1\": %2.").arg(path, reason));
    }

    void refusesNul_data()
    {
        QTest::addColumn<bool>("inProgram");
        QTest::addColumn<QString>("reason");
        QTest::newRow("in an argument") << false << QStringLiteral("an argument holds a NUL character");
        QTest::newRow("in the program path") << true << QStringLiteral("its path holds a NUL character");
    }

    // The system would read a path only up to the NUL: the tool would get another file.
    void refusesNul()
    {
        QFETCH(bool, inProgram);
        QFETCH(QString, reason);
        const QString record = m_dir.filePath(QStringLiteral("ran"));
        QFile::remove(record);
        // If the tool ran it would create record, so the absence of that file below shows nothing
        // was started.
        const QString tool = writeTool("touch " + StandInTool::quoted(record));
        const QString victim = m_dir.filePath(QStringLiteral("victim.txt"));
        const QString nul(QChar(0));
        const QString program = inProgram ? tool + nul + QStringLiteral("/x") : tool;
        Shell shell;
        shell.Execute(program, {QStringLiteral("-i"), QStringLiteral("a.mp4"), QStringLiteral("-o"),
                                inProgram ? victim : victim + nul + QStringLiteral("/clip.m4v")});
        QCOMPARE(shell.ErrorCode(), -1);
        // The NUL is shown as the two characters \0, so the message stays readable.
        const QString shown = inProgram ? tool + QStringLiteral("\\0/x") : tool;
        QCOMPARE(shell.Result(), QStringLiteral("Could not start \"%1\": %2.").arg(shown, reason));
        QVERIFY(!QFile::exists(record));
        QVERIFY(!Shell::isToolRunning());
    }

    void noProgram()
    {
        Shell shell;
        // An empty program path takes the same start-failure route, with "" as the name.
        shell.Execute(QString(), {});
        QCOMPARE(shell.ErrorCode(), -1);
        QVERIFY(shell.Result().startsWith(QStringLiteral("Could not start \"\"")));
    }

    void crashIsAFailure()
    {
        // The script sends SIGSEGV to its own shell, so the process ends by a signal, not an exit.
        const QString tool = writeTool("echo before\nkill -SEGV $$");
        Shell shell;
        shell.Execute(tool, {});
        // A signal yields its negative number, -11 for SIGSEGV, apart from the -1 and -2 used for
        // start failure and time-out.
        QCOMPARE(shell.ErrorCode(), -11);
        QVERIFY2(shell.Result().startsWith(QStringLiteral("before\n")), qPrintable(shell.Result()));
        QVERIFY2(shell.Result().contains(QStringLiteral(" was ended by signal 11")), qPrintable(shell.Result()));
    }

    void timeOut()
    {
        // exec makes sleep the process itself, so ending the process ends the sleep at once and no
        // child keeps the output pipe open.
        const QString tool = writeTool("echo started\nexec sleep 30");
        Shell shell;
        // A TimeOut of 300 against a 30-second sleep: the run must end well inside 10 seconds.
        shell.TimeOut = 300;
        QElapsedTimer clock;
        clock.start();
        shell.Execute(tool, {});
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(shell.ErrorCode(), -2);
        // The time-out note is added after the output already read, with no line break of its own.
        QCOMPARE(shell.Result(), QStringLiteral("started\nShell timed out"));
    }

    void endRunningTool()
    {
        const QString tool = writeTool("exec sleep 30");
        bool wasRunning = false;
        // The timer fires only inside Execute's wait, which turns the event loop; 100 ms gives the
        // tool time to start.
        QTimer::singleShot(100, this, [&] {
            wasRunning = Shell::isToolRunning();
            Shell::endRunningTool();
        });
        Shell shell;
        QElapsedTimer clock;
        clock.start();
        shell.Execute(tool, {});
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(wasRunning);
        QVERIFY(!Shell::isToolRunning());
        // Only a negative code is required; the exact value is left open.
        QVERIFY(shell.ErrorCode() < 0);
        Shell::endRunningTool(); // nothing runs: nothing happens
    }

    void blockerDropsInput_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("spontaneous");
        QTest::addColumn<bool>("dropped");
        const auto row = [](const char *name, QEvent::Type type, bool spontaneous, bool dropped) {
            QTest::newRow(name) << int(type) << spontaneous << dropped;
        };
        row("mouse press", QEvent::MouseButtonPress, true, true);
        row("mouse release", QEvent::MouseButtonRelease, true, true);
        row("double click", QEvent::MouseButtonDblClick, true, true);
        row("mouse move", QEvent::MouseMove, true, true);
        row("wheel", QEvent::Wheel, true, true);
        row("key press", QEvent::KeyPress, true, true);
        row("key release", QEvent::KeyRelease, true, true);
        row("shortcut override", QEvent::ShortcutOverride, true, true);
        // Shortcut, drag enter and drop are dropped even when the program sends them itself.
        row("shortcut", QEvent::Shortcut, false, true);
        row("touch", QEvent::TouchBegin, true, true);
        row("tablet", QEvent::TabletPress, true, true);
        row("drag enter", QEvent::DragEnter, false, true);
        row("drop", QEvent::Drop, false, true);
        row("context menu", QEvent::ContextMenu, true, true);
        row("open documents", QEvent::FileOpen, true, true);
        row("close from the desktop", QEvent::Close, true, true);
        // A close sent by the program itself passes, while the same event from the desktop is
        // dropped.
        row("close by the program", QEvent::Close, false, false);
        // Paint, update request, timer and expose pass, so windows keep drawing and timers keep
        // firing during a wait.
        row("paint", QEvent::Paint, true, false);
        row("update request", QEvent::UpdateRequest, false, false);
        row("timer", QEvent::Timer, false, false);
        row("expose", QEvent::Expose, true, false);
    }

    void blockerDropsInput()
    {
        QFETCH(int, type);
        QFETCH(bool, spontaneous);
        QFETCH(bool, dropped);
        // Input events reach a plain object here: QApplication reads a widget's
        // input events as their own classes before any filter sees them.
        Recorder<QObject> object;
        Recorder<QWidget> widget;
        // Only the close rows use the widget; the check below joins both lists, so it needs no
        // branch.
        QObject *target = type == QEvent::Close ? static_cast<QObject *>(&widget) : &object;
        {
            // The blocker acts only while it exists; its destructor runs at the end of this block,
            // before the check.
            const InputBlocker blocker;
            QEvent event{QEvent::Type(type)};
            if (spontaneous)
                deliverSpontaneous(target, &event);
            else
                QCoreApplication::sendEvent(target, &event);
        }
        // The type must be in a recorder's list exactly when the row says it passes.
        QCOMPARE((object.seen + widget.seen).contains(type), !dropped);

        // Gone with the blocker.
        object.seen.clear();
        QEvent plain(QEvent::User);
        QCoreApplication::sendEvent(&object, &plain);
        QCOMPARE(object.seen, QList<int>{int(QEvent::User)});
    }

    void waitDropsInputAndKeepsPainting()
    {
        QWidget window;
        auto *button = new QPushButton(QStringLiteral("Press"), &window);
        auto *field = new QLineEdit(&window);
        // Its paint count tells whether painting went on while input was blocked.
        auto *canvas = new PaintCounter;
        canvas->setParent(&window);
        field->move(0, 40);
        canvas->setGeometry(0, 80, 50, 50);
        window.resize(200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&] { ++clicks; });

        // The tool polls for the flag file, so the test decides when it ends.
        const QString tool = writeTool(waitForFlag());
        int paintsBefore = -1;
        int paintsDuring = -1;
        // Fires 50 ms into the wait. The click and the typing must be dropped, but the update
        // asked for here must still paint before the second timer raises the flag.
        QTimer::singleShot(50, this, [&] {
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClicks(field, QStringLiteral("typed"));
            paintsBefore = canvas->paints;
            canvas->update();
            QTimer::singleShot(100, this, [&] {
                paintsDuring = canvas->paints;
                raiseFlag();
            });
        });
        Shell shell;
        shell.Execute(tool, {});
        QCOMPARE(shell.ErrorCode(), 0);
        QCOMPARE(clicks, 0);
        QCOMPARE(field->text(), QString());
        QVERIFY2(paintsDuring > paintsBefore, "the window did not paint while the tool ran");

        // Input works again once the tool has ended.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("ok"));
        QCOMPARE(field->text(), QStringLiteral("ok"));
    }

    void closeRequestsWhileWaiting()
    {
        // QPointer lets the checks after the wait see whether a window was deleted.
        QPointer<MainTestWindow> main = ImplicitInstance<MainTestWindow>();
        QPointer<OtherTestWindow> other = ImplicitInstance<OtherTestWindow>();
        main->Show();
        other->Show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QVERIFY(QTest::qWaitForWindowExposed(other));

        const QString tool = writeTool("exec sleep 30");
        bool otherStayed = false;
        bool mainClosed = false;
        QTimer::singleShot(50, this, [&] {
            // Both the QWindow and the widget get a desktop close; other's class is not the
            // closable one, so both must be refused.
            closeFromDesktop(other->windowHandle());
            closeFromDesktop(other.data());
            otherStayed = !other->isClosed() && WindowRegistry::find(QLatin1String(OtherTestWindow::ClassName));
            // Main's class is the one set closable below, so this close goes through and removes
            // main from the registry.
            closeFromDesktop(main->windowHandle());
            mainClosed = main->isClosed() && !WindowRegistry::find(QLatin1String(MainTestWindow::ClassName));
            // What the main window's closing handler does.
            Shell::endRunningTool();
        });
        Shell shell;
        // Only windows of this class may be closed from the desktop while Execute waits.
        shell.setClosableWindowClass(QLatin1String(MainTestWindow::ClassName));
        QElapsedTimer clock;
        clock.start();
        shell.Execute(tool, {});
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(otherStayed);
        QVERIFY(mainClosed);
        QVERIFY(other && !other->isClosed());
        QVERIFY(shell.ErrorCode() < 0);

        // The program's own Close() is no request from the desktop: it goes through.
        QTimer::singleShot(50, this, [&] {
            other->Close();
            raiseFlag();
        });
        // The timer fires only inside Execute, so this removal still comes before the flag is
        // raised.
        QFile::remove(m_flag);
        shell.Execute(writeTool(waitForFlag()), {});
        QCOMPARE(shell.ErrorCode(), 0);
        // Other's Close went through during the wait and took it out of the registry.
        QVERIFY(!WindowRegistry::find(QLatin1String(OtherTestWindow::ClassName)));
    }

    void programEndingEndsTheTool()
    {
        DesktopApplication application;
        const QString tool = writeTool("exec sleep 30");
        // Quit comes 100 ms into the wait; the tool must end with it and Execute must return.
        QTimer::singleShot(100, this, [&] { application.Quit(); });
        Shell shell;
        QElapsedTimer clock;
        clock.start();
        shell.Execute(tool, {});
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(shell.ErrorCode() < 0);
        QVERIFY(!Shell::isToolRunning());

        // The program's end left every later event loop to return at once;
        // one turn of the application's own loop clears that.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }

private:
    QString writeTool(const QByteArray &body)
    {
        // One folder serves every test, so a counter kept across calls gives each tool its own
        // file.
        static int count = 0;
        return StandInTool::write(m_dir.filePath(QStringLiteral("tool%1").arg(++count)), body);
    }

    QByteArray waitForFlag() const
    {
        // Polls every 20 ms; the tool ends once raiseFlag creates the file.
        return "while [ ! -e " + StandInTool::quoted(m_flag) + " ]; do sleep 0.02; done";
    }

    void raiseFlag() const
    {
        QFile flag(m_flag);
        // Opening for writing creates the empty file; it is closed when flag goes out of scope.
        flag.open(QIODevice::WriteOnly);
    }

    // Lives as long as the test object, so files from earlier tests stay until the whole run ends.
    QTemporaryDir m_dir;
    QString m_flag;
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
