#include "support/ExfatDrive.h"

#include "support/GuardedDaemon.h"
#include "support/MountNamespace.h"
#include "support/Programs.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString lastError(const char *what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// A loop device on `image` that the kernel detaches by itself when its last
// user closes it: after the daemon and the mount, however the test ended
// (losetup cannot ask for that). The returned descriptor keeps it until the
// daemon holds it; -1 with the reason in `why` when none could be had.
int attachAutoclearing(const QString &image, QString *device, QString *why)
{
    const Descriptor control(::open("/dev/loop-control", O_RDWR | O_CLOEXEC));
    const Descriptor backing(::open(QFile::encodeName(image).constData(), O_RDWR | O_CLOEXEC));
    if (control.fd() < 0 || backing.fd() < 0) {
        *why = lastError(control.fd() < 0 ? "opening /dev/loop-control" : "opening the image");
        return -1;
    }
    loop_config config;
    std::memset(&config, 0, sizeof config);
    config.fd = unsigned(backing.fd());
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
    std::strncpy(reinterpret_cast<char *>(config.info.lo_file_name), QFile::encodeName(image).constData(),
                 LO_NAME_SIZE - 1);
    // Another test may take the free device between asking and binding.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int number = ::ioctl(control.fd(), LOOP_CTL_GET_FREE);
        if (number < 0) {
            *why = lastError("no free loop device");
            return -1;
        }
        const QString path = QStringLiteral("/dev/loop%1").arg(number);
        const int loop = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (loop < 0) {
            *why = lastError("opening a loop device");
            return -1;
        }
        if (::ioctl(loop, LOOP_CONFIGURE, &config) == 0) {
            *device = path;
            return loop;
        }
        const int error = errno;
        ::close(loop);
        if (error != EBUSY) {
            errno = error;
            *why = lastError("binding the image to a loop device");
            return -1;
        }
    }
    *why = QStringLiteral("every free loop device was taken by another program first");
    return -1;
}


} // namespace

ExfatDrive::ExfatDrive(const QString &folder)
    : m_image(folder + QStringLiteral("/exfat.img"))
    , m_mountPoint(folder + QStringLiteral("/exfat"))
    , m_log(folder + QStringLiteral("/exfat-fuse.log"))
{
    m_mounted = mount();
}

bool ExfatDrive::mount()
{
    if (::geteuid() != 0) {
        m_whyNot = QStringLiteral("mounting an exFAT image needs root");
        return false;
    }
    if (!MountNamespace::isOwn(&m_whyNot))
        return false;
    const QString mkfs = Programs::find(QStringLiteral("mkfs.exfat"));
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
    QString said;
    if (!Programs::run(mkfs, {m_image}, &said)) {
        m_whyNot = QStringLiteral("mkfs.exfat failed: ") + said;
        return false;
    }
    QDir().mkpath(m_mountPoint);
    return attach();
}

bool ExfatDrive::attach()
{
    // mount -o loop asks the kernel to detach the loop device on unmount.
    QString kernelSaid;
    const bool kernel = Programs::run(QStringLiteral("mount"),
                                      {QStringLiteral("-t"), QStringLiteral("exfat"), QStringLiteral("-o"),
                                       QStringLiteral("loop"), m_image, m_mountPoint},
                                      &kernelSaid);
    if (kernel) {
        m_throughDaemon = false;
        return true;
    }

    const QString fuse = Programs::find(QStringLiteral("mount.exfat-fuse"));
    if (fuse.isEmpty()) {
        m_whyNot = QStringLiteral("the kernel has no exfat driver (") + kernelSaid
            + QStringLiteral(") and mount.exfat-fuse (Debian package exfat-fuse) is not installed");
        return false;
    }
    QString device;
    const Descriptor loop(attachAutoclearing(m_image, &device, &m_whyNot));
    if (loop.fd() < 0) {
        m_whyNot = QStringLiteral("no loop device for the image: ") + m_whyNot;
        return false;
    }

    // -d: in the foreground, as the guard's child.
    QString refusal;
    if (m_daemon.mount({fuse, QStringLiteral("-d"), device, m_mountPoint}, m_log, m_mountPoint, &refusal)) {
        m_throughDaemon = true;
        return true;
    }
    m_whyNot = QStringLiteral("mounting refused: kernel: ") + kernelSaid + QStringLiteral("; exfat-fuse: ") + refusal;
    return false;
}

bool ExfatDrive::unmount(Removal removal)
{
    // Pulled: whatever is open on the drive loses it with the daemon.
    const bool unmounted = removal == Removal::Pulled
        ? ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH) == 0
        : unmountRetrying(m_mountPoint);
    // Unmounted, the daemon has ended or ends now; the loop device goes with it.
    m_daemon.end();
    QFile::remove(m_log);
    m_mounted = false;
    return unmounted;
}

bool ExfatDrive::remount(Removal removal)
{
    if (removal == Removal::Pulled && !canBePulled()) {
        m_whyNot = QStringLiteral("the drive is mounted by the kernel's exfat driver, which keeps it working when "
                                  "it is detached: only exfat-fuse can be pulled out");
        return false;
    }
    if (!m_mounted || !unmount(removal)) {
        m_whyNot = QStringLiteral("the drive could not be unmounted");
        return false;
    }
    m_mounted = attach();
    return m_mounted;
}

bool ExfatDrive::detach()
{
    if (!m_mounted || ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH) != 0)
        return false;
    // The daemon serves the detached drive until it is ended with this object.
    m_mounted = false;
    return true;
}

ExfatDrive::~ExfatDrive()
{
    if (m_mounted)
        unmount(Removal::Clean);
    m_daemon.end();
    QFile::remove(m_image);
}
