#include "support/BindMount.h"
#include "support/DiskImage.h"
#include "support/ExfatDrive.h"
#include "support/FileContents.h"
#include "support/FuseView.h"
#include "support/MountNamespace.h"
#include "support/SmallFileSystem.h"
#include "support/StandInTool.h"

#include "app/MovieOutput.h"
#include "platform/FileIdentity.h"
#include "platform/FileSystem.h"
#include "platform/OutputRecord.h"
#include "platform/Paths.h"
#include "platform/UnfinishedFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// While not negative, the number of temporaries the drive was asked to make
// and answered EEXIST for, though no file had the name: a full NTFS drive
// answers so, but not on demand, so the answer is put in at the system call.
std::atomic<int> refusedTemporaries{-1};

} // namespace

extern "C" int openat(int folder, const char *path, int flags, ...)
{
    using Real = int (*)(int, const char *, int, ...);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "openat"));
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    if (refusedTemporaries >= 0 && (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0
        && UnfinishedFile::isUnfinishedName(QFileInfo(QFile::decodeName(path)).fileName())) {
        ++refusedTemporaries;
        errno = EEXIST;
        return -1;
    }
    return real(folder, path, flags, mode);
}

namespace {

enum class Drive { Plain, Tmpfs, Exfat };

// What the tool does in a linked output folder.
enum class InLink { Fails, Refused, Exit0, FillsDrive, Writes };

// How the output folder is moved while the tool runs, after the tool wrote
// its movie, or nothing (`writes` false).
enum class Move { Rename, RenameAndNew, SwapForLink };

// What happens around a run whose movie does not simply take its final name or go.
enum class After {
    TemporaryGone,        // the temporary removed right before the final name is given
    FolderGone,           // the temporary and its folder removed right before the final name is given
    FailedOnPulledCard,   // the tool fails on an exFAT card pulled out and put back meanwhile
    FailedInLockedFolder, // the tool fails once its folder is made read-only
    DriveEnded,           // the tool writes its movie on a bindfs view whose daemon then ends
    CutOffInLockedFolder, // the tool exits 0 with a cut-off movie, and its folder is locked
    NtfsPulled,           // ntfs-3g ends while the tool writes, and the tool exits 0
    UnreadableBlock,      // a block of the movie on a btrfs drive cannot be read (EIO)
    UnreadableInLockedFolder, // the same, and its folder is locked
};

// What happens to the older movie under the final name while the tool runs.
enum class During { Nothing, Deleted, Replaced };

// What becomes of the output folder `out` once the tool wrote its movie.
enum class Change {
    DriveUnmounted,     // `out` is a tmpfs, unmounted lazily
    BindUnmounted,      // `out` bind-mounts `real`, unmounted lazily
    ParentUnsearchable, // `out` is in `parent`, made mode 000
    MovedBeforeRename,  // renamed to `out.moved` right before the final name is given
    MovedThenTaken,     // renamed, and another file put under the final name there
    MovedThenReadOnly,  // renamed, and made read-only
    Removed,            // removed with the temporary in it
    RenamedUnderView,   // `out` is seen through a bindfs view of `real`, and renamed in `real`
    CardReplugged,      // `out` is on an exFAT card pulled out and put back
    CardPulledAtRename, // the same, right before the final name is given
    CardUnmounted,      // `out` is on an exFAT card holding an older movie, unmounted lazily while the tool writes
};

// What the movie's final name holds after the run, though not before it.
enum class Under { OwnSource, QueuedSource, EarlierMovie };

QByteArray contentOf(const QString &path)
{
    // A file its owner may not read (0200) is read all the same.
    const int mode = modeOf(path);
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode | 0400));
    const QByteArray bytes = bytesOf(path);
    ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
    return bytes;
}

// One line of the batch's error text about `path`.
QString errorLine(const QString &path, const char *text)
{
    return QStringLiteral("'%1': %2.\r").arg(path, QLatin1String(text));
}

// An exFAT card in `folder` that can be pulled out while a folder on it is
// open; nullptr, and why, where this machine has none.
std::unique_ptr<ExfatDrive> pullableCard(const QString &folder, QString *whyNot)
{
    auto card = std::make_unique<ExfatDrive>(folder);
    if (!card->isMounted())
        *whyNot = QStringLiteral("no exFAT drive for this case: ") + card->whyNotMounted();
    else if (!card->canBePulled())
        *whyNot = QStringLiteral("only an exFAT drive mounted through exfat-fuse can be pulled out while a folder on it is open");
    else
        return card;
    return nullptr;
}

// `file` synced onto the card, as a tool that closed its file leaves it; then
// the card pulled out while the output folder is held, and put back in.
bool pullOut(ExfatDrive &card, const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced && card.remount(ExfatDrive::Removal::Pulled);
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Locks `folder` so nothing in it can be removed: made immutable, since root
// removes files from every folder whatever its mode, or else read-only.
// The system's reason for a refused removal then, or "" when it cannot be locked.
QString lock(const QString &folder)
{
    if (::geteuid() != 0)
        return ::chmod(QFile::encodeName(folder).constData(), 0555) == 0 ? QStringLiteral("Permission denied") : QString();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    const bool locked = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
        && (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0)
        ::close(fd);
    return locked ? QStringLiteral("Operation not permitted") : QString();
}

void unlock(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL) != 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0)
        ::close(fd);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

// A whole movie of 64 KiB that is found nowhere else on a drive.
QByteArray bigMovie()
{
    QByteArray text(64 * 1024, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(text.data()), text.size() / 4);
    return StandInTool::movie(text);
}

// A temporary work folder, and in it a folder on one kind of drive, for as
// long as the object lives.
class DriveFolder
{
public:
    explicit DriveFolder(Drive drive)
    {
        m_folder = m_work.filePath(QStringLiteral("out"));
        if (drive == Drive::Tmpfs && !m_tmpfs.mount(m_folder, 1024, &m_whyNot))
            m_whyNot = QStringLiteral("no tmpfs for this case: ") + m_whyNot;
        if (drive == Drive::Exfat) {
            m_exfat = std::make_unique<ExfatDrive>(m_work.path());
            if (m_exfat->isMounted())
                m_folder = m_exfat->mountPoint();
            else
                m_whyNot = QStringLiteral("no exFAT drive for this case: ") + m_exfat->whyNotMounted();
        }
        if (m_whyNot.isEmpty())
            QDir().mkpath(m_folder);
    }

