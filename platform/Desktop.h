#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// What the program asks of the desktop it runs on.
namespace Desktop {
// Opens the address in the user's default browser.
void ShowURL(const QUrl &url);
// Tests record the addresses instead of opening them; pass {} to restore.
void setUrlOpenerForTesting(std::function<void(const QUrl &)> opener);

bool IsDarkMode();

// The operating system's version record as text (for the about text).
QString osVersionText();
// The operating system's version string the batch's failure wording looks at.
QString osVersionString();
bool isMacOS();

int currentYear();
} // namespace Desktop
