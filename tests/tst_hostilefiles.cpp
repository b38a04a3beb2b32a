/*
 * Plants hostile objects where the program reads its preferences and its preset listing, and
 * points the version check at a local HTTPS server that misbehaves. Each test then checks that the
 * program starts, shows Window1 and closes within Watchdog bounds. plant() puts one Hostile kind
 * at a path, and diskState() snapshots that path without following links, before and after the
 * run. cleanup resets the preferences path, the URL opener and every window after each function.
 */
#include "support/DeviceNode.h"
#include "support/FileAccessChecks.h"
#include "support/FileContents.h"
#include "support/LoopbackHttpsServer.h"
#include "support/MountNamespace.h"
#include "support/SmallFileSystem.h"
#include "support/TestApp.h"
#include "support/Watchdog.h"

#include "app/Preferences.h"
#include "app/PresetListing.h"
#include "app/VersionCheck.h"
#include "platform/Desktop.h"
#include "windows/Message.h"
#include "windows/Window1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

// The program meets files that are no files, too large, binary or out of
// reach, and servers that misbehave: it starts, shows its window and ends.
namespace {

// Each kind is a row of both file tests; whyRowCannotRun() says when a row must be skipped for
// this user.
enum class Hostile { Missing, Empty, Pipe, Device, Folder, Huge, Binary, Unreadable };

// Each value selects one server setup in versionBody; only UntrustedCertificate changes the
// identity the server presents.
enum class HostileServer {
    NothingListens,
    EmptyBody,
    NeverAnswers,
    SendsWithoutEnd,
    Forbidden,
    VersionBeyondTheFileSize,
    BinaryBody,
    UntrustedCertificate
};

// Bound on a start or a close; a hang in a system call ends the test program.
constexpr int StepBoundSeconds = 30;

// Snapshot of what sits at a path; content and linkTarget are filled only for their kind, so the
// defaulted == compares the kind plus the one field that applies.
struct DiskState
{
    QString kind;
    QByteArray content; // of a regular file
    QString linkTarget;

