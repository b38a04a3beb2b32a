#pragma once

#include <QString>
#include <QStringList>

// The system's programs that tests make drives with.
namespace Programs {

// Where the program `name` is, also in the system folders an ordinary user's
// PATH lacks (mkfs.exfat, mkntfs); "" where it is not installed.
QString find(const QString &name);

// Runs `program` to its end, for a minute at most; false, with what it said
// in `output`, when it failed.
bool run(const QString &program, const QStringList &arguments, QString *output);

} // namespace Programs
