#include "support/BatchFixture.h"

#include "support/Clips.h"
#include "support/StandInTool.h"
#include "support/TemporaryNames.h"

#include "app/BatchEntry.h"
#include "platform/FolderItem.h"
#include "windows/Message.h"
#include "windows/Toolbar1.h"
#include "windows/Window1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

namespace BatchFixture {

Window1 *mainWindow()
{
    return OpenInstance<Window1>();
}

QString messageText()
{
    Message *message = OpenInstance<Message>();
    return message ? message->TextArea1()->text() : QString();
}

bool messageHasOk()
{
    Message *message = OpenInstance<Message>();
    return message && message->PushButton1()->isVisible();
}

// Marking the event spontaneous lets the target treat it as a request from the window system
// rather than one made by the program, and notify() delivers it at once.
void closeFromDesktop(QObject *target)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    qApp->notify(target, &close);
}

QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(QDir(folder).relativeFilePath(file), readFile(file));
    }
    return files;
}

// For example "out/clip.qvt-unfinished-<random>.m4v" gives "out/clip.m4v"; the kept extension
// holds no dot or slash, and a name without the tag gives an empty string.
QString finalNameOf(const QString &unfinished)
{
    static const QRegularExpression tag(
        QStringLiteral("\\.qvt-unfinished-%1(\\.[^./]+)$")
            .arg(TemporaryNames::randomPartPattern(TemporaryNames::UnfinishedRandomLength)));
    const QRegularExpressionMatch match = tag.match(unfinished);
    if (!match.hasMatch())
        return {};
    return unfinished.left(match.capturedStart()) + match.captured(1);
}

// A zero-interval timer fires on every pass of the event loop, so `step` keeps running until the
// Watcher is destroyed.
Watcher::Watcher(const std::function<void()> &step)
{
    QObject::connect(&m_timer, &QTimer::timeout, step);
    m_timer.start(0);
}

} // namespace BatchFixture

using namespace BatchFixture;

void BatchTestCase::init()
{
    QVERIFY(m_dir.isValid());
    // Test function "batchCases" with row "two drives" works in "batchCases-two_drives": each
    // non-word character becomes "_", so any row name makes one folder name.
    m_work = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()));
    if (const char *row = QTest::currentDataTag())
        m_work += QLatin1Char('-')
            + QString::fromLatin1(row).replace(QRegularExpression(QStringLiteral("\\W")), QStringLiteral("_"));
    // Emptied first, so that a rerun starts from nothing left by an earlier run.
    QDir(m_work).removeRecursively();
    QVERIFY(QDir().mkpath(m_work));
    m_record = path(QStringLiteral("tool-arguments"));
    m_app = std::make_unique<TestApp>();
    m_app->start();
    QVERIFY(mainWindow());
    (*m_app)->thePreset = Preset;
    (*m_app)->theExtension = QStringLiteral(".m4v");
}

void BatchTestCase::cleanup()
{
    // Read before the reset, since the program is gone afterwards.
    const bool quitting = m_app && (*m_app)->isQuitting();
    m_app.reset();
    if (quitting) {
        // The program's end left every later event loop to return at once;
        // one turn of the application's own loop clears that.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
}

QString BatchTestCase::makeMovie(const QString &relative) const
{
    const QString moviePath = path(relative);
    if (!Clips::make(moviePath))
        return {};
    return moviePath;
}

void BatchTestCase::chooseOutputFolder(const QString &folder)
{
    QDir().mkpath(folder);
    mainWindow()->TextAreaOutput()->setText(folder + QLatin1Char('/'));
}

void BatchTestCase::queue(const QStringList &movies)
{
    // Each movie becomes a queued entry at the end of the list, then the window redraws the list
    // once.
    for (const QString &movie : movies)
        app()->theFiles.append(BatchEntry::queued(FolderItem(movie)));
    mainWindow()->ShowFileList(QStringLiteral("S"));
}

void BatchTestCase::useRecordingTool()
{
    app()->theToolPath = StandInTool::write(path(QStringLiteral("tool")),
                                            StandInTool::recordArguments(m_record) + StandInTool::writeOutput());
}

bool BatchTestCase::toolRan() const
{
    return QFile::exists(m_record);
}

void BatchTestCase::pressProcess()
{
    Window1 *main = mainWindow();
    main->Toolbar11_Pressed(main->Toolbar11()->tbProcess);
}