    friend bool operator==(const DiskState &, const DiskState &) = default;
};

DiskState diskState(const QString &path)
{
    struct stat info;
    // lstat, not stat, so a symbolic link is reported as a link and its target is never opened.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {QStringLiteral("missing"), {}, {}};
    if (S_ISLNK(info.st_mode))
        return {QStringLiteral("link"), {}, QFileInfo(path).symLinkTarget()};
    if (S_ISDIR(info.st_mode))
        return {QStringLiteral("folder"), {}, {}};
    if (S_ISFIFO(info.st_mode))
        return {QStringLiteral("pipe"), {}, {}};
    if (!S_ISREG(info.st_mode))
        return {QStringLiteral("other"), {}, {}};
    return {QStringLiteral("file"), bytesOf(path), {}};
}

QByteArray binaryBytes()
{
    QByteArray bytes;
    // 16 rounds of 256 bytes, 4096 in all; since 37 is odd, each round holds every byte value
    // exactly once, in a shifted order.
    for (int round = 0; round < 16; ++round) {
        for (int b = 0; b < 256; ++b)
            bytes.append(char((b * 37 + round) & 0xff));
    }
    return bytes;
}

// The device that a "device" row links to, beside the planted path.
QString deviceBeside(const QString &path)
{
    return path + QStringLiteral(".zero-device");
}

void removeWhateverIsAt(const QString &path)
{
    QFile::remove(deviceBeside(path));
    const QFileInfo info(path);
    // A real folder is removed with its contents; a link to a folder is removed as a link, and its
    // target is left alone.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// Puts the hostile thing at `path`; `valid` is what a good file there holds,
// `hugeLine` is repeated past `hugeBytes` for the huge one.
void plant(Hostile kind, const QString &path, const QByteArray &valid, const QByteArray &hugeLine, qint64 hugeBytes)
{
    // Clears the path so each row starts from nothing, then makes sure the parent folder exists.
    removeWhateverIsAt(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    switch (kind) {
    case Hostile::Missing:
        break;
    case Hostile::Empty:
        writeFile(path, QByteArray());
        break;
    case Hostile::Pipe:
        // A failing QCOMPARE or QVERIFY here returns only from plant(), which is why callers check
        // QTest::currentTestFailed() right after.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        break;
    case Hostile::Device:
        // The path becomes a symbolic link to a device node made beside it; both tests check
        // afterwards that the node is still a character device.
        QVERIFY(makeZeroDevice(deviceBeside(path)));
        QVERIFY(QFile::link(deviceBeside(path), path));
        break;
    case Hostile::Folder:
        QVERIFY(QDir().mkpath(path));
        writeFile(QDir(path).filePath(QStringLiteral("inside")), valid);
        break;
    case Hostile::Huge: {
        // Valid content plus copies of hugeLine until the size passes hugeBytes, so the file is
        // over the limit by at most one line.
        QByteArray huge = valid;
        huge.reserve(hugeBytes + hugeLine.size());
        while (huge.size() <= hugeBytes)
            huge += hugeLine;
        writeFile(path, huge);
        break;
    }
    case Hostile::Binary:
        writeFile(path, binaryBytes());
        break;
    case Hostile::Unreadable:
        writeFile(path, valid);
        // Clearing every permission leaves mode 000, which preferences() checks again after the
        // close.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        break;
    }
}

// Why a file row cannot run as this user, or nullptr.
const char *whyRowCannotRun(Hostile kind)
{
    if (kind == Hostile::Unreadable && !FileAccessChecks().enforced())
        return "root reads a file of mode 000 and could not give that power up";
    if (kind == Hostile::Device && ::geteuid() != 0)
        return "making a device node of the test's own needs root";
    return nullptr;
}

void addHostileRows()
{
    QTest::addColumn<Hostile>("kind");
    QTest::newRow("missing") << Hostile::Missing;
    QTest::newRow("empty") << Hostile::Empty;
    QTest::newRow("pipe") << Hostile::Pipe;
    QTest::newRow("device") << Hostile::Device;
    QTest::newRow("folder") << Hostile::Folder;
    QTest::newRow("huge") << Hostile::Huge;
    QTest::newRow("binary") << Hostile::Binary;
    QTest::newRow("unreadable") << Hostile::Unreadable;
}

// Notes any message window that shows and closes it with its first button.
class MessageWatcher : public QObject
{
public:
    MessageWatcher()
    {
        // Polls every 20 ms whenever an event loop runs, so messages opened during start or a QTRY
        // wait are answered.
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            Message *message = OpenInstance<Message>();
            if (!message || !message->isVisible())
                return;
            texts.append(message->TextArea1()->text());
            message->PushButton1()->click();
        });
        m_poll.start();
    }
    QStringList texts;

private:
    QTimer m_poll;
};

// Preferences the program accepts, with /films/ as output folder, which closingOnAFullDisk reads
// back from the window.
const QByteArray ValidPreferences = "1\n\n[output]\n/films/\n[v]\n3.6\n[p]\np:Fast 1080p30\nc:1\n\n";

} // namespace

// Registered so the enums can be QTest column types.
Q_DECLARE_METATYPE(Hostile)
Q_DECLARE_METATYPE(HostileServer)

class TestHostileFiles : public QObject
{
    Q_OBJECT

public:
    // Called by QTEST_MAIN before any thread exists: the test's mounts stay its own.
    static void initMain() { MountNamespace::enter(); }

private:
    TestIdentities m_identities;

private slots:
    void initTestCase()
    {
        QVERIFY(m_identities.setUp());
        // Checked before any test and again in cleanupTestCase, so a write through a planted link
        // to a device would show.
        QVERIFY(isCharacterDevice(QStringLiteral("/dev/zero")));
    }

    void cleanup()
    {
        removeWhateverIsAt(preferencesPath());
        // Resets the opener that versionBody replaced; its lambda refers to a list that no longer
        // exists once that function returns.
        Desktop::setUrlOpenerForTesting({});
        TestApp::closeAllWindows();
    }

    void cleanupTestCase()
    {
        // Nothing here may ever have replaced the device a link pointed to.
        QVERIFY(isCharacterDevice(QStringLiteral("/dev/zero")));
    }

    void preferences_data()
    {
        addHostileRows();
    }

