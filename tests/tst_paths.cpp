/*
 * Checks the path helpers that decide whether two paths name one file, join folder and file names,
 * read file identities and stamps, and remove files. initTestCase builds a shared temporary folder
 * holding a clip, a hard link and a symbolic link to it, and a symbolic link to its folder, and
 * at() turns each '@' in a test path into that folder. Tests that need a case-insensitive drive
 * mount an exFAT drive, a bind mount or a tmpfs inside the process's own mount namespace, and skip
 * when a mount cannot be made. Each sameFile row is checked in both argument orders and through
 * FileSet, so the plain call and the set must agree.
 */
#include "support/BindMount.h"
#include "support/ExfatDrive.h"
#include "support/FileAccessChecks.h"
#include "support/MountNamespace.h"
#include "support/SmallFileSystem.h"

#include "platform/FileIdentity.h"
#include "platform/FileStamp.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/UnfinishedFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Whether two paths name one file, over a folder holding a movie under several names.
class TestPaths : public QObject
{
    Q_OBJECT

public:
    // Called by QTEST_MAIN before any thread exists: the test's mounts stay its own.
    static void initMain() { MountNamespace::enter(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(at("@/films")));
        QVERIFY(QDir().mkpath(at("@/out")));
        QVERIFY(write(at("@/films/clip.mp4"), "clip"));
        QVERIFY(write(at("@/films/other.mp4"), "other"));
        // ::link makes a second name for the same file; QFile::link below makes symbolic links
        // only, so the POSIX call is used and must return 0.
        QCOMPARE(::link(QFile::encodeName(at("@/films/clip.mp4")).constData(),
                        QFile::encodeName(at("@/out/hard.m4v")).constData()),
                 0);
        QVERIFY(QFile::link(at("@/films/clip.mp4"), at("@/out/soft.m4v")));
        // alias is a symbolic link to the films folder, so paths through it differ in text but not
        // in target.
        QVERIFY(QFile::link(at("@/films"), at("@/alias")));
    }

