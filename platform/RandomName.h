#pragma once

#include <QString>
#include <QStringView>

// The random part of the names the program gives its temporaries.
namespace RandomName {
// `length` small letters (a to z) or digits from the system's generator. No
// capitals: on a drive that ignores letter case they would add nothing.
QString make(qsizetype length);
// Whether `part` could have come from make(length).
bool matches(QStringView part, qsizetype length);
} // namespace RandomName
