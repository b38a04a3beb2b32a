#include "support/ExfatDrive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace {

struct Outcome
{
    bool ok = false;
    QString output;
};

Outcome run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {false, program + QStringLiteral(" did not end")};
    }
    const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output};
}

QString tool(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

} // namespace

ExfatDrive::ExfatDrive(const QString &folder)
    : m_image(folder + QStringLiteral("/exfat.img"))
    , m_mountPoint(folder + QStringLiteral("/exfat"))
{
    m_mounted = mount();
}

bool ExfatDrive::mount()
{
    if (::geteuid() != 0) {
        m_whyNot = QStringLiteral("mounting an exFAT image needs root");
        return false;
    }
    const QString mkfs = tool(QStringLiteral("mkfs.exfat"));
    if (mkfs.isEmpty()) {
        m_whyNot = QStringLiteral("mkfs.exfat (Debian package exfatprogs) is not installed");
        return false;
    }
    QFile image(m_image);
    if (!image.open(QIODevice::WriteOnly) || !image.resize(32 * 1024 * 1024)) {
        m_whyNot = QStringLiteral("could not make the image file ") + m_image;
        return false;
    }
    image.close();
    const Outcome made = run(mkfs, {m_image});
    if (!made.ok) {
        m_whyNot = QStringLiteral("mkfs.exfat failed: ") + made.output;
        return false;
    }
    QDir().mkpath(m_mountPoint);

    const Outcome kernel = run(QStringLiteral("mount"),
                               {QStringLiteral("-t"), QStringLiteral("exfat"), QStringLiteral("-o"),
                                QStringLiteral("loop"), m_image, m_mountPoint});
    if (kernel.ok)
        return true;

    const QString fuse = tool(QStringLiteral("mount.exfat-fuse"));
    if (fuse.isEmpty()) {
        m_whyNot = QStringLiteral("the kernel has no exfat driver (") + kernel.output
            + QStringLiteral(") and mount.exfat-fuse (Debian package exfat-fuse) is not installed");
        return false;
    }
    const Outcome loop = run(QStringLiteral("losetup"), {QStringLiteral("--find"), QStringLiteral("--show"), m_image});
    if (!loop.ok) {
        m_whyNot = QStringLiteral("no loop device for the image: ") + loop.output;
        return false;
    }
    m_loopDevice = loop.output;
    const Outcome mounted = run(fuse, {m_loopDevice, m_mountPoint});
    if (!mounted.ok) {
        m_whyNot = QStringLiteral("mounting refused: kernel: ") + kernel.output + QStringLiteral("; exfat-fuse: ")
            + mounted.output;
        run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loopDevice});
        m_loopDevice.clear();
        return false;
    }
    return true;
}

ExfatDrive::~ExfatDrive()
{
    if (m_mounted) {
        // A FUSE drive can stay busy for a moment after its last file closes.
        bool unmounted = false;
        for (int attempt = 0; attempt < 50 && !unmounted; ++attempt) {
            unmounted = run(QStringLiteral("umount"), {m_mountPoint}).ok;
            if (!unmounted)
                ::usleep(100 * 1000);
        }
        if (!unmounted)
            run(QStringLiteral("umount"), {QStringLiteral("-l"), m_mountPoint});
    }
    if (!m_loopDevice.isEmpty())
        run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loopDevice});
    QFile::remove(m_image);
}
