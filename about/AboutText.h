#pragma once

#include <QString>

// The text of the about window's text area: the system and tool lines, the
// change history and the closing notes. Lines end with a carriage return alone.
namespace AboutText {

// The word that opens the system line: the family of the system the program
// was built for ("Windows", "Linux", "macOS").
QString systemFamily();

// The whole text. `family` is systemFamily() in the program; tests pass others.
QString assemble(const QString &osversionText, const QString &toolPath,
                 const QString &family = systemFamily());

} // namespace AboutText
