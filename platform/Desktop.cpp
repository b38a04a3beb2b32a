/*
 * Answers the program's questions about the desktop: opening addresses, light or dark appearance,
 * the operating system's version text and the current year. Opening addresses goes through a hook
 * that tests can replace.
 */
#include "platform/Desktop.h"

#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QPalette>
#include <QSysInfo>

namespace {
std::function<void(const QUrl &)> &urlOpener()
{
    // A function-local static, so the hook exists on first use and is shared by every caller.
    static std::function<void(const QUrl &)> opener;
    return opener;
}
} // namespace

namespace Desktop {

void ShowURL(const QUrl &url)
{
    if (urlOpener()) {
        urlOpener()(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void setUrlOpenerForTesting(std::function<void(const QUrl &)> opener)
{
    urlOpener() = std::move(opener);
}

bool IsDarkMode()
{
    const QColor window = QApplication::palette().color(QPalette::Window);
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    // Dark means the window background is less light than its text.
    return window.lightness() < text.lightness();
}

QString osVersionText()
{
    return QSysInfo::prettyProductName();
}

QString osVersionString()
{
#ifdef Q_OS_MACOS
    // The wording rule reads the version number from the end of this text.
    return QSysInfo::productVersion();
#else
    return QSysInfo::prettyProductName();
#endif
}

bool isMacOS()
{
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}

int currentYear()
{
    return QDate::currentDate().year();
}

} // namespace Desktop
