#include "support/BindMount.h"
#include "support/ExfatDrive.h"
#include "support/FileContents.h"
#include "support/MountNamespace.h"
#include "support/SmallFileSystem.h"
#include "support/ThisProgram.h"
#include "support/Watchdog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <future>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

const char HoldMode[] = "--mount-and-hold";

// The child: mounts a small tmpfs, an exFAT drive and a second mount of the
// drive in `folder`, says so, and holds them until it is ended, by its
// watchdog or by a kill.
int mountAndHold(int argc, char *argv[])
{
    MountNamespace::enter();
    QCoreApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    SmallFileSystem disk;
    QString why;
    if (!disk.mount(folder + QStringLiteral("/small"), 64, &why)) {
        std::printf("skip no small file system: %s\n", qPrintable(why));
        return 0;
    }
    ExfatDrive drive(folder);
    if (!drive.isMounted()) {
        std::printf("skip no exFAT drive: %s\n", qPrintable(drive.whyNotMounted()));
        return 0;
    }
    const BindMount bind(drive.mountPoint(), folder + QStringLiteral("/bound"));
    if (!bind.isMounted()) {
        std::printf("skip no second mount of the drive: %s\n", qPrintable(bind.whyNotMounted()));
        return 0;
    }
    std::optional<Watchdog> watchdog;
    if (qstrcmp(argv[3], "watchdog") == 0)
        watchdog.emplace("holding the mounts", 1);
    std::printf("mounted\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

QStringList linesOf(const QString &path)
{
    return QString::fromLocal8Bit(readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool isUnder(const QString &path, const QString &folder)
{
    return path.startsWith(folder + QLatin1Char('/'));
}

// The mount points under `folder` in a mount table (/proc/<pid>/mountinfo).
QStringList mountsUnder(const QString &mountinfo, const QString &folder)
{
    QStringList found;
    for (const QString &line : linesOf(mountinfo)) {
        const QString point = line.section(QLatin1Char(' '), 4, 4);
        if (isUnder(point, folder))
            found << point;
    }
    found.sort();
    return found;
}

// The root of process `pid` as this side names it; empty when it cannot be
// read. A process in another mount namespace has its root named from the top
// of that namespace: "/" outside any chroot, the chroot's place inside one.
QString rootOf(qint64 pid)
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(QStringLiteral("/proc/%1/root").arg(pid)).constData(), path,
                                      sizeof path);
    return length > 0 && size_t(length) < sizeof path ? QFile::decodeName(QByteArray(path, length)) : QString();
}

// `folder` as the system names it to this side in a file that a process with
// root `root` (from rootOf()) opened in its own mount namespace: a loop
// device's image, say.
QString seenFrom(const QString &root, const QString &folder)
{
    return root == QLatin1String("/") ? folder : root + folder;
}

// The loop devices whose image lies under `folder`, as the system names it to this side.
QStringList loopDevicesOn(const QString &folder)
{
    QStringList found;
    const QDir blocks(QStringLiteral("/sys/block"));
    for (const QString &name : blocks.entryList({QStringLiteral("loop*")}, QDir::AllEntries | QDir::System)) {
        const QStringList backing = linesOf(blocks.filePath(name + QStringLiteral("/loop/backing_file")));
        if (!backing.isEmpty() && isUnder(backing.first(), folder))
            found << QStringLiteral("/dev/") + name;
    }
    return found;
}

// The processes whose command line names something under `folder`, as "pid command".
QStringList processesNaming(const QString &folder)
{
    QStringList found;
    const QDir processes(QStringLiteral("/proc"));
    for (const QString &pid : processes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.toInt() <= 0)
            continue;
        QFile file(processes.filePath(pid + QStringLiteral("/cmdline")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString command = QString::fromLocal8Bit(file.readAll().replace('\0', ' ')).trimmed();
        if (command.contains(folder + QLatin1Char('/')))
            found << pid + QLatin1Char(' ') + command;
    }
    return found;
}

// Unmounts, last first, what the mount table of process `proc` (a /proc/<pid>)
// holds under `folder`, in that process's namespace and from its root: entering
// a namespace starts from its top, outside any chroot.
void unmountUnder(const QString &proc, const QString &folder)
{
    QStringList mounts = mountsUnder(proc + QStringLiteral("/mountinfo"), folder);
    std::reverse(mounts.begin(), mounts.end());
    for (const QString &point : mounts)
        QProcess::execute(QStringLiteral("nsenter"),
                          {QStringLiteral("--mount=") + proc + QStringLiteral("/ns/mnt"),
                           QStringLiteral("--root=") + proc + QStringLiteral("/root"), QStringLiteral("umount"),
                           QStringLiteral("-l"), point});
}

// What a failed check leaves lies under a fresh temporary folder of this test,
// so it is provably this test's: its mounts, processes and loop devices go
// again, so that a red run leaves the machine as it was. Unmounting comes
// before killing: a FUSE daemon killed as the last process of its namespace
// would wait for itself forever.
class Leftovers
{
public:
    explicit Leftovers(QString folder) : m_folder(std::move(folder)) {}
    ~Leftovers()
    {
        const QStringList processes = processesNaming(m_folder);
        for (const QString &process : processes)
            unmountUnder(QStringLiteral("/proc/") + process.section(QLatin1Char(' '), 0, 0), m_folder);
        unmountUnder(QStringLiteral("/proc/self"), m_folder);
        for (const QString &process : processes)
            ::kill(process.section(QLatin1Char(' '), 0, 0).toInt(), SIGKILL);
        for (const QString &device : loopDevicesOn(m_imagesFolder))
            QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-d"), device});
    }
    Leftovers(const Leftovers &) = delete;
    Leftovers &operator=(const Leftovers &) = delete;

    // The folder as the system names the images in it (see seenFrom()).
    void setImagesFolder(const QString &folder) { m_imagesFolder = folder; }

private:
    QString m_folder;
    QString m_imagesFolder = m_folder;
};

} // namespace

// Mounts a test makes, and the loop device under an exFAT drive, go with the
// test however it ends; outside a namespace of its own the helpers refuse.
class TestMountRelease : public QObject
{
    Q_OBJECT

private slots:
    void endedTestLeavesNothingMounted_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("watchdog fires") << QStringLiteral("watchdog");
        QTest::newRow("killed") << QStringLiteral("kill");
    }

    void endedTestLeavesNothingMounted()
    {
        QFETCH(QString, ending);
        QTemporaryDir temporary;
        const QString folder = temporary.path();
        Leftovers leftovers(folder);
        QProcess child;
        child.start(ThisProgram::filePath(), {QLatin1String(HoldMode), folder, ending});
        QByteArray said;
        while (!said.contains('\n') && child.waitForReadyRead(60000))
            said += child.readAllStandardOutput();
        if (said.startsWith("skip "))
            QSKIP(said.mid(5).trimmed().constData());
        QCOMPARE(said, QByteArray("mounted\n"));
        const QString childRoot = rootOf(child.processId());
        QVERIFY(!childRoot.isEmpty());
        const QString images = seenFrom(childRoot, folder);
        leftovers.setImagesFolder(images);

        // The child sees its mounts and its loop device is bound; the system
        // sees none of its mounts.
        const QStringList mounted{folder + QStringLiteral("/bound"), folder + QStringLiteral("/exfat"),
                                  folder + QStringLiteral("/small")};
        QCOMPARE(mountsUnder(QStringLiteral("/proc/%1/mountinfo").arg(child.processId()), folder), mounted);
        QCOMPARE(mountsUnder(QStringLiteral("/proc/self/mountinfo"), folder), QStringList());
        QCOMPARE(loopDevicesOn(images).size(), 1);

        if (ending == QLatin1String("watchdog")) {
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 1);
            QVERIFY(child.readAllStandardError().contains("holding the mounts did not return within 1 s"));
        } else {
            child.kill();
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        }

        // The kernel releases the rest by itself, which can take it a moment.
        QTRY_COMPARE_WITH_TIMEOUT(processesNaming(folder), QStringList(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(loopDevicesOn(images), QStringList(), 10000);
        QCOMPARE(mountsUnder(QStringLiteral("/proc/self/mountinfo"), folder), QStringList());
    }

    // This side never entered a namespace of its own, so even root may not mount
    // here; and a program that already runs threads is told why it cannot.
    void helpersRefuseOutsideANamespaceOfTheirOwn()
    {
        if (::geteuid() != 0)
            QSKIP("only root could mount at all");
        QTemporaryDir temporary;
        const QString folder = temporary.path();
        QString why;
        QVERIFY(!MountNamespace::isOwn(&why));
        QCOMPARE(why, QStringLiteral("this test program did not ask for a mount namespace of its own"));
        for (const QString &expected :
             {why, QStringLiteral("the program already runs threads when it asks for a mount namespace of its own")}) {
            SmallFileSystem disk;
            QString diskWhy;
            QVERIFY(!disk.mount(folder + QStringLiteral("/small"), 64, &diskWhy));
            QCOMPARE(diskWhy, expected);
            const ExfatDrive drive(folder);
            QVERIFY(!drive.isMounted());
            QCOMPARE(drive.whyNotMounted(), expected);
            const BindMount bind(folder, folder + QStringLiteral("/bound"));
            QVERIFY(!bind.isMounted());
            QCOMPARE(bind.whyNotMounted(), expected);
            QCOMPARE(mountsUnder(QStringLiteral("/proc/self/mountinfo"), folder), QStringList());

            // A live second thread: unshare() refuses the whole process.
            std::promise<void> release;
            std::thread running([done = release.get_future()] { done.wait(); });
            MountNamespace::enter();
            release.set_value();
            running.join();
        }
    }
};

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], HoldMode) == 0)
        return mountAndHold(argc, argv);

    // The checks read the system's mount table, so this side stays outside.
    QCoreApplication application(argc, argv);
    TestMountRelease test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mountrelease.moc"
