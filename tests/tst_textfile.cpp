#include "support/DeviceNode.h"
#include "support/MountNamespace.h"
#include "support/SmallFileSystem.h"
#include "support/TestApp.h"

#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Puts a folder, a pipe or a link to `device` at `path`.
void plantNonFile(const QString &kind, const QString &path, const QString &device)
{
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else if (kind == QLatin1String("device"))
        QVERIFY(QFile::link(device, path));
}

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
        const auto text = TextFile::readAll(path, maxBytes);
        QCOMPARE(text.has_value(), read);
        if (read)
            QCOMPARE(*text, QString::fromUtf8(content));
    }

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
        if (kind == QLatin1String("dangling link"))
            QVERIFY(QFile::link(folder.filePath(QStringLiteral("gone")), path));
        // A pipe without a writer would hold a blocking open for ever.
        QVERIFY(!TextFile::readAll(path, 1024).has_value());
    }

    void readsALinkToAFile()
    {
        QTemporaryDir folder;
        writeFile(folder.filePath(QStringLiteral("real.txt")), "text");
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("real.txt")), folder.filePath(QStringLiteral("f.txt"))));
        QCOMPARE(TextFile::readAll(folder.filePath(QStringLiteral("f.txt")), 1024), std::optional<QString>(u"text"_qs));
    }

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

    void leavesWhatIsNoFileAlone()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("f.txt"));
        const QString device = folder.filePath(QStringLiteral("zero"));
        if (kind == QLatin1String("device") && !makeZeroDevice(device))
            QSKIP("making a device node of the test's own needs root");
        plantNonFile(kind, path, device);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!TextFile::saveAtomically(path, QStringLiteral("text\n")));

        struct stat info;
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
        if (kind == QLatin1String("folder"))
            QVERIFY(S_ISDIR(info.st_mode));
        else if (kind == QLatin1String("pipe"))
            QVERIFY(S_ISFIFO(info.st_mode));
        else
            QCOMPARE(QFileInfo(path).symLinkTarget(), device);
        QStringList names{QStringLiteral("f.txt")};
        if (kind == QLatin1String("device")) {
            QVERIFY(isCharacterDevice(device));
            names.append(QStringLiteral("zero"));
        }
        QCOMPARE(namesIn(folder.path()), names);
    }

    // A save killed before its rename leaves "<name>.XXXXXX" behind; the next one
    // removes exactly those and nothing else.
    void removesLeftOversOfInterruptedSaves()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("qvt-prefs.ini"));
        writeFile(path, "old\n");
        const QStringList leftOvers = {QStringLiteral("qvt-prefs.ini.hduLTq"), QStringLiteral("qvt-prefs.ini.ABCdef")};
        const QStringList kept = {
            QStringLiteral("qvt-prefs.ini.hduLT1"),   // a digit
            QStringLiteral("qvt-prefs.ini.hduLTqq"),  // seven letters
            QStringLiteral("qvt-prefs.ini.hduLT"),    // five
            QStringLiteral("qvt-prefs.ini-hduLTq"),   // no dot
            QStringLiteral("qvt-prefs.inix.hduLTq"),  // another name
            QStringLiteral("other.ini.hduLTq"),
            QStringLiteral("qvt-prefs.ini.bak"),
        };
        for (const QString &name : leftOvers + kept)
            writeFile(folder.filePath(name), "x");
        // Only regular files: a folder or a link of that pattern stays.
        QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("qvt-prefs.ini.folder"))));
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("other.ini.hduLTq")),
                            folder.filePath(QStringLiteral("qvt-prefs.ini.linked"))));

        QVERIFY(TextFile::saveAtomically(path, QStringLiteral("new\n")));
        QCOMPARE(bytesOf(path), QByteArray("new\n"));
        QStringList expected = kept;
        expected << QStringLiteral("qvt-prefs.ini") << QStringLiteral("qvt-prefs.ini.folder")
                 << QStringLiteral("qvt-prefs.ini.linked");
        expected.sort();
        QCOMPARE(namesIn(folder.path()), expected);
    }

    // On a full disk the old file stays byte for byte, and the save says it failed.
    void fullDiskKeepsTheOldFile()
    {
        QTemporaryDir folder;
        const QString mountPoint = folder.filePath(QStringLiteral("small"));
        SmallFileSystem disk;
        QString why;
        if (!disk.mount(mountPoint, 64, &why))
            QSKIP(qPrintable(QStringLiteral("no small file system to fill: ") + why));
        const QString path = QDir(mountPoint).filePath(QStringLiteral("qvt-prefs.ini"));
        const QByteArray old = "1\n\n[output]\n/films/\n[v]\n3.6\n[p]\np:Fast 1080p30\nc:1\n\n";
        writeFile(path, old);
        QVERIFY(disk.fill());

        QVERIFY(!TextFile::saveAtomically(path, QStringLiteral("0\n\n[output]\n\n[v]\n\n[p]\np:\nc:0\n\n")));
        QCOMPARE(bytesOf(path), old);
        QCOMPARE(namesIn(mountPoint), (QStringList{QStringLiteral("filler"), QStringLiteral("qvt-prefs.ini")}));
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
