/*
 * Checks TextFile::readAll and TextFile::saveAtomically against real files in temporary folders.
 * The cases cover the read size bound, refusing what is not a regular file, following links,
 * replacing contents, which leftover temporaries a save removes, permission bits, the umask, a
 * save racing another process, a full disk and a folder that cannot be synced. The test binary is
 * also its own helper: main runs saveAndHold when started with --save-and-hold, and
 * leavesTheTemporaryOfASaveInProgress starts it that way through QProcess. Small file systems from
 * SmallFileSystem are mounted inside the namespace that initMain enters.
 */
#include "support/DeviceNode.h"
#include "support/FileContents.h"
#include "support/FolderContents.h"
#include "support/MountNamespace.h"
#include "support/SmallFileSystem.h"
#include "support/TestApp.h"
#include "support/ThisProgram.h"

#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Puts a folder, a pipe or a link to `device` at `path`.
void plantNonFile(const QString &kind, const QString &path, const QString &device)
{
    // The "missing" and "dangling link" kinds match no branch, so nothing is planted for them. The
    // device kind gets a symbolic link to the device, not a node. A failed QVERIFY or QCOMPARE
    // here returns only from this helper, so callers check QTest::currentTestFailed afterwards.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else if (kind == QLatin1String("device"))
        QVERIFY(QFile::link(device, path));
}

// Shows a mode in base 8 with a leading zero so failed comparisons are readable: 416 gives "0640",
// 0 gives "00".
QString octal(uint mode)
{
    return QStringLiteral("0%1").arg(mode, 0, 8);
}

// Lists every entry, including hidden ones and broken links, sorted by name and without . and ..,
// so a stray temporary left by a save shows up in comparisons.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}
} // namespace

