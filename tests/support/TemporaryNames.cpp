/*
 * Builds anchored regular expressions for the program's temporary names: saveTemporaryOf("a.ini")
 * matches "a.ini.qvt-save-", then 12 small letters or digits, then ".tmp".
 */
#include "support/TemporaryNames.h"

namespace TemporaryNames {

QString randomPartPattern(int length)
{
    return QStringLiteral("[a-z0-9]{%1}").arg(length);
}

QRegularExpression saveTemporaryOf(const QString &fileName)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(fileName + QStringLiteral(".qvt-save-")) + randomPartPattern(SaveRandomLength)
        + QRegularExpression::escape(QStringLiteral(".tmp"))));
}

} // namespace TemporaryNames
