#pragma once

#include <QString>
#include <QStringList>

// The program's text operations. Every comparison and search of texts goes
// through here, so the whole program agrees on one rule: letter case is ignored.
namespace Text {

// <0, 0 or >0, letter case ignored.
int compare(const QString &a, const QString &b);
bool equals(const QString &a, const QString &b);

// Position of the first occurrence of `find` in `text` at or after `start`,
// letter case ignored; -1 when absent, when either text is empty or when
// `start` lies at or beyond the end of `text`.
qsizetype indexOf(const QString &text, const QString &find, qsizetype start = 0);

// Two texts are equal() exactly when their keys are the same, so a set or a
// hash of keys finds equal texts without comparing each pair.
QString equalityKey(const QString &text);

// Index of the first element equal to `value` (letter case ignored), or -1.
qsizetype indexOf(const QStringList &list, const QString &value);

// Sorts in place with compare(); elements that compare equal keep their order.
void sort(QStringList &list);

QString left(const QString &text, qsizetype count);
QString right(const QString &text, qsizetype count);
// `count` characters from the 0-based `start`; a negative count gives "".
QString middle(const QString &text, qsizetype start, qsizetype count);
// Replaces the first occurrence of `find` only (letter case ignored).
QString replaceFirst(const QString &text, const QString &find, const QString &replacement);
// Removes blanks, tabs, carriage returns, line feeds and other white space at both ends.
QString trim(const QString &text);
// Splits at every occurrence of `delimiter`, keeping empty pieces.
QStringList split(const QString &text, const QString &delimiter);

// The leading decimal number of a text (after leading blanks and tabs):
// [sign] digits [. digits] [e [sign] digits]. Anything else, words such as
// "inf" or "nan" included, gives 0. Out-of-range values give +-infinity or 0.
double val(const QString &text);

// Truncates toward zero into *result when the value is finite and fits; false otherwise.
bool truncatesToInt64(double value, qint64 *result);

inline constexpr QChar CR = QChar(13);

} // namespace Text
