/*
 * Draws names from the shared Alphabet of 36 small letters and digits and checks a text against
 * it, so make() and matches() always agree.
 */
#include "platform/RandomName.h"

#include <QRandomGenerator>

namespace {
constexpr QLatin1StringView Alphabet("abcdefghijklmnopqrstuvwxyz0123456789");
} // namespace

namespace RandomName {

QString make(qsizetype length)
{
    QString part(length, Qt::Uninitialized);
    for (QChar &c : part)
        c = Alphabet.at(QRandomGenerator::system()->bounded(int(Alphabet.size())));
    return part;
}

bool matches(QStringView part, qsizetype length)
{
    if (part.size() != length)
        return false;
    for (const QChar c : part) {
        // Above 0x7f, char() would cut the character to a byte that could be in Alphabet.
        if (c.unicode() > 0x7f || !Alphabet.contains(QLatin1Char(char(c.unicode()))))
            return false;
    }
    return true;
}

} // namespace RandomName