    void sameFile_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("one path") << "@/films/clip.mp4" << "@/films/clip.mp4" << true;
        QTest::newRow("letter case") << "@/films/clip.mp4" << "@/FILMS/Clip.MP4" << true;
        // Two spellings of a file that does not exist still count as one.
        QTest::newRow("letter case, neither exists") << "@/out/Movie.M4V" << "@/out/movie.m4v" << true;
        QTest::newRow("// and /./") << "@/films/clip.mp4" << "@//films/./clip.mp4" << true;
        QTest::newRow("through .. to a missing file") << "@/out/new.m4v" << "@/films/../out/new.m4v" << true;
        QTest::newRow("link to the file") << "@/films/clip.mp4" << "@/out/soft.m4v" << true;
        QTest::newRow("link to the folder") << "@/films/clip.mp4" << "@/alias/clip.mp4" << true;
        QTest::newRow("missing file in a linked folder") << "@/films/new.m4v" << "@/alias/new.m4v" << true;
        QTest::newRow("hard link") << "@/films/clip.mp4" << "@/out/hard.m4v" << true;
        QTest::newRow("two files") << "@/films/clip.mp4" << "@/films/other.mp4" << false;
        // A missing file that differs from an existing one only in extension is not the same file.
        QTest::newRow("a missing file beside a file") << "@/films/clip.m4v" << "@/films/clip.mp4" << false;
        // Empty paths never match, not even each other.
        QTest::newRow("empty paths") << "" << "" << false;
        // A NUL inside the path must not be treated as its end; cut there, it would name the clip.
        QTest::newRow("a NUL cutting the path") << QStringLiteral("@/films/clip.mp4") + QChar(0) + QStringLiteral("/x")
                                               << "@/films/clip.mp4" << false;
    }

    void sameFile()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Both orders are checked so sameFile is symmetric, and a one-entry FileSet must give the
        // same answer as the plain call.
        QCOMPARE(Paths::sameFile(at(a), at(b)), same);
        QCOMPARE(Paths::sameFile(at(b), at(a)), same);
        Paths::FileSet set;
        set.insert(Paths::FileKey(at(a)));
        QCOMPARE(set.containsSameFileAs(Paths::FileKey(at(b))), same);
    }

    // exfat-fuse gives each spelling of a name an inode of its own, and a
    // second mount of the drive shares no path with the first.
    void sameFileThroughASecondMountOfACaseInsensitiveDrive()
    {
        QTemporaryDir work;
        // Two mounts of one exFAT drive, the drive and a bind mount of it, so paths through each
        // share no text.
        ExfatDrive drive(work.path());
        if (!drive.isMounted())
            QSKIP(qPrintable(QStringLiteral("no exFAT drive: ") + drive.whyNotMounted()));
        const BindMount bind(drive.mountPoint(), work.filePath(QStringLiteral("exbind")));
        if (!bind.isMounted())
            QSKIP(qPrintable(QStringLiteral("no second mount of the drive: ") + bind.whyNotMounted()));
        QVERIFY(write(drive.mountPoint() + QStringLiteral("/Movie.M4V"), "source"));
        QVERIFY(write(drive.mountPoint() + QStringLiteral("/other.m4v"), "other"));
        const QString source = drive.mountPoint() + QStringLiteral("/Movie.M4V");
        const QString output = work.filePath(QStringLiteral("exbind/movie.m4v"));

        // Through the second mount, other letter case names the same file, while another name or
        // extension does not.
        QVERIFY(Paths::sameFile(source, output));
        QVERIFY(Paths::sameFile(output, source));
        QVERIFY(!Paths::sameFile(source, work.filePath(QStringLiteral("exbind/other.m4v"))));
        QVERIFY(!Paths::sameFile(source, work.filePath(QStringLiteral("exbind/Movie.mp4"))));
        // Taken::Now marks a set used at once; the set built below without it is the kind kept for
        // a while.
        Paths::FileSet sources(Paths::Taken::Now);
        sources.insert(Paths::FileKey(source));
        QVERIFY(sources.containsSameFileAs(Paths::FileKey(output)));
        QVERIFY(!sources.containsSameFileAs(Paths::FileKey(work.filePath(QStringLiteral("exbind/other.m4v")))));

        // A set kept for a while cannot go by this drive's file numbers: a file made in the output's folder tells.
        Paths::FileSet kept;
        kept.insert(Paths::FileKey(source));
        UnfinishedFile probe(output);
        QString why;
        // create must succeed before match is asked; why carries the reason into the failure
        // message.
        QVERIFY2(probe.create(&why), qPrintable(why));
        QCOMPARE(kept.match(Paths::FileKey(output), &probe), Paths::Match::Same);
        QCOMPARE(kept.match(Paths::FileKey(work.filePath(QStringLiteral("exbind/other.m4v"))), &probe),
                 Paths::Match::None);
    }

    // Two spellings are one path only where the drive shows it ignores case:
    // both lead to one file and the folder lists it under one of them.
    void samePathOnDrive_data()
    {
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("hardLinked"); // the files after the first are names of the first
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("unlisted"); // the folder of `a` cannot be listed
        QTest::addColumn<bool>("same");
        const QString one = QStringLiteral("films/movie.mp4");
        const QStringList both{QStringLiteral("films/Movie.mp4"), one};
        // On plain and tmpfs, every pair spelled in different letter case expects false, even when
        // a hard link leads both names to one file, since the folder lists both names.
        for (const QString &drive : {QStringLiteral("plain"), QStringLiteral("tmpfs")}) {
            QTest::addRow("%s: one path", qPrintable(drive)) << drive << QStringList{one} << false << one << one << false
                                                             << true;
            QTest::addRow("%s: a file renamed to another letter case since", qPrintable(drive))
                << drive << QStringList{one} << false << "films/Movie.mp4" << one << false << false;
            QTest::addRow("%s: a folder renamed to another letter case since", qPrintable(drive))
                << drive << QStringList{one} << false << "Films/movie.mp4" << one << false << false;
            QTest::addRow("%s: two files, one name in two letter cases", qPrintable(drive))
                << drive << both << false << both.first() << one << false << false;
            QTest::addRow("%s: one file, hard linked under another letter case", qPrintable(drive))
                << drive << both << true << both.first() << one << false << false;
        }
        // With the folder unlistable there is no listing to show that case is ignored, so the
        // answer is false.
        QTest::newRow("plain: one file under two letter cases in a folder that cannot be listed")
            << "plain" << both << true << both.first() << one << true << false;
        QTest::newRow("exFAT: one path") << "exFAT" << QStringList{one} << false << one << one << false << true;
        QTest::newRow("exFAT: the file in two letter cases")
            << "exFAT" << QStringList{one} << false << "films/Movie.mp4" << one << false << true;
        QTest::newRow("exFAT: the folder and the file in two letter cases")
            << "exFAT" << QStringList{one} << false << "FILMS/Movie.mp4" << one << false << true;
        // On exFAT the file stored as MOVIE.MP4 is reached by two other spellings, and those count
        // as one path.
        QTest::newRow("exFAT: two letter cases, neither the listed one")
            << "exFAT" << QStringList{QStringLiteral("films/MOVIE.MP4")} << false << "films/Movie.mp4" << one << false
            << true;
        // Spellings of a file that does not exist are not one path even on exFAT, since no file
        // joins them.
        QTest::newRow("exFAT: two letter cases of a missing file")
            << "exFAT" << QStringList{QStringLiteral("films/other.mp4")} << false << "films/Movie.mp4" << one << false
            << false;
    }

    void samePathOnDrive()
    {
        QFETCH(QString, drive);
        QFETCH(QStringList, files);
        QFETCH(bool, hardLinked);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, unlisted);
        QFETCH(bool, same);

        QTemporaryDir work;
        QString root = work.path();
        // Declared before the branches so whichever mount is made lives until the test returns.
        SmallFileSystem tmpfs;
        std::unique_ptr<ExfatDrive> exfat;
        QString why;
        if (drive == QLatin1String("tmpfs")) {
            root = work.filePath(QStringLiteral("tmpfs"));
            if (!tmpfs.mount(root, 256, &why))
                QSKIP(qPrintable(QStringLiteral("no tmpfs: ") + why));
        } else if (drive == QLatin1String("exFAT")) {
            exfat = std::make_unique<ExfatDrive>(work.path());
            if (!exfat->isMounted())
                QSKIP(qPrintable(QStringLiteral("no exFAT drive: ") + exfat->whyNotMounted()));
            root = exfat->mountPoint();
        }
        // a and b are built from the canonical root, so no symbolic link in the temporary path
        // comes between them.
        root = QDir(root).canonicalPath();
        for (const QString &file : files) {
            const QString path = root + QLatin1Char('/') + file;
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            // With hardLinked, each file after the first becomes another name of it; otherwise
            // each is written with its own name as content, so two files never share bytes.
            if (hardLinked && file != files.first())
                QCOMPARE(::link(QFile::encodeName(root + QLatin1Char('/') + files.first()).constData(),
                                QFile::encodeName(path).constData()),
                         0);
            else
                QVERIFY(write(path, file.toUtf8()));
        }
        a = root + QLatin1Char('/') + a;
        b = root + QLatin1Char('/') + b;

        const QByteArray folder = QFile::encodeName(QFileInfo(a).absolutePath());
        std::optional<FileAccessChecks> asAnyUser;
        if (unlisted) {
            // Mode 0311 keeps the owner's write and search bits and everyone's search bit but
            // removes read, so names in the folder can still be opened but not listed.
            QCOMPARE(::chmod(folder.constData(), 0311), 0);
            // Built only for the unlisted rows; per the skip message below, root ignores folder
            // modes unless it gives that up.
            asAnyUser.emplace();
        }
        // Runs on every exit, including QSKIP and failed checks: it ends the access checks, then
        // restores mode 0755 so the folder is readable again.
        const auto listable = qScopeGuard([&] {
            asAnyUser.reset();
            if (unlisted)
                ::chmod(folder.constData(), 0755);
        });
        if (asAnyUser && !asAnyUser->enforced())
            QSKIP("root lists every folder whatever its mode, and could not give that up: this case runs as an "
                  "ordinary user");
        QCOMPARE(Paths::samePathOnDrive(a, b), same);
        QCOMPARE(Paths::samePathOnDrive(b, a), same);
    }

    void join_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        // One or two trailing separators give one separator between folder and name; the root
        // keeps its single slash.
        QTest::newRow("with its separator") << "/x/Movies/" << "/x/Movies/a.m4v";
        QTest::newRow("without its separator") << "/x/Movies" << "/x/Movies/a.m4v";
        QTest::newRow("with two separators") << "/x/Movies//" << "/x/Movies/a.m4v";
        QTest::newRow("the root") << "/" << "/a.m4v";
    }

    void join()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QCOMPARE(Paths::join(folder, QStringLiteral("a.m4v")), path);
    }

    void identity()
    {
        // Both the hard link and the symbolic link give the clip's identity; a path ending in a
        // NUL counts as missing instead of being cut back to the clip.
        const FileIdentity clip = FileIdentity::of(at("@/films/clip.mp4"));
        QVERIFY(clip.exists);
        QCOMPARE(FileIdentity::of(at("@/out/hard.m4v")), clip);
        QCOMPARE(FileIdentity::of(at("@/out/soft.m4v")), clip);
        QVERIFY(FileIdentity::of(at("@/films/other.mp4")) != clip);
        QVERIFY(!FileIdentity::of(at("@/films/missing.mp4")).exists);
        QVERIFY(!FileIdentity::of(at("@/films/clip.mp4") + QChar(0)).exists);
    }

    // Windows has only Qt's flags; they must give the bits the system's own mode gives here.
    void permissionBitsFromQtFlags_data()
    {
        QTest::addColumn<int>("mode");
        // Rows run from all permission bits down to none, each mode shown in octal in the row
        // name.
        for (const int mode : {0640, 0200, 0755, 0444, 0777, 0})
            QTest::addRow("%o", mode) << mode;
    }

    void permissionBitsFromQtFlags()
    {
        QFETCH(int, mode);
        const QString file = at("@/out/mode.m4v");
        QVERIFY(write(file, "movie"));
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
        // Both the conversion from Qt's flags and the stamp read from the file must give back the
        // mode set by chmod.
        QCOMPARE(FileStamp::permissionBits(QFile::permissions(file)), uint(mode));
        QCOMPARE(FileStamp::of(file).permissions, uint(mode));
        QVERIFY(QFile::remove(file));
    }

    // ext4 stores times up to 2446, past the 2262 that nanoseconds in one
    // signed 64-bit number reach; a time before 1970 still counts its whole second.
    void stampTimes_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<long>("firstNs");
        QTest::addColumn<qint64>("laterSeconds");
        QTest::addColumn<long>("laterNs");
        QTest::addColumn<bool>("lasting");
        QTest::addColumn<bool>("same");
        const qint64 year2400 = 13569465600; // 2400-01-01 00:00:00 UTC
        QTest::newRow("2400, one moment") << year2400 << 0L << year2400 << 0L << true << true;
        // With lasting numbers, 0 ns and 0.8 s later in the same second differ; when numbers are
        // made anew the same pair counts as unchanged, as the next row shows.
        QTest::newRow("2400, later in the second") << year2400 << 0L << year2400 << 800000000L << true << false;
        QTest::newRow("2400, later in the second, numbers made anew")
            << year2400 << 0L << year2400 << 800000000L << false << true;
        // Crossing into the next second counts as changed even though only 0.1 s separates the two
        // times.
        QTest::newRow("2400, a second later, numbers made anew")
            << year2400 << 900000000L << year2400 + 1 << 0L << false << false;
        // At -1 s both times fall in the same whole second before 1970, so 0.5 s later still
        // counts as unchanged.
        QTest::newRow("1969, later in the second, numbers made anew") << qint64(-1) << 0L << qint64(-1) << 500000000L
                                                                       << false << true;
    }

    void stampTimes()
    {
        QFETCH(qint64, seconds);
        QFETCH(long, firstNs);
        QFETCH(qint64, laterSeconds);
        QFETCH(long, laterNs);
        QFETCH(bool, lasting);
        QFETCH(bool, same);
        const QString file = at("@/out/time.m4v");
        QVERIFY(write(file, "movie"));
        const auto stampAt = [&](qint64 s, long ns) {
            // Only the modification time is set, with the access time left alone, and stat reads
            // it back; if the drive does not keep the exact seconds and nanoseconds, nothing is
            // returned and the test skips.
            const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(s), ns}};
            struct stat info;
            if (::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) != 0
                || ::stat(QFile::encodeName(file).constData(), &info) != 0 || info.st_mtim.tv_sec != time_t(s)
                || info.st_mtim.tv_nsec != ns)
                return std::optional<FileStamp>();
            FileStamp stamp = FileStamp::of(file);
            // numbersLast is taken from the row, so the row chooses the comparison rule instead of
            // the drive.
            stamp.drive.numbersLast = lasting;
            return std::optional(stamp);
        };
        const std::optional<FileStamp> first = stampAt(seconds, firstNs);
        const std::optional<FileStamp> later = stampAt(laterSeconds, laterNs);
        // The file is removed before a possible skip, so it never remains for later tests.
        QVERIFY(QFile::remove(file));
        if (!first || !later)
            QSKIP("the drive of the temporary folder does not keep this time to the nanosecond");
        // Checked both ways so the comparison is symmetric.
        QCOMPARE(later->sameFileUnchanged(*first), same);
        QCOMPARE(first->sameFileUnchanged(*later), same);
    }

    void removeFile()
    {
        QVERIFY(write(at("@/out/gone.m4v"), "partial"));
        QVERIFY(FileSystem::removeFile(at("@/out/gone.m4v")));
        QVERIFY(!QFile::exists(at("@/out/gone.m4v")));
        // Removing a file that is already gone returns false.
        QVERIFY(!FileSystem::removeFile(at("@/out/gone.m4v")));
        // Cut at the NUL, this would name the movie.
        QVERIFY(!FileSystem::removeFile(at("@/films/clip.mp4") + QChar(0) + QStringLiteral("/x")));
        QVERIFY(QFile::exists(at("@/films/clip.mp4")));
    }

private:
    // Every '@' is replaced, not only a leading one; the path is taken by value so only the copy
    // changes.
    QString at(QString path) const { return path.replace(QLatin1Char('@'), m_dir.path()); }

    static bool write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        // True only if the file opens and every byte is written; a short write counts as failure.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // The folder shared by all tests; QTemporaryDir removes it and its contents when the test
    // object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