    // Why this machine cannot mount such a drive, or "".
    QString whyNot() const { return m_whyNot; }
    QString work() const { return m_work.path(); }
    QString folder() const { return m_folder; }

private:
    QTemporaryDir m_work;
    SmallFileSystem m_tmpfs;
    std::unique_ptr<ExfatDrive> m_exfat;
    QString m_folder;
    QString m_whyNot;
};

} // namespace

// One movie's way from the tool's run to its final name, without a window:
// what stands under the final name afterwards, and what the batch is told.
class TestMovieOutput : public QObject
{
    Q_OBJECT

public:
    // Called by QTEST_MAIN before any thread exists: the test's mounts stay its own.
    static void initMain() { MountNamespace::enter(); }

private slots:
    void commit_data()
    {
        QTest::addColumn<Drive>("drive");
        QTest::addColumn<int>("olderMode"); // -1: no older movie
        QTest::addColumn<During>("during");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<int>("finalMode"); // -1: not checked
        QTest::addColumn<QString>("errorLines");

        const QString taken = QStringLiteral("'@/clip.m4v': another file took this name while the movie was converted, "
                                             "and was left as it is.\r'KEPT': the converted movie was kept under this name.\r");
        for (const Drive drive : {Drive::Plain, Drive::Tmpfs, Drive::Exfat}) {
            const char *on = drive == Drive::Plain ? "plain" : drive == Drive::Tmpfs ? "tmpfs" : "exFAT";
            QTest::addRow("%s: nothing there", on) << drive << -1 << During::Nothing << true << -1 << QString();
            QTest::addRow("%s: over an older movie", on) << drive << 0644 << During::Nothing << true << -1 << QString();
            QTest::addRow("%s: the older movie deleted meanwhile", on)
                << drive << 0644 << During::Deleted << true << -1 << QString();
            QTest::addRow("%s: the older movie replaced meanwhile", on)
                << drive << 0644 << During::Replaced << false << -1 << taken;
        }
        // exFAT keeps no permissions: these only where the drive does.
        for (const Drive drive : {Drive::Plain, Drive::Tmpfs}) {
            const char *on = drive == Drive::Plain ? "plain" : "tmpfs";
            QTest::addRow("%s: an older movie at 0640", on) << drive << 0640 << During::Nothing << true << 0640 << QString();
            QTest::addRow("%s: an older movie its owner may write, not read", on)
                << drive << 0200 << During::Nothing << true << 0200 << QString();
            QTest::addRow("%s: an older movie with set-user-ID, set-group-ID and sticky bits", on)
                << drive << 07755 << During::Nothing << true << 0755 << QString();
        }
    }