// Reading and saving the program's own text files.
class TestTextFile : public QObject
{
    Q_OBJECT

public:
    // Called by QTEST_MAIN before any thread exists: the test's mounts stay its own.
    static void initMain() { MountNamespace::enter(); }

private slots:
    // The bound is inclusive: with 10 as the bound, 10 bytes are read and 11 are refused. An empty
    // file reads as an empty string, not as nothing.
    void readsUpToTheBound_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<bool>("read");
        QTest::newRow("empty") << QByteArray() << qint64(10) << true;
        QTest::newRow("below") << QByteArray("123456789") << qint64(10) << true;
        QTest::newRow("at the bound") << QByteArray("1234567890") << qint64(10) << true;
        QTest::newRow("one byte over") << QByteArray("12345678901") << qint64(10) << false;
    }

    void readsUpToTheBound()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, maxBytes);
        QFETCH(bool, read);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("f.txt"));
        writeFile(path, content);
        // An empty optional means refused; only a value is compared with the bytes written.
        const auto text = TextFile::readAll(path, maxBytes);
        QCOMPARE(text.has_value(), read);
        if (read)
            QCOMPARE(*text, QString::fromUtf8(content));
    }

    // Each row is something other than a regular file, or nothing at all at the path.
    void readsNothingButRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("folder") << "folder";
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("device") << "device";
        QTest::newRow("dangling link") << "dangling link";
    }

    void readsNothingButRegularFiles()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("f.txt"));
        // Reading the system's zero device is harmless; only saves get a device of their own.
        plantNonFile(kind, path, QStringLiteral("/dev/zero"));
        // plantNonFile did nothing for this kind; the link points at a name that is never created.
        if (kind == QLatin1String("dangling link"))
            QVERIFY(QFile::link(folder.filePath(QStringLiteral("gone")), path));
        // A pipe without a writer would hold a blocking open for ever.
        QVERIFY(!TextFile::readAll(path, 1024).has_value());
    }

    // A symbolic link to a regular file is followed, and the target's text is returned.
    void readsALinkToAFile()
    {
        QTemporaryDir folder;
        writeFile(folder.filePath(QStringLiteral("real.txt")), "text");
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("real.txt")), folder.filePath(QStringLiteral("f.txt"))));
        QCOMPARE(TextFile::readAll(folder.filePath(QStringLiteral("f.txt")), 1024), std::optional<QString>(u"text"_qs));
    }

    // The second save replaces the first. é is written as UTF-8, two bytes, and no temporary is
    // left beside the file.
    void savesAndReplaces()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("f.txt"));
        QVERIFY(TextFile::saveAtomically(path, QStringLiteral("first\n")));
        QCOMPARE(bytesOf(path), QByteArray("first\n"));
        QVERIFY(TextFile::saveAtomically(path, QStringLiteral("caf\u00e9\n")));
        QCOMPARE(bytesOf(path), QByteArray("caf\xc3\xa9\n"));
        QCOMPARE(namesIn(folder.path()), QStringList{QStringLiteral("f.txt")});
    }

    // Renaming over a pipe, a folder or a device would destroy it.
    void leavesWhatIsNoFileAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("device") << "device";
    }

    // The device row needs a node owned by the test, because a wrong rename would replace it;
    // making one needs root, so the row is skipped otherwise.
    void leavesWhatIsNoFileAlone()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("f.txt"));
        const QString device = folder.filePath(QStringLiteral("zero"));
        if (kind == QLatin1String("device") && !makeZeroDevice(device))
            QSKIP("making a device node of the test's own needs root");
        plantNonFile(kind, path, device);
        // plantNonFile's failed checks only left the helper, so the test stops here rather than
        // saving into an unprepared folder.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!TextFile::saveAtomically(path, QStringLiteral("text\n")));

        // lstat, not stat, so the planted link itself is examined rather than the device it points
        // to.
        struct stat info;
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
        if (kind == QLatin1String("folder"))
            QVERIFY(S_ISDIR(info.st_mode));
        else if (kind == QLatin1String("pipe"))
            QVERIFY(S_ISFIFO(info.st_mode));
        else
            QCOMPARE(QFileInfo(path).symLinkTarget(), device);
        // In the device row the node beside the link must still be a character device and still be
        // listed.
        QStringList names{QStringLiteral("f.txt")};
        if (kind == QLatin1String("device")) {
            QVERIFY(isCharacterDevice(device));
            names.append(QStringLiteral("zero"));
        }
        QCOMPARE(namesIn(folder.path()), names);
    }

    // A save killed before its rename leaves its temporary behind; the next save
    // removes exactly that, where it writes its own, and leaves every file of the
    // user's alone, however much it looks like a temporary.
    void removesOnlyItsOwnLeftOvers_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        const QString file = QStringLiteral("beside the file");
        const QString link = QStringLiteral("beside the link");
        const QString target = QStringLiteral("beside the target");
        const QString full = QStringLiteral("on a full disk");
        const QString regular = QStringLiteral("file");
        const auto row = [](const QString &place, const QString &kind, const QString &name, bool removed) {
            QTest::addRow("%s, %s %s", qPrintable(place), qPrintable(kind), qPrintable(name))
                << place << kind << name << removed;
        };
        // A user's backups and the older form of temporaries, all too short to be the program's own.
        for (const char *kept : {"qvt-prefs.ini.backup", "qvt-prefs.ini.AbCdEf", "qvt-prefs.ini.hduLTq",
                                 // near misses of the program's own name
                                 "qvt-prefs.ini.qvt-save-abcdef12345.tmp", "qvt-prefs.ini.qvt-save-abcdef1234567.tmp",
                                 "qvt-prefs.ini.qvt-save-abcdef_23456.tmp", "qvt-prefs.ini.qvt-save-abcdef123456",
                                 "qvt-prefs.ini.qvt-save-abcdef123456.tmp~", "qvt-prefs.ini.QVT-SAVE-AbCdEf123456.tmp",
                                 "qvt-prefs.ini.qvt-save-abcdef123456.TMP", "qvt-prefs.ini.bak.qvt-save-abcdef123456.tmp",
                                 "other.ini.qvt-save-abcdef123456.tmp", ".qvt-prefs.ini.qvt-save-abcdef123456.tmp",
                                 "qvt-prefs.ini.qvt-save-abcdef12345\u00e9.tmp",
                                 // capitals: the program draws small letters only
                                 "qvt-prefs.ini.qvt-save-AbCdEf123456.tmp", "qvt-prefs.ini.qvt-save-abcdef12345Z.tmp"})
            row(file, regular, QString::fromUtf8(kept), false);
        row(file, QStringLiteral("link"), QStringLiteral("qvt-prefs.ini.qvt-save-abcdef123456.tmp"), false);
        row(file, QStringLiteral("folder"), QStringLiteral("qvt-prefs.ini.qvt-save-abcdef123456.tmp"), false);
        row(file, regular, QStringLiteral("qvt-prefs.ini.qvt-save-abcdef123456.tmp"), true);
        // Digits alone also form a name that is removed.
        row(file, regular, QStringLiteral("qvt-prefs.ini.qvt-save-012345678901.tmp"), true);

        // The settings file links to quorvantile.ini in a folder of dotfiles.
        for (const char *kept : {"quorvantile.ini.backup", "quorvantile.ini.oldver", "quorvantile.ini.AbCdEf",
                                 "bashrc", "quorvantile.ini.qvt-save-abcdef1234.tmp",
                                 "qvt-prefs.ini.qvt-save-abcdef123456.tmp"})
            row(target, regular, QString::fromUtf8(kept), false);
        // Beside the target, temporaries are named after the target's file name, so only the
        // quorvantile.ini form is removed there.
        row(target, regular, QStringLiteral("quorvantile.ini.qvt-save-abcdef123456.tmp"), true);
        // The program never writes beside the link.
        for (const char *kept : {"qvt-prefs.ini.qvt-save-abcdef123456.tmp", "quorvantile.ini.qvt-save-abcdef123456.tmp",
                                 "qvt-prefs.ini.AbCdEf"})
            row(link, regular, QString::fromUtf8(kept), false);

        // On a full disk the save fails. These rows check that the failed save still leaves files
        // with similar names in place.
        row(full, regular, QStringLiteral("qvt-prefs.ini.backup"), false);
        row(full, regular, QStringLiteral("qvt-prefs.ini.AbCdEf"), false);
        row(full, regular, QStringLiteral("qvt-prefs.ini.qvt-save-abcdef12345.tmp"), false);
    }

    void removesOnlyItsOwnLeftOvers()
    {
        QFETCH(QString, place);
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(bool, removed);
        QTemporaryDir root;
        const QString config = root.filePath(QStringLiteral("config"));
        const QString dotfiles = root.filePath(QStringLiteral("dotfiles"));
        QString path = QDir(config).filePath(QStringLiteral("qvt-prefs.ini"));
        QString replaced = path;
        QString plantIn = config;
        SmallFileSystem disk;
        // The full-disk case mounts a small file system over the config folder, so the save there
        // cannot find room.
        const bool fullDisk = place == QLatin1String("on a full disk");
        if (fullDisk) {
            QString why;
            if (!disk.mount(config, 64, &why))
                QSKIP(qPrintable(QStringLiteral("no small file system to fill: ") + why));
        }
        // In both linked places the config file is a link to dotfiles/quorvantile.ini, and that
        // target is what gets replaced.
        const bool linked = place == QLatin1String("beside the link") || place == QLatin1String("beside the target");
        if (linked) {
            replaced = QDir(dotfiles).filePath(QStringLiteral("quorvantile.ini"));
            QVERIFY(QDir().mkpath(config));
            QVERIFY(QFile::link(replaced, path));
            if (place == QLatin1String("beside the target"))
                plantIn = dotfiles;
        }
        const QByteArray old = "1\n\n[output]\n/films/\n[v]\n3.6\n[p]\np:Fast 1080p30\nc:1\n\n";
        writeFile(replaced, old);
        const QString planted = QDir(plantIn).filePath(name);
        // A planted folder holds a file so that it is not empty. Any other kind is a link to a
        // user's notes file.
        if (kind == QLatin1String("file")) {
            writeFile(planted, "a file of the user's");
        } else if (kind == QLatin1String("folder")) {
            writeFile(QDir(planted).filePath(QStringLiteral("inside")), "a file of the user's");
        } else {
            writeFile(QDir(plantIn).filePath(QStringLiteral("notes.txt")), "a file of the user's");
            QVERIFY(QFile::link(QDir(plantIn).filePath(QStringLiteral("notes.txt")), planted));
        }
        // The disk is filled only after planting, so that the planted entries and the old file
        // could still be written.
        if (fullDisk)
            QVERIFY(disk.fill());
        // Snapshots of both folders, taken after all setup, so the comparison below sees only what
        // the save changed.
        const QStringList configBefore = folderContents(config);
        const QStringList dotfilesBefore = folderContents(dotfiles);

        const QString text = QStringLiteral("0\n\n[output]\n\n[v]\n\n[p]\np:\nc:0\n\n");
        // The save reports success exactly when the disk is not full.
        QCOMPARE(TextFile::saveAtomically(path, text), !fullDisk);

        // A failed save must leave the old bytes, and a link must still point at the same target.
        QCOMPARE(bytesOf(replaced), fullDisk ? old : text.toUtf8());
        if (linked)
            QCOMPARE(QFileInfo(path).symLinkTarget(), replaced);
        // Only the replaced file and a removed leftover may have changed.
        const QStringList changed{QFileInfo(replaced).fileName()};
        const QStringList gone = removed ? QStringList{name} : QStringList{};
        // Each folder's entries, ignoring the replaced file, must match the snapshot. The folder
        // where the leftover was planted may also lose that one name when its row expects removal.
        // Any extra temporary, or any other missing file, fails here.
        for (const auto &[folder, before] : {std::pair(config, configBefore), std::pair(dotfiles, dotfilesBefore)}) {
            QCOMPARE(withoutEntries(folderContents(folder), changed),
                     withoutEntries(before, folder == plantIn ? changed + gone : changed));
        }
        if (removed)
            QVERIFY(!QFileInfo::exists(planted));
    }

    // As with QSaveFile: the new file keeps the permission bits of the one it
    // replaces, with reading for its owner added so that a saved file can be
    // read back; a file the user may not write stays as it is, and the save fails.
    void keepsThePermissions_data()
    {
        // Worked rows: 0200 saves as 0600 because owner read is added; 07755 saves as 0755 because
        // the setuid, setgid and sticky bits are dropped; 0000 saved by root becomes 0400. Rows
        // without owner write are expected to fail and stay untouched.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<int>("saved"); // -1: left alone
        QTest::addColumn<bool>("byRoot");
        QTest::newRow("0600") << 0600 << false << 0600 << false;
        QTest::newRow("0644") << 0644 << false << 0644 << false;
        QTest::newRow("0640") << 0640 << false << 0640 << false;
        QTest::newRow("0604") << 0604 << false << 0604 << false;
        QTest::newRow("0664") << 0664 << false << 0664 << false;
        QTest::newRow("0200, writable but not readable") << 0200 << false << 0600 << false;
        QTest::newRow("07755, special bits dropped") << 07755 << false << 0755 << false;
        QTest::newRow("0640 through a link") << 0640 << true << 0640 << false;
        QTest::newRow("0440 left alone") << 0440 << false << -1 << false;
        QTest::newRow("0400 left alone") << 0400 << false << -1 << false;
        QTest::newRow("0044 left alone") << 0044 << false << -1 << false;
        QTest::newRow("0000 left alone") << 0000 << false << -1 << false;
        QTest::newRow("0440 through a link left alone") << 0440 << true << -1 << false;
        // Root may write any file; what it saves keeps the mode all the same.
        QTest::newRow("0440 saved by root") << 0440 << false << 0440 << true;
        QTest::newRow("0000 saved by root") << 0000 << false << 0400 << true;
    }

    void keepsThePermissions()
    {
        QFETCH(int, mode);
        QFETCH(bool, linked);
        QFETCH(int, saved);
        QFETCH(bool, byRoot);
        // Rows expecting a refusal need a run without root, since root can write any file. The
        // byRoot rows need root.
        if (saved < 0 && ::geteuid() == 0)
            QSKIP("root may write any file, so this case runs only in the suite's run without root");
        if (byRoot && ::geteuid() != 0)
            QSKIP("only root may write a file whose mode keeps its owner out: this case runs as root");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("qvt-prefs.ini"));
        const QString replaced = linked ? folder.filePath(QStringLiteral("quorvantile.ini")) : path;
        writeFile(replaced, "old\n");
        if (linked)
            QVERIFY(QFile::link(replaced, path));
        // The path of the real file, which is the link's target when linked, so stat reports the
        // file rather than the link.
        const QByteArray native = QFile::encodeName(replaced);
        QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);
        struct stat info;
        QCOMPARE(::stat(native.constData(), &info), 0);
        // Confirms chmod set the whole mode before the save, so the later comparison starts from a
        // known mode.
        QCOMPARE(octal(info.st_mode & 07777), octal(uint(mode)));
        // The inode is kept to show that a refused save did not replace the file with a new one.
        const ino_t oldFile = info.st_ino;
        const QStringList before = namesIn(folder.path());

        QCOMPARE(TextFile::saveAtomically(path, QStringLiteral("new\n")), saved >= 0);
        QCOMPARE(::stat(native.constData(), &info), 0);
        QCOMPARE(octal(info.st_mode & 07777), octal(uint(saved >= 0 ? saved : mode)));
        if (saved < 0)
            QCOMPARE(info.st_ino, oldFile);
        if (linked)
            QCOMPARE(QFileInfo(path).symLinkTarget(), replaced);
        // The same names as before: no temporary remains, whether the save succeeded or not.
        QCOMPARE(namesIn(folder.path()), before);
        // The mode may keep even its owner from reading it.
        QCOMPARE(::chmod(native.constData(), 0600), 0);
        QCOMPARE(bytesOf(replaced), saved >= 0 ? QByteArray("new\n") : QByteArray("old\n"));
    }

    // A settings file made anew gets what any new file of the user's gets.
    void newFileTakesTheUsersMask()
    {
        // With umask 027, a new file gets 0666 minus group write and all other bits: 0640. The
        // scope guard restores the process's umask even when a check returns early.
        const mode_t mask = ::umask(027);
        const auto restore = qScopeGuard([mask] { ::umask(mask); });
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("qvt-prefs.ini"));
        QVERIFY(TextFile::saveAtomically(path, QStringLiteral("new\n")));
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(octal(info.st_mode & 07777), octal(0640));
    }

    // Two running copies of the program: a save in progress in the other one
    // keeps its temporary; a killed one's leftover goes.
    void leavesTheTemporaryOfASaveInProgress_data()
    {
        // Whether the other process is killed before its rename or still holding its save.
        QTest::addColumn<bool>("killed");
        QTest::newRow("other save in progress") << false;
        QTest::newRow("other save killed") << true;
    }

    void leavesTheTemporaryOfASaveInProgress()
    {
        QFETCH(bool, killed);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("qvt-prefs.ini"));
        writeFile(path, "old\n");
        QProcess other;
        // Starts this same binary; main sees --save-and-hold and runs saveAndHold on the path
        // instead of the tests.
        other.start(ThisProgram::filePath(), {QStringLiteral("--save-and-hold"), path});
        QVERIFY(other.waitForStarted());
        // Waits up to 20 seconds for the child to print the name of its temporary.
        QTRY_VERIFY_WITH_TIMEOUT(other.canReadLine(), 20000);
        const QString held = QString::fromLocal8Bit(other.readLine()).trimmed();
        QVERIFY2(QFileInfo::exists(held), qPrintable(held));
        // Killing the child before its rename leaves its temporary behind as a leftover.
        if (killed) {
            other.kill();
            QVERIFY(other.waitForFinished());
        }

        QVERIFY(TextFile::saveAtomically(path, QStringLiteral("ours\n")));
        // The other process's temporary survives our save only while that process is alive.
        QCOMPARE(QFileInfo::exists(held), !killed);
        if (!killed) {
            // The newline releases the child's getchar. It then renames its temporary over our
            // save, so its "theirs" is what remains.
            other.write("\n");
            QVERIFY(other.waitForFinished());
            QCOMPARE(other.exitStatus(), QProcess::NormalExit);
            QCOMPARE(other.exitCode(), 0);
        }
        QCOMPARE(bytesOf(path), killed ? QByteArray("ours\n") : QByteArray("theirs\n"));
        // Either way, only the settings file is left in the folder.
        QCOMPARE(namesIn(folder.path()), QStringList{QStringLiteral("qvt-prefs.ini")});
    }

    // On a full disk the old file stays byte for byte, and the save says it failed.
    void fullDiskKeepsTheOldFile()
    {
        // Skipped where no small file system can be mounted.
        QTemporaryDir folder;
        const QString mountPoint = folder.filePath(QStringLiteral("small"));
        SmallFileSystem disk;
        QString why;
        if (!disk.mount(mountPoint, 64, &why))
            QSKIP(qPrintable(QStringLiteral("no small file system to fill: ") + why));
        const QString path = QDir(mountPoint).filePath(QStringLiteral("qvt-prefs.ini"));
        const QByteArray old = "1\n\n[output]\n/films/\n[v]\n3.6\n[p]\np:Fast 1080p30\nc:1\n\n";
        writeFile(path, old);
        // Filled only after the old file is written, so the save has no room for its temporary.
        QVERIFY(disk.fill());

        QVERIFY(!TextFile::saveAtomically(path, QStringLiteral("0\n\n[output]\n\n[v]\n\n[p]\np:\nc:0\n\n")));
        QCOMPARE(bytesOf(path), old);
        // Besides the file, only the filler that fill created remains; no partial temporary is
        // left.
        QCOMPARE(namesIn(mountPoint), (QStringList{QStringLiteral("filler"), QStringLiteral("qvt-prefs.ini")}));
    }

    // Writing and renaming in a folder needs no right to read it, but opening it
    // to bring its entries to the disk does: so the last step of the save fails.
    // The new file is in place by then, and the save says it may not last.
    void failedFolderSyncFailsTheSave()
    {
        // The settings live in a subfolder, so its permissions can be changed without touching the
        // temporary folder itself.
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("settings"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("qvt-prefs.ini"));
        writeFile(path, "old\n");
        const QByteArray native = QFile::encodeName(folder);
        // 0300 lets the owner write and enter but not read, so the folder can be written in but
        // not opened.
        QCOMPARE(::chmod(native.constData(), 0300), 0);
        // Restores access even when a check returns early, so the temporary folder can be removed.
        const auto restore = qScopeGuard([&native] { ::chmod(native.constData(), 0700); });
        // If this process can still open the folder, which root can, the sync would not fail and
        // the case means nothing.
        const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            QSKIP("this process opens any folder (root), so this case runs only in the suite's run without root");
        }

        // The save reports failure even though its rename already happened.
        QVERIFY(!TextFile::saveAtomically(path, QStringLiteral("new\n")));
        QCOMPARE(::chmod(native.constData(), 0700), 0);
        // The new content is in place and no temporary remains, as the comment above the test
        // says.
        QCOMPARE(bytesOf(path), QByteArray("new\n"));
        QCOMPARE(namesIn(folder), QStringList{QStringLiteral("qvt-prefs.ini")});
    }
};

namespace {

// Runs in a child process: a save of "theirs" that names its temporary on
// standard output and waits for a line on standard input before its rename.
int saveAndHold(const QString &path)
{
    // Runs just before the rename. It prints the temporary's path and flushes so the parent's
    // canReadLine sees it through the pipe, then blocks until the parent sends a line or kills the
    // process.
    TextFile::setBeforeReplaceForTesting([](const QString &temporary) {
        std::printf("%s\n", QFile::encodeName(temporary).constData());
        std::fflush(stdout);
        std::getchar();
    });
    // Exit code 0 on success; the parent checks it after releasing the hold.
    return TextFile::saveAtomically(path, QStringLiteral("theirs\n")) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The helper mode is chosen before initMain and before any QCoreApplication exists, so the
    // child runs only the save.
    if (argc == 3 && qstrcmp(argv[1], "--save-and-hold") == 0)
        return saveAndHold(QFile::decodeName(argv[2]));
    // main is written out instead of using QTEST_MAIN so the helper branch can come first;
    // initMain is therefore called by hand, before the application is created.
    TestTextFile::initMain();
    QCoreApplication application(argc, argv);
    TestTextFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_textfile.moc"