    // The file is left as it was unless a save of valid content replaced it; one
    // the user may not write (mode 000) is never replaced.
    void preferences()
    {
        QFETCH(Hostile, kind);
        TestApp app;
        if (const char *why = whyRowCannotRun(kind))
            QSKIP(why);
        const QString path = preferencesPath();
        // The huge file is the valid preferences followed by newlines, up past
        // PreferencesMaxBytes.
        plant(kind, path, ValidPreferences, QByteArray(1000, '\n'), PreferencesMaxBytes);
        if (QTest::currentTestFailed())
            return;
        const DiskState before = diskState(path);

        QByteArray saved;
        {
            const FileAccessChecks asAnyUser;
            {
                Watchdog watchdog("the start with a hostile preferences file", StepBoundSeconds);
                app.start();
            }
            Window1 *main = OpenInstance<Window1>();
            QVERIFY(main && main->isVisible());
            // A file that cannot be read gives nothing: the flag stays 0.
            if (kind == Hostile::Huge || kind == Hostile::Unreadable)
                QCOMPARE(app->hasDonated, qint64(0));

            // The text a successful save would write, taken before closing so the file can be
            // compared with it afterwards.
            saved = writePreferences(currentPreferences(*app.app(), *main), app->Version()).toUtf8();
            {
                Watchdog watchdog("closing with a hostile preferences file", StepBoundSeconds);
                main->Close();
            }
            QVERIFY(app->isQuitting());
        }

        const DiskState after = diskState(path);
        // Pipes, devices, folders and mode-000 files must stay exactly as found; the Missing,
        // Empty, Huge and Binary kinds must end as a regular file holding the saved text.
        const bool leftAlone = kind == Hostile::Pipe || kind == Hostile::Device || kind == Hostile::Folder
                               || kind == Hostile::Unreadable;
        if (leftAlone)
            QCOMPARE(after, before);
        else
            QCOMPARE(after, (DiskState{QStringLiteral("file"), saved, {}}));
        if (kind == Hostile::Device)
            QVERIFY(isCharacterDevice(deviceBeside(path)));
        struct stat info;
        // For Unreadable, all permission bits (mask 07777) must still be zero after the close.
        if (kind == Hostile::Unreadable)
            QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & 07777) == 0);
        QVERIFY(isCharacterDevice(QStringLiteral("/dev/zero")));
    }

    void presetListing_data()
    {
        addHostileRows();
    }

    // A listing that cannot be read is a missing one; the file is only read.
    void presetListing()
    {
        QFETCH(Hostile, kind);
        TestApp app;
        if (const char *why = whyRowCannotRun(kind))
            QSKIP(why);
        // The listing sits in the app's resources folder; the shipped copy supplies the valid
        // content for the Folder, Huge and Unreadable kinds.
        const QString path = app.resourcesDir() + QStringLiteral("/defaultpresets.txt");
        QFile shipped(shippedResourcesDir() + QStringLiteral("/defaultpresets.txt"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        plant(kind, path, shipped.readAll(), QByteArray("    Preset of a huge listing\n"), PresetListingMaxBytes);
        if (QTest::currentTestFailed())
            return;
        const DiskState before = diskState(path);

        // Empty and binary listings are read without a message; every other kind, Missing
        // included, must show the preset error and leave no presets.
        const bool readable = kind == Hostile::Empty || kind == Hostile::Binary;
        MessageWatcher watcher;
        {
            const FileAccessChecks asAnyUser;
            Watchdog watchdog("the start with a hostile preset listing", StepBoundSeconds);
            app.start();
        }
        QVERIFY(OpenInstance<Window1>() || app->isQuitting());
        if (readable) {
            QVERIFY(!OpenInstance<Message>() && watcher.texts.isEmpty());
            QVERIFY(!app->isQuitting());
            QVERIFY(OpenInstance<Window1>()->isVisible());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(watcher.texts.contains(App::ltErrHBpresets()), 20000);
            QVERIFY(app->thePresets.isEmpty());
        }
        QCOMPARE(diskState(path), before);
        if (kind == Hostile::Device)
            QVERIFY(isCharacterDevice(deviceBeside(path)));
    }

    void versionBody_data()
    {
        QTest::addColumn<HostileServer>("behaviour");
        QTest::newRow("nothing listens") << HostileServer::NothingListens;
        QTest::newRow("empty body") << HostileServer::EmptyBody;
        QTest::newRow("never answers") << HostileServer::NeverAnswers;
        QTest::newRow("sends without end") << HostileServer::SendsWithoutEnd;
        QTest::newRow("403 page") << HostileServer::Forbidden;
        QTest::newRow("version beyond the file's size") << HostileServer::VersionBeyondTheFileSize;
        QTest::newRow("binary body") << HostileServer::BinaryBody;
        QTest::newRow("untrusted certificate") << HostileServer::UntrustedCertificate;
    }

    // The version file's counterparts of the hostile files: the start ends
    // within the fetch's limits, asks nothing and opens nothing.
    void versionBody()
    {
        QFETCH(HostileServer, behaviour);
        TestApp app;
        QList<QUrl> opened;
        Desktop::setUrlOpenerForTesting([&opened](const QUrl &url) { opened.append(url); });
        app->msgOK = 1;
        app->versionCheckLimits = {1, 2};
        // Only this row presents a certificate the client must refuse; its body would otherwise
        // announce a version.
        LoopbackHttpsServer server(behaviour == HostileServer::UntrustedCertificate ? m_identities.untrusted()
                                                                               : m_identities.trusted());
        QVERIFY(server.listen());
        switch (behaviour) {
        case HostileServer::NothingListens:
            server.close();
            break;
        case HostileServer::EmptyBody:
            server.respond(200, QByteArray());
            break;
        case HostileServer::NeverAnswers:
            server.stayQuiet();
            break;
        case HostileServer::SendsWithoutEnd:
            // The end check requires that fewer than 8 MiB of body were sent, so the client must
            // stop reading long before the 64 MiB given here.
            server.streamWithoutEnd(64 * 1024 * 1024);
            break;
        case HostileServer::Forbidden:
            server.respond(403, "<html><body>Index of /files/ is not shown</body></html>");
            break;
        case HostileServer::VersionBeyondTheFileSize:
            // The version comes only after the part that is read.
            server.respond(200, QByteArray(VersionCheck::MaxVersionFileBytes, ' ') + "document.write('v9.9');");
            break;
        case HostileServer::BinaryBody:
            server.respond(200, binaryBytes());
            break;
        case HostileServer::UntrustedCertificate:
            server.respond(200, "document.write('v9.9');");
            break;
        }
        app->versionFileUrl = server.url(QStringLiteral("/downloads/quorvantile/files/qvt-version.js"));

        MessageWatcher watcher;
        QElapsedTimer clock;
        clock.start();
        {
            Watchdog watchdog("the start with a hostile version server", StepBoundSeconds);
            app.start();
        }
        const qint64 waited = clock.elapsed();
        // The whole start must finish within the check's totalSeconds plus two seconds, whatever
        // the server does.
        QVERIFY2(waited < (app->versionCheckLimits.totalSeconds + 2) * 1000, qPrintable(QString::number(waited)));
        QVERIFY(OpenInstance<Window1>() && OpenInstance<Window1>()->isVisible());
        QVERIFY(!app->isQuitting());
        // No message and no opened URL: a failed or refused check stays silent.
        QVERIFY2(watcher.texts.isEmpty(), qPrintable(watcher.texts.join(u'|')));
        QVERIFY(opened.isEmpty());
        if (behaviour == HostileServer::SendsWithoutEnd)
            QVERIFY2(server.bodyBytesSent() < 8 * 1024 * 1024, qPrintable(QString::number(server.bodyBytesSent())));
    }

    // Closing with the preferences on a full disk: the old file stays byte for
    // byte, and the program still ends.
    void closingOnAFullDisk()
    {
        TestApp app;
        const QString path = preferencesPath();
        SmallFileSystem disk;
        QString why;
        // The preferences folder becomes a small mounted file system; where that cannot be
        // mounted, the test is skipped.
        if (!disk.mount(QFileInfo(path).absolutePath(), 64, &why))
            QSKIP(qPrintable(QStringLiteral("no small file system to fill: ") + why));
        writeFile(path, ValidPreferences);
        QVERIFY(disk.fill());

        app.start();
        Window1 *main = OpenInstance<Window1>();
        QVERIFY(main && main->isVisible());
        QCOMPARE(main->TextAreaOutput()->text(), QStringLiteral("/films/"));
        // Changing the crop box makes the text to save differ from the file, so the close has
        // something to write.
        main->cbCrop()->setValue(false);
        main->Close();
        QVERIFY(app->isQuitting());
        QCOMPARE(diskState(path), (DiskState{QStringLiteral("file"), ValidPreferences, {}}));
        // Only the filler and the preferences file remain, so a save that failed left no partial
        // or temporary file behind.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("filler"), QStringLiteral("qvt-prefs.ini")}));
    }
};

QTEST_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