    void commit()
    {
        QFETCH(Drive, drive);
        QFETCH(int, olderMode);
        QFETCH(During, during);
        QFETCH(bool, ready);
        QFETCH(int, finalMode);
        QFETCH(QString, errorLines);

        const DriveFolder place(drive);
        if (!place.whyNot().isEmpty())
            QSKIP(qPrintable(place.whyNot()));
        const QString folder = place.folder();
        QVERIFY(QFileInfo(folder).isDir());
        const QString source = place.work() + QStringLiteral("/clip.mp4");
        QVERIFY(write(source, "source"));
        const QString output = folder + QStringLiteral("/clip.m4v");
        if (olderMode >= 0) {
            QVERIFY(write(output, "older movie"));
            QCOMPARE(::chmod(QFile::encodeName(output).constData(), mode_t(olderMode)), 0);
        }
        const QByteArray movie = StandInTool::movie("movie from clip.mp4");
        const QString intruder = place.work() + QStringLiteral("/intruder");
        QVERIFY(write(intruder, "another copy's movie"));

        QString temporary;
        OutputRecord written;
        const MovieOutput::Result result = MovieOutput::convert(
            {.label = source, .source = source, .output = output}, QueuedSources(), written,
            [&](const QString &path) {
                temporary = path;
                write(path, movie);
                if (during == During::Deleted)
                    QFile::remove(output);
                else if (during == During::Replaced)
                    QFile::remove(output), QFile::copy(intruder, output);
                return MovieOutput::ToolRun{.programEnded = false, .exitCode = 0, .output = QStringLiteral("done")};
            });

        QCOMPARE(result.ready, ready);
        QVERIFY(!result.programEnded);
        // "@" stands for the folder, KEPT for the temporary's path.
        QCOMPARE(result.errorLines, QString(errorLines).replace(QLatin1String("KEPT"), temporary).replace(QLatin1Char('@'), folder));
        QCOMPARE(contentOf(output), ready ? movie : QByteArray("another copy's movie"));
        if (finalMode >= 0)
            QCOMPARE(modeOf(output), finalMode);
        // Nothing else is left: the kept movie alone, when it could not take its name.
        QStringList expected{QStringLiteral("clip.m4v")};
        if (!ready)
            expected.append(QFileInfo(temporary).fileName());
        expected.sort();
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expected);
        if (!ready)
            QCOMPARE(contentOf(temporary), movie);
    }

    // What each drive can do: swap two names in one step (then an older
    // movie is replaced by a swap that is checked, and undone when what came
    // out is not the file noted before the run), and keep a file's number.
    void whatTheDriveCanDo_data()
    {
        QTest::addColumn<Drive>("drive");
        QTest::addColumn<FileSystem::Exchange>("expected");
        QTest::addColumn<bool>("numbersLast");
        QTest::newRow("plain") << Drive::Plain << FileSystem::Exchange::Done << true;
        QTest::newRow("tmpfs") << Drive::Tmpfs << FileSystem::Exchange::Done << true;
        QTest::newRow("exFAT") << Drive::Exfat << FileSystem::Exchange::Unsupported << false;
    }

    void whatTheDriveCanDo()
    {
        QFETCH(Drive, drive);
        QFETCH(FileSystem::Exchange, expected);
        QFETCH(bool, numbersLast);
        const DriveFolder place(drive);
        if (!place.whyNot().isEmpty())
            QSKIP(qPrintable(place.whyNot()));
        const QString folder = place.folder();
        QVERIFY(QFileInfo(folder).isDir());
        const QString a = folder + QStringLiteral("/a");
        const QString b = folder + QStringLiteral("/b");
        QVERIFY(write(a, "a"));
        QVERIFY(write(b, "b"));
        QCOMPARE(FileSystem::exchange(a, b), expected);
        QCOMPARE(contentOf(a), expected == FileSystem::Exchange::Done ? QByteArray("b") : QByteArray("a"));
        QCOMPARE(contentOf(b), expected == FileSystem::Exchange::Done ? QByteArray("a") : QByteArray("b"));
        QCOMPARE(FileIdentity::driveAt(a, 0).numbersLast, numbersLast);
        QCOMPARE(FileIdentity::driveAt(folder, 0).numbersLast, numbersLast);
    }

    // ~/Videos as a link to a folder on another drive: a folder like any
    // other. The temporary goes whatever happens, and the reason is the real one.
    void linkedOutputFolder_data()
    {
        QTest::addColumn<InLink>("tool");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("errorLines"); // "@": the output through the link

        QTest::newRow("the tool fails") << InLink::Fails << false << QStringLiteral("Error 1\rno luck\r");
        QTest::newRow("refused before the run")
            << InLink::Refused << false
            << QStringLiteral("'LABEL': not converted because a folder has the name of its output file.\r");
        QTest::newRow("exit 0 without output")
            << InLink::Exit0 << false << QStringLiteral("Error 0\rnothing to do\r'@': no output file was written.\r");
        QTest::newRow("a full drive")
            << InLink::FillsDrive << false
            << QStringLiteral("'@': the converted movie is incomplete because the drive is full, so it was not kept.\r");
        QTest::newRow("a good movie") << InLink::Writes << true << QString();
    }

    void linkedOutputFolder()
    {
        QFETCH(InLink, tool);
        QFETCH(bool, ready);
        QFETCH(QString, errorLines);

        QTemporaryDir work;
        const QString real = work.filePath(QStringLiteral("drive/Videos"));
        SmallFileSystem small;
        if (tool == InLink::FillsDrive) {
            QString why;
            if (!small.mount(real, 2048, &why))
                QSKIP(qPrintable(QStringLiteral("no tmpfs for this case: ") + why));
        }
        QVERIFY(QDir().mkpath(real));
        const QString linked = work.filePath(QStringLiteral("Videos"));
        QVERIFY(QFile::link(real, linked));
        const QString source = work.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(write(source, "source"));
        const QString output = linked + QStringLiteral("/clip.m4v");
        if (tool == InLink::Refused)
            QVERIFY(QDir().mkpath(output));
        const QByteArray movie = StandInTool::movie("movie from clip.mp4");

        OutputRecord written;
        bool ran = false;
        const MovieOutput::Result result = MovieOutput::convert(
            {.label = QStringLiteral("LABEL"), .source = source, .output = output}, QueuedSources(), written,
            [&](const QString &path) {
                ran = true;
                MovieOutput::ToolRun run{.programEnded = false, .exitCode = 0, .output = {}};
                switch (tool) {
                case InLink::Fails:
                    write(path, "the start of a movie");
                    run.exitCode = 1;
                    run.output = QStringLiteral("no luck");
                    break;
                case InLink::Exit0:
                    run.output = QStringLiteral("nothing to do");
                    break;
                case InLink::FillsDrive: {
                    // An MP4 whose movie data never ends: what the tool leaves on a full drive.
                    QFile file(path);
                    file.open(QIODevice::WriteOnly);
                    file.write(movie.left(32));
                    const QByteArray block(64 * 1024, 'x');
                    while (file.write(block) == block.size() && file.flush()) {
                    }
                    break;
                }
                case InLink::Refused:
                case InLink::Writes:
                    write(path, movie);
                    break;
                }
                return run;
            });

        QCOMPARE(ran, tool != InLink::Refused);
        QCOMPARE(result.ready, ready);
        QCOMPARE(result.errorLines, QString(errorLines).replace(QLatin1Char('@'), output));
        QStringList expected;
        if (ready || tool == InLink::Refused)
            expected.append(QStringLiteral("clip.m4v"));
        QCOMPARE(QDir(real).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), expected);
        if (ready)
            QCOMPARE(contentOf(output), movie);
        // Nothing of the cut-off movie keeps the drive full for the next one.
        if (tool == InLink::FillsDrive)
            QVERIFY(!FileSystem::driveIsFull(real));
    }

    // The output folder moved while the tool runs: the movie takes its name in
    // the folder it was made in, and nothing is written or removed through
    // the path, which names another folder by then.
    void folderMovedDuringTheRun_data()
    {
        QTest::addColumn<Drive>("drive");
        QTest::addColumn<Move>("move");
        QTest::addColumn<bool>("writes");
        for (const Drive drive : {Drive::Plain, Drive::Exfat}) {
            const char *on = drive == Drive::Plain ? "plain" : "exFAT";
            QTest::addRow("%s: renamed", on) << drive << Move::Rename << true;
            QTest::addRow("%s: renamed, and a new folder made under its name", on) << drive << Move::RenameAndNew << true;
            QTest::addRow("%s: renamed before the tool wrote anything", on) << drive << Move::Rename << false;
            QTest::addRow("%s: renamed, and a new folder made under its name, before the tool opened its output", on)
                << drive << Move::RenameAndNew << false;
        }
        // exFAT has no links.
        QTest::newRow("plain: swapped for a link") << Drive::Plain << Move::SwapForLink << true;
        QTest::newRow("plain: swapped for a link before the tool wrote anything") << Drive::Plain << Move::SwapForLink << false;
    }

    void folderMovedDuringTheRun()
    {
        QFETCH(Drive, drive);
        QFETCH(Move, move);
        QFETCH(bool, writes);

        const DriveFolder place(drive);
        if (!place.whyNot().isEmpty())
            QSKIP(qPrintable(place.whyNot()));
        const QString out = place.folder() + QStringLiteral("/out");
        const QString moved = place.folder() + QStringLiteral("/out.moved");
        const QString elsewhere = place.folder() + QStringLiteral("/out.elsewhere");
        QVERIFY(QDir().mkpath(out));
        const QString source = place.work() + QStringLiteral("/clip.mp4");
        QVERIFY(write(source, "source"));
        const QString output = out + QStringLiteral("/clip.m4v");
        const QByteArray movie = StandInTool::movie("movie from clip.mp4");

        QString temporary;
        OutputRecord written;
        const MovieOutput::Result result = MovieOutput::convert(
            {.label = source, .source = source, .output = output}, QueuedSources(), written, [&](const QString &path) {
                temporary = path;
                if (writes)
                    write(path, movie);
                QDir().rename(out, moved);
                if (move == Move::RenameAndNew)
                    QDir().mkpath(out);
                if (move == Move::SwapForLink)
                    QDir().mkpath(elsewhere), QFile::link(elsewhere, out);
                // A tool that opens its output only now writes into the new folder.
                if (!writes && move == Move::RenameAndNew)
                    write(path, movie);
                return MovieOutput::ToolRun{.programEnded = false, .exitCode = 0, .output = QStringLiteral("done")};
            });

        const QString now = moved + QStringLiteral("/clip.m4v");
        QCOMPARE(result.ready, writes);
        if (writes) {
            QCOMPARE(result.errorLines,
                     QStringLiteral("'%1': the output folder was moved or replaced while the movie was converted, so the "
                                    "movie took its name in the folder where it was made and is not at this path.\r"
                                    "'%2': the converted movie is now under this name.\r")
                         .arg(output, now));
            QCOMPARE(contentOf(now), movie);
        } else if (move == Move::RenameAndNew) {
            QCOMPARE(result.errorLines,
                     QStringLiteral("'%1': the movie's temporary file was no longer where it was made, since its folder "
                                    "was moved or replaced.\r'%2': the movie's temporary file was made under this name.\r")
                         .arg(output, temporary));
        } else {
            // Nothing is where the temporary was made: the tool's own words tell why.
            QCOMPARE(result.errorLines, QStringLiteral("Error 0\rdone\r'%1': no output file was written.\r").arg(output));
        }
        const auto entries = [](const QString &folder) {
            return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        };
        // The movie alone in the folder it was made in; nothing through the path.
        QCOMPARE(entries(moved), writes ? QStringList{QStringLiteral("clip.m4v")} : QStringList());
        if (move != Move::Rename) {
            // The tool's late file is left where it wrote it: nothing proves it the program's own.
            const QStringList late{QFileInfo(temporary).fileName()};
            QCOMPARE(entries(move == Move::SwapForLink ? elsewhere : out),
                     move == Move::RenameAndNew && !writes ? late : QStringList());
        }
        // The list knows the movie where it is now: the same source converts over it again.
        if (writes) {
            QCOMPARE(written.claimOf(Paths::FileKey(now), source), OutputRecord::Claim::OwnMovie);
            QCOMPARE(written.claimOf(Paths::FileKey(now), place.work() + QStringLiteral("/other.mp4")),
                     OutputRecord::Claim::OtherSource);
        }
    }

    // The output folder removed, unmounted, moved or shut after the tool
    // wrote: the batch is told where the movie is, or that it is gone, and
    // never that it is at a path that does not show it.
    void outputFolderChangedUnderTheRun_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("ready");
        // "<out>": the output path, "<moved>": the folder `out` was renamed to,
        // "<temporary>": the path the tool wrote to, "<temporary name>": its file name.
        QTest::addColumn<QString>("errorLines");

        const char *removed = "the output folder was removed while the movie was converted, and the movie with it";
        const char *unreachable = "the output folder could no longer be reached after the movie was converted (its drive "
                                  "was unmounted, or the folder was moved out of reach), so the movie is not at this path";
        const char *temporaryHere = "the movie's temporary file is under this name";
        const char *driveStopped = "the drive of the output folder stopped answering (Transport endpoint is not "
                                   "connected), so the movie could not be checked and did not take this name";
        const char *stoppedAtName = "the drive of the output folder stopped answering (Transport endpoint is not "
                                    "connected) before the movie could be seen under this name";
        const char *named = "the movie was given this name in its output folder, to which no path leads any more (its "
                            "drive was unmounted, or the folder was moved out of reach), so it is not at this path";
        const char *namedOverOlder = "the movie was given this name in its output folder, to which no path leads any "
                                     "more (its drive was unmounted, or the folder was moved out of reach), so it is not "
                                     "at this path; the older file that had this name there was replaced";
        const char *moved = "the output folder was moved or replaced while the movie was converted, so the movie took "
                            "its name in the folder where it was made and is not at this path";
        const char *nowHere = "the converted movie is now under this name";
        const char *kept = "the converted movie was kept under this name";
        const char *refused = "the converted movie could not be given this name (Permission denied)";
        const char *taken = "another file took this name while the movie was converted, and was left as it is";
        const QString out = QStringLiteral("<out>");
        const QString movedFinal = QStringLiteral("<moved>/clip.m4v");
        const QString movedKept = QStringLiteral("<moved>/<temporary name>");

        // The rename goes through the held folder: the movie takes its name where no path shows it.
        QTest::newRow("the output drive unmounted lazily") << Change::DriveUnmounted << false << errorLine(out, named);
        QTest::newRow("a bind-mounted output folder unmounted lazily")
            << Change::BindUnmounted << false << errorLine(out, named);
        QTest::newRow("an exFAT card with an older movie unmounted lazily while the tool writes")
            << Change::CardUnmounted << false << errorLine(out, namedOverOlder);
        QTest::newRow("a parent made unsearchable") << Change::ParentUnsearchable << true << QString();
        QTest::newRow("moved between the last check and the rename")
            << Change::MovedBeforeRename << true << errorLine(out, moved) + errorLine(movedFinal, nowHere);
        QTest::newRow("moved, then a file under the final name in the moved folder")
            << Change::MovedThenTaken << false << errorLine(movedFinal, taken) + errorLine(movedKept, kept);
        QTest::newRow("moved, then the moved folder made read-only")
            << Change::MovedThenReadOnly << false << errorLine(movedFinal, refused) + errorLine(movedKept, kept);
        QTest::newRow("the output folder removed after the tool wrote") << Change::Removed << false << errorLine(out, removed);
        QTest::newRow("a bindfs view whose folder is renamed underneath it")
            << Change::RenamedUnderView << false << errorLine(out, unreachable);
        QTest::newRow("an exFAT card taken out and put back")
            << Change::CardReplugged << false
            << QStringLiteral("Error 0\rdone\r") + errorLine(out, driveStopped)
                   + errorLine(QStringLiteral("<temporary>"), temporaryHere);
        // The same rule as at the check: the drive's end is said, and the temporary named.
        QTest::newRow("an exFAT card taken out and put back right before the final name is given")
            << Change::CardPulledAtRename << false
            << errorLine(out, stoppedAtName) + errorLine(QStringLiteral("<temporary>"), temporaryHere);
    }

    void outputFolderChangedUnderTheRun()
    {
        QFETCH(Change, change);
        QFETCH(bool, ready);
        QFETCH(QString, errorLines);

        const bool ordinaryUserOnly = change == Change::ParentUnsearchable || change == Change::MovedThenReadOnly;
        if (ordinaryUserOnly && ::geteuid() == 0)
            QSKIP("root searches and writes every folder whatever its mode: this case runs as an ordinary user");

        QTemporaryDir work;
        const QString real = work.filePath(QStringLiteral("real"));
        // The folder `out` is in.
        QString place = work.path();
        SmallFileSystem tmpfs;
        std::unique_ptr<BindMount> bind;
        std::unique_ptr<FuseView> view;
        std::unique_ptr<ExfatDrive> card;
        QString why;
        switch (change) {
        case Change::DriveUnmounted:
            if (!tmpfs.mount(work.filePath(QStringLiteral("out")), 1024, &why))
                QSKIP(qPrintable(QStringLiteral("no tmpfs for this case: ") + why));
            break;
        case Change::BindUnmounted:
            QVERIFY(QDir().mkpath(real));
            bind = std::make_unique<BindMount>(real, work.filePath(QStringLiteral("out")));
            if (!bind->isMounted())
                QSKIP(qPrintable(QStringLiteral("no bind mount for this case: ") + bind->whyNotMounted()));
            break;
        case Change::ParentUnsearchable:
            place = work.filePath(QStringLiteral("parent"));
            break;
        case Change::RenamedUnderView:
            QVERIFY(QDir().mkpath(real + QStringLiteral("/out")));
            place = work.filePath(QStringLiteral("view"));
            view = std::make_unique<FuseView>(FuseView::Tool::Bindfs, real, place);
            if (!view->isMounted())
                QSKIP(qPrintable(QStringLiteral("no bindfs view for this case: ") + view->whyNotMounted()));
            break;
        case Change::CardReplugged:
        case Change::CardPulledAtRename:
            card = pullableCard(work.path(), &why);
            if (!card)
                QSKIP(qPrintable(why));
            place = card->mountPoint();
            break;
        case Change::CardUnmounted:
            card = std::make_unique<ExfatDrive>(work.path());
            if (!card->isMounted())
                QSKIP(qPrintable(QStringLiteral("no exFAT drive for this case: ") + card->whyNotMounted()));
            place = card->mountPoint();
            break;
        case Change::MovedBeforeRename:
        case Change::MovedThenTaken:
        case Change::MovedThenReadOnly:
        case Change::Removed:
            break;
        }
        const QString out = place + QStringLiteral("/out");
        const QString moved = place + QStringLiteral("/out.moved");
        QVERIFY(QDir().mkpath(out));
        // Searchable and writable again, whatever the case left, so the work folder goes.
        const auto modesBack = qScopeGuard([&] {
            ::chmod(QFile::encodeName(place).constData(), 0755);
            ::chmod(QFile::encodeName(moved).constData(), 0755);
        });
        const QString source = work.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(write(source, "source"));
        const QString output = out + QStringLiteral("/clip.m4v");
        const QByteArray movie = StandInTool::movie("movie from clip.mp4");
        // The card's folder, held by the test to look into once no path leads to it.
        int held = -1;
        const auto heldClosed = qScopeGuard([&] {
            if (held >= 0)
                ::close(held);
        });
        if (change == Change::CardUnmounted) {
            QVERIFY(write(output, "older movie"));
            held = ::open(QFile::encodeName(out).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(held >= 0);
        }
        QString temporary;
        bool changed = false;
        std::function<void()> beforeFinalName;
        if (change == Change::MovedBeforeRename)
            beforeFinalName = [&] { QDir().rename(out, moved); };
        if (change == Change::CardPulledAtRename)
            beforeFinalName = [&] { changed = pullOut(*card, temporary); };

        OutputRecord written;
        const MovieOutput::Result result = MovieOutput::convert(
            {.label = source, .source = source, .output = output}, QueuedSources(), written, [&](const QString &path) {
                temporary = path;
                write(path, movie);
                switch (change) {
                case Change::DriveUnmounted:
                case Change::BindUnmounted:
                    changed = ::umount2(QFile::encodeName(out).constData(), MNT_DETACH) == 0;
                    break;
                case Change::ParentUnsearchable:
                    changed = ::chmod(QFile::encodeName(place).constData(), 0) == 0;
                    break;
                case Change::MovedBeforeRename:
                    changed = true;
                    break;
                case Change::MovedThenTaken:
                    changed = QDir().rename(out, moved) && write(moved + QStringLiteral("/clip.m4v"), "another file");
                    break;
                case Change::MovedThenReadOnly:
                    changed = QDir().rename(out, moved)
                        && ::chmod(QFile::encodeName(moved).constData(), 0555) == 0;
                    break;
                case Change::Removed:
                    changed = QFile::remove(path) && QDir().rmdir(out);
                    break;
                case Change::RenamedUnderView:
                    changed = QDir().rename(real + QStringLiteral("/out"), real + QStringLiteral("/out.moved"));
                    break;
                case Change::CardReplugged:
                    changed = pullOut(*card, path);
                    break;
                case Change::CardPulledAtRename:
                    break;
                case Change::CardUnmounted: {
                    // The tool holds its output open and goes on writing on the detached card.
                    QFile file(path);
                    changed = file.open(QIODevice::WriteOnly) && card->detach() && file.write(movie) == movie.size();
                    break;
                }
                }
                return MovieOutput::ToolRun{.programEnded = false, .exitCode = 0, .output = QStringLiteral("done")};
            },
            beforeFinalName);
        if ((change == Change::CardReplugged || change == Change::CardPulledAtRename) && !card->isMounted())
            QFAIL(qPrintable(QStringLiteral("the card was not put back: ") + card->whyNotMounted()));
        QVERIFY2(changed, "the case's change to the output folder was not made");

        const QString temporaryName = QFileInfo(temporary).fileName();
        // Its text says more than `ready` alone.
        QCOMPARE(result.errorLines, QString(errorLines)
                                        .replace(QLatin1String("<out>"), output)
                                        .replace(QLatin1String("<moved>"), moved)
                                        .replace(QLatin1String("<temporary name>"), temporaryName)
                                        .replace(QLatin1String("<temporary>"), temporary));
        QCOMPARE(result.ready, ready);
        QVERIFY(!result.programEnded);

        const auto entries = [](const QString &folder) {
            return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        };
        const QString movedFinal = moved + QStringLiteral("/clip.m4v");
        const QString movedKept = moved + QLatin1Char('/') + temporaryName;
        switch (change) {
        case Change::DriveUnmounted:
            // The movie went with the drive; the path shows the folder the drive was mounted on.
            QVERIFY(QFileInfo(out).isDir());
            QCOMPARE(entries(out), QStringList());
            break;
        case Change::BindUnmounted:
            // The detached mount still takes the rename: the movie has its name,
            // whole and alone, in the folder the mount showed.
            QCOMPARE(entries(real), QStringList{QStringLiteral("clip.m4v")});
            QCOMPARE(contentOf(real + QStringLiteral("/clip.m4v")), movie);
            QCOMPARE(entries(out), QStringList());
            break;
        case Change::CardUnmounted: {
            // On the card, the movie alone under its name; the path shows the folder the card was mounted on.
            const QString onCard = QStringLiteral("/proc/self/fd/%1").arg(held);
            QCOMPARE(entries(onCard), QStringList{QStringLiteral("clip.m4v")});
            QCOMPARE(contentOf(onCard + QStringLiteral("/clip.m4v")), movie);
            QCOMPARE(entries(out), QStringList());
            break;
        }
        case Change::ParentUnsearchable:
            QCOMPARE(::chmod(QFile::encodeName(place).constData(), 0755), 0);
            QCOMPARE(entries(out), QStringList{QStringLiteral("clip.m4v")});
            QCOMPARE(contentOf(output), movie);
            break;
        case Change::MovedBeforeRename:
            QCOMPARE(entries(moved), QStringList{QStringLiteral("clip.m4v")});
            QCOMPARE(contentOf(movedFinal), movie);
            QVERIFY(!QFileInfo::exists(out));
            break;
        case Change::MovedThenTaken:
            QCOMPARE(contentOf(movedKept), movie);
            QCOMPARE(contentOf(movedFinal), QByteArray("another file"));
            break;
        case Change::MovedThenReadOnly:
            QCOMPARE(::chmod(QFile::encodeName(moved).constData(), 0755), 0);
            QCOMPARE(entries(moved), QStringList{temporaryName});
            QCOMPARE(contentOf(movedKept), movie);
            break;
        case Change::Removed:
            QVERIFY(!QFileInfo::exists(out));
            break;
        case Change::RenamedUnderView: {
            // Out of the view's reach, the movie stays where the folder went, under its own name.
            const QString there = real + QStringLiteral("/out.moved");
            QCOMPARE(entries(there), QStringList{temporaryName});
            QVERIFY(UnfinishedFile::isUnfinishedName(temporaryName));
            QCOMPARE(contentOf(there + QLatin1Char('/') + temporaryName), movie);
            break;
        }
        case Change::CardReplugged:
        case Change::CardPulledAtRename:
            // Back on the card, whole, under its own name; nothing under the final name.
            QCOMPARE(entries(out), QStringList{temporaryName});
            QCOMPARE(contentOf(temporary), movie);
            break;
        }
    }

    // Each line after a run says what happened: a temporary is named only
    // where it is seen, one that could not be removed is named, and a drive
    // that stopped answering is no cut-off movie.
    void linesAfterTheRun_data()
    {
        QTest::addColumn<After>("after");
        // "<out>": the output path, "<temporary>": the path the tool wrote to.
        QTest::addColumn<QString>("errorLines");
        QTest::addColumn<bool>("temporaryStays");

        const QString out = QStringLiteral("<out>");
        const QString temporary = QStringLiteral("<temporary>");
        const QString failed = QStringLiteral("Error 4\rno luck\r");
        const char *here = "the movie's temporary file is under this name";
        QTest::newRow("the temporary removed right before the final name is given")
            << After::TemporaryGone
            << errorLine(out, "the converted movie was no longer under its temporary name, so it could not be given this name")
            << false;
        QTest::newRow("the temporary and its folder removed right before the final name is given")
            << After::FolderGone
            << errorLine(out, "the output folder was removed while the movie was converted, and the movie with it") << false;
        QTest::newRow("the tool fails on a card pulled out and put back")
            << After::FailedOnPulledCard
            << failed + errorLine(out, "the movie's temporary file could not be removed (Transport endpoint is not connected)")
                   + errorLine(temporary, here)
            << true;
        QTest::newRow("the tool fails once its folder is made read-only")
            << After::FailedInLockedFolder
            << failed + errorLine(out, "the movie's temporary file could not be removed (Permission denied)")
                   + errorLine(temporary, here)
            << true;
        // The drive's end is seen, not when it came: the tool's own words are kept.
        const QString stopped = QStringLiteral("Error 0\rdone\r")
            + errorLine(out, "the drive of the output folder stopped answering (Transport endpoint is not connected), so "
                             "the movie could not be checked and did not take this name")
            + errorLine(temporary, "the movie's temporary file was made under this name");
        QTest::newRow("the FUSE drive of the folder ends after the tool wrote") << After::DriveEnded << stopped << true;
        QTest::newRow("an NTFS drive pulled out while the tool writes") << After::NtfsPulled << stopped << true;
        // "<locked>": the system's reason for a removal from a locked folder.
        QTest::newRow("a cut-off movie in a folder locked meanwhile")
            << After::CutOffInLockedFolder
            << errorLine(out, "the converted movie is incomplete although the tool reported success, so it did not take "
                              "this name")
                   + errorLine(out, "the movie's temporary file could not be removed (<locked>)") + errorLine(temporary, here)
            << true;
        // The drive answers: the movie cannot be shown whole, and the file is the program's own.
        QTest::newRow("a block of the movie that cannot be read")
            << After::UnreadableBlock
            << errorLine(out, "the converted movie could not be read back (Input/output error), so it could not be checked "
                              "and was not kept")
            << false;
        QTest::newRow("a block of the movie that cannot be read, in a folder locked meanwhile")
            << After::UnreadableInLockedFolder
            << errorLine(out, "the converted movie could not be read back (Input/output error), so it could not be checked "
                              "and did not take this name")
                   + errorLine(out, "the movie's temporary file could not be removed (<locked>)") + errorLine(temporary, here)
            << true;
    }

    void linesAfterTheRun()
    {
        QFETCH(After, after);
        QFETCH(QString, errorLines);
        QFETCH(bool, temporaryStays);

        if (after == After::FailedInLockedFolder && ::geteuid() == 0)
            QSKIP("root removes files from every folder whatever its mode: this case runs as an ordinary user");
        QTemporaryDir work;
        const QString real = work.filePath(QStringLiteral("real"));
        QString place = work.path();
        std::unique_ptr<ExfatDrive> card;
        std::unique_ptr<FuseView> view;
        std::unique_ptr<DiskImage> disk;
        const bool unreadable = after == After::UnreadableBlock || after == After::UnreadableInLockedFolder;
        if (after == After::NtfsPulled || unreadable) {
            disk = std::make_unique<DiskImage>(unreadable ? DiskImage::Kind::Btrfs : DiskImage::Kind::Ntfs, work.path());
            if (!disk->isMounted())
                QSKIP(qPrintable((unreadable ? QStringLiteral("no btrfs drive for this case: ")
                                             : QStringLiteral("no NTFS drive for this case: "))
                                 + disk->whyNotMounted()));
            place = disk->mountPoint();
        }
        if (after == After::FailedOnPulledCard) {
            QString why;
            card = pullableCard(work.path(), &why);
            if (!card)
                QSKIP(qPrintable(why));
            place = card->mountPoint();
        }
        if (after == After::DriveEnded) {
            QVERIFY(QDir().mkpath(real + QStringLiteral("/out")));
            place = work.filePath(QStringLiteral("view"));
            view = std::make_unique<FuseView>(FuseView::Tool::Bindfs, real, place);
            if (!view->isMounted())
                QSKIP(qPrintable(QStringLiteral("no bindfs view for this case: ") + view->whyNotMounted()));
        }
        const QString out = place + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(out));
        const auto modeBack = qScopeGuard([&] { unlock(out); });
        const QString source = work.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(write(source, "source"));
        const QString output = out + QStringLiteral("/clip.m4v");
        const QByteArray movie = unreadable ? bigMovie() : StandInTool::movie("movie from clip.mp4");
        QString locked;
        QString notSpoilt;

        QString temporary;
        std::function<void()> beforeFinalName;
        if (after == After::TemporaryGone)
            beforeFinalName = [&] { QFile::remove(temporary); };
        if (after == After::FolderGone)
            beforeFinalName = [&] { QFile::remove(temporary), QDir().rmdir(out); };
        OutputRecord written;
        const MovieOutput::Result result = MovieOutput::convert(
            {.label = source, .source = source, .output = output}, QueuedSources(), written,
            [&](const QString &path) {
                temporary = path;
                MovieOutput::ToolRun run{.programEnded = false, .exitCode = 0, .output = QStringLiteral("done")};
                switch (after) {
                case After::TemporaryGone:
                case After::FolderGone:
                    write(path, movie);
                    break;
                case After::FailedOnPulledCard:
                case After::FailedInLockedFolder:
                    if (after == After::FailedOnPulledCard)
                        pullOut(*card, path);
                    else
                        ::chmod(QFile::encodeName(out).constData(), 0555);
                    run.exitCode = 4;
                    run.output = QStringLiteral("no luck");
                    break;
                case After::DriveEnded:
                    write(path, movie);
                    view->endDaemon();
                    break;
                case After::CutOffInLockedFolder:
                    write(path, movie.left(movie.size() - 4));
                    locked = lock(out);
                    break;
                case After::NtfsPulled: {
                    QFile file(path);
                    file.open(QIODevice::WriteOnly);
                    file.write(movie.left(movie.size() / 2));
                    file.flush();
                    disk->pull();
                    file.write(movie.mid(movie.size() / 2));
                    break;
                }
                case After::UnreadableBlock:
                case After::UnreadableInLockedFolder:
                    write(path, movie);
                    disk->spoilFirstBlock(path, &notSpoilt);
                    if (after == After::UnreadableInLockedFolder)
                        locked = lock(out);
                    break;
                }
                return run;
            },
            beforeFinalName);
        if (card && !card->isMounted())
            QFAIL(qPrintable(QStringLiteral("the card was not put back: ") + card->whyNotMounted()));
        if (!notSpoilt.isEmpty())
            QFAIL(qPrintable(QStringLiteral("the movie's first block could not be spoilt: ") + notSpoilt));
        if (errorLines.contains(QLatin1String("<locked>")) && locked.isEmpty())
            QSKIP("the output folder cannot be locked on this drive");

        QCOMPARE(result.errorLines, QString(errorLines)
                                        .replace(QLatin1String("<out>"), output)
                                        .replace(QLatin1String("<temporary>"), temporary)
                                        .replace(QLatin1String("<locked>"), locked));
        QVERIFY(!result.ready);
        // Left where the program could not remove it, and nowhere else; no
        // path shows a pulled NTFS drive any more.
        const QString name = QFileInfo(temporary).fileName();
        const QString folder = after == After::DriveEnded ? real + QStringLiteral("/out") : out;
        if (after != After::NtfsPulled)
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                     temporaryStays ? QStringList{name} : QStringList());
        // The drive ended with the tool's movie whole on it.
        if (after == After::DriveEnded)
            QCOMPARE(contentOf(folder + QLatin1Char('/') + name), movie);
    }

    // Once the temporary is found gone from a FUSE drive, the kernel's cache
    // of the drive's answers is let run out with the event loop running: the
    // windows keep painting meanwhile, as in the batch's other waits.
    void waitOnAFuseDriveRunsTheEventLoop()
    {
        QTemporaryDir work;
        const QString real = work.filePath(QStringLiteral("real"));
        QVERIFY(QDir().mkpath(real + QStringLiteral("/out")));
        const QString place = work.filePath(QStringLiteral("view"));
        const FuseView view(FuseView::Tool::Bindfs, real, place);
        if (!view.isMounted())
            QSKIP(qPrintable(QStringLiteral("no bindfs view for this case: ") + view.whyNotMounted()));
        const QString source = work.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(write(source, "source"));
        const QString output = place + QStringLiteral("/out/clip.m4v");

        bool timerRan = false;
        OutputRecord written;
        const MovieOutput::Result result = MovieOutput::convert(
            {.label = source, .source = source, .output = output}, QueuedSources(), written, [&](const QString &path) {
                // A tool that takes its output away and exits 0.
                QFile::remove(path);
                QTimer::singleShot(100, [&] { timerRan = true; });
                return MovieOutput::ToolRun{.programEnded = false, .exitCode = 0, .output = QStringLiteral("gone")};
            });

        QVERIFY(timerRan);
        QCOMPARE(result.errorLines, QStringLiteral("Error 0\rgone\r") + errorLine(output, "no output file was written"));
    }

    // What has the final name is looked at again right before the name is
    // given: by then it can be one of the list's own files though it was not
    // before the run. Here a queued path, or a movie the list wrote, is made a
    // second name of the file under the final name while the tool runs.
    void listFileUnderTheFinalNameAfterTheRun_data()
    {
        QTest::addColumn<Under>("under");
        // "<out>": the output path, "<source>": the movie's source, "<temporary>": the path the tool wrote to.
        QTest::addColumn<QString>("errorLines");
        const QString out = QStringLiteral("<out>");
        const QString kept = errorLine(QStringLiteral("<temporary>"), "the converted movie was kept under this name");
        QTest::newRow("its own source")
            << Under::OwnSource
            << errorLine(out, "the converted movie did not take this name, because the file under it is the input file") + kept;
        QTest::newRow("another queued source")
            << Under::QueuedSource
            << errorLine(out, "the converted movie did not take this name, because the file under it is another movie in the list")
                   + kept;
        // The source is named: the output's path is not the one that changed.
        QTest::newRow("a movie the list converted from the source's path before it changed")
            << Under::EarlierMovie
            << errorLine(out, "the converted movie did not take this name, because the file under it is a movie that this "
                              "list converted earlier from the input file's path")
                   + errorLine(QStringLiteral("<source>"), "the file at this path, the input file, has changed since this list "
                                                           "converted it")
                   + kept;
    }

    void listFileUnderTheFinalNameAfterTheRun()
    {
        QFETCH(Under, under);
        QFETCH(QString, errorLines);
        QTemporaryDir work;
        const QString out = work.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        const QString source = work.filePath(QStringLiteral("clip.mp4"));
        const QString other = work.filePath(QStringLiteral("other.mp4"));
        const QString output = out + QStringLiteral("/clip.m4v");
        const QString earlier = out + QStringLiteral("/earlier.m4v");
        // All three of one size, so the sizes noted at the start let them be compared.
        QVERIFY(write(source, "source 1"));
        QVERIFY(write(other, "source 2"));
        QVERIFY(write(output, "older  1"));
        OutputRecord written;
        if (under == Under::EarlierMovie) {
            // Written for the file at the source's path, which then changed.
            QVERIFY(write(earlier, "the movie of the first clip.mp4"));
            written.add(earlier, source);
            QVERIFY(write(source, "source 1, edited"));
        }
        QueuedSources queued;
        queued.insert(source);
        queued.insert(other);
        const QString linked = under == Under::OwnSource ? source : under == Under::QueuedSource ? other : earlier;
        const QByteArray movie = StandInTool::movie("movie from clip.mp4");

        QString temporary;
        const MovieOutput::Result result = MovieOutput::convert(
            {.label = QStringLiteral("LABEL"), .source = source, .output = output}, queued, written,
            [&](const QString &path) {
                temporary = path;
                write(path, movie);
                if (under == Under::EarlierMovie) {
                    QFile::remove(output);
                    ::link(QFile::encodeName(earlier).constData(), QFile::encodeName(output).constData());
                } else {
                    QFile::remove(linked);
                    ::link(QFile::encodeName(output).constData(), QFile::encodeName(linked).constData());
                }
                return MovieOutput::ToolRun{.programEnded = false, .exitCode = 0, .output = QStringLiteral("done")};
            });

        QCOMPARE(result.errorLines, QString(errorLines)
                                        .replace(QLatin1String("<out>"), output)
                                        .replace(QLatin1String("<source>"), source)
                                        .replace(QLatin1String("<temporary>"), temporary));
        QVERIFY(!result.ready);
        const QByteArray standing = under == Under::EarlierMovie ? QByteArray("the movie of the first clip.mp4")
                                                                 : QByteArray("older  1");
        QCOMPARE(contentOf(output), standing);
        QCOMPARE(contentOf(linked), standing);
        QCOMPARE(contentOf(temporary), movie);
    }

    // A drive that says a new name is taken though no file has it (a full
    // NTFS drive that cannot grow the folder's index) says so for any name:
    // its answer is told once, not taken for a clash tried a hundred times.
    void temporaryRefusedThoughNameFree_data()
    {
        QTest::addColumn<bool>("ntfs"); // a full NTFS drive, or a plain folder
        QTest::newRow("a plain folder") << false;
        QTest::newRow("an NTFS drive with an older movie and 200 KiB free") << true;
    }

    void temporaryRefusedThoughNameFree()
    {
        QFETCH(bool, ntfs);
        QTemporaryDir work;
        std::unique_ptr<DiskImage> disk;
        QString place = work.path();
        if (ntfs) {
            disk = std::make_unique<DiskImage>(DiskImage::Kind::Ntfs, work.path());
            if (!disk->isMounted())
                QSKIP(qPrintable(QStringLiteral("no NTFS drive for this case: ") + disk->whyNotMounted()));
            place = disk->mountPoint();
        }
        const QString out = place + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(out));
        const QString output = out + QStringLiteral("/Long.m4v");
        QVERIFY(write(output, QByteArray(300 * 1000, 'o')));
        if (disk)
            QVERIFY(disk->fill(200 * 1024));
        const QString source = work.filePath(QStringLiteral("Long.mp4"));
        QVERIFY(write(source, "source"));

        bool ran = false;
        OutputRecord written;
        refusedTemporaries = 0;
        const MovieOutput::Result result = MovieOutput::convert(
            {.label = QStringLiteral("LABEL"), .source = source, .output = output}, QueuedSources(), written,
            [&](const QString &) {
                ran = true;
                return MovieOutput::ToolRun{.programEnded = false, .exitCode = 0, .output = QStringLiteral("done")};
            });
        const int asked = refusedTemporaries.exchange(-1);

        QCOMPARE(result.errorLines,
                 errorLine(QStringLiteral("LABEL"), "not converted because the drive of the output folder answered that the "
                                                    "name of its temporary file is taken (File exists), though no file has "
                                                    "that name: the drive may be full"));
        QVERIFY(!result.ready);
        QVERIFY(!ran);
        QCOMPARE(asked, 1);
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Long.m4v")});
        QCOMPARE(contentOf(output), QByteArray(300 * 1000, 'o'));
    }
};

QTEST_GUILESS_MAIN(TestMovieOutput)
#include "tst_movieoutput.moc"
