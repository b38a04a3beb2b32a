/*
 * Keeps the program's one text rule, letter case ignored, by routing comparison, search, sorting
 * and equality keys through QString's case-insensitive calls and case folding, so compare(),
 * equals(), equalityKey() and sort() agree. The rest are bounds-checked substring helpers and
 * val(). val() copies the leading number into ASCII, parses it with std::from_chars and settles
 * out-of-range results with decimalMagnitude().
 */
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Text {

int compare(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

bool equals(const QString &a, const QString &b)
{
    return compare(a, b) == 0;
}

QString equalityKey(const QString &text)
{
    // The same simple case folding, code point by code point, that compare() applies.
    return text.toCaseFolded();
}

qsizetype indexOf(const QString &text, const QString &find, qsizetype start)
{
    // Checking start first keeps QString::indexOf from counting a negative start from the end, and
    // keeps an empty find from matching at start.
    if (text.isEmpty() || find.isEmpty() || start < 0 || start >= text.size())
        return -1;
    return text.indexOf(find, start, Qt::CaseInsensitive);
}

qsizetype indexOf(const QStringList &list, const QString &value)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (equals(list.at(i), value))
            return i;
    }
    return -1;
}

void sort(QStringList &list)
{
    // Fold each text once rather than at every comparison; the order is compare()'s.
    struct Keyed
    {
        QString key;
        QString text;
    };
    // A QList, like the list itself, so both are indexed alike.
    QList<Keyed> keyed;
    keyed.reserve(list.size());
    for (const QString &text : std::as_const(list))
        keyed.push_back({equalityKey(text), text});
    // Comparing folded keys with case gives compare()'s order: "b", "A", "a" becomes "A", "a",
    // "b", and the two a's keep their first order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed &a, const Keyed &b) { return QString::compare(a.key, b.key, Qt::CaseSensitive) < 0; });
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i] = std::move(keyed[i].text);
}

QString left(const QString &text, qsizetype count)
{
    // QString::left() returns the whole text for a negative count, so a count of zero or below is
    // caught here and gives "".
    return count <= 0 ? QString() : text.left(count);
}

QString right(const QString &text, qsizetype count)
{
    return count <= 0 ? QString() : text.right(count);
}

QString middle(const QString &text, qsizetype start, qsizetype count)
{
    // A start past the end gives "", and mid() cuts count to what remains: middle("abc", 1, 9) is
    // "bc".
    if (count <= 0 || start < 0 || start >= text.size())
        return QString();
    return text.mid(start, count);
}

QString replaceFirst(const QString &text, const QString &find, const QString &replacement)
{
    // The match is found with case ignored, so replaceFirst("Hello", "L", "x") gives "Hexlo";
    // find.size() is the length replaced.
    const qsizetype at = indexOf(text, find);
    if (at < 0)
        return text;
    QString result = text;
    result.replace(at, find.size(), replacement);
    return result;
}

QString trim(const QString &text)
{
    return text.trimmed();
}

QStringList split(const QString &text, const QString &delimiter)
{
    return text.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

namespace {
// Power of ten of the first non-zero digit of "[sign]digits[.digits][e[sign]digits]".
qint64 decimalMagnitude(const QByteArray &number)
{
    const qsizetype exponentAt = number.indexOf('e');
    const QByteArray mantissa = exponentAt < 0 ? number : number.left(exponentAt);
    qsizetype dot = mantissa.indexOf('.');
    if (dot < 0)
        dot = mantissa.size();
    qsizetype first = -1;
    for (qsizetype i = 0; i < mantissa.size(); ++i) {
        if (mantissa.at(i) >= '1' && mantissa.at(i) <= '9') {
            first = i;
            break;
        }
    }
    if (first < 0)
        return std::numeric_limits<qint32>::min(); // zero
    // For "123.4" dot is 3 and first is 0, giving 2; for "0.005" dot is 1 and first is 4, giving
    // -3.
    qint64 magnitude = first < dot ? dot - first - 1 : -(first - dot);
    if (exponentAt >= 0) {
        qint64 exponent = 0;
        bool minus = false;
        for (qsizetype i = exponentAt + 1; i < number.size(); ++i) {
            const char c = number.at(i);
            if (c == '-')
                minus = true;
            else if (c >= '0' && c <= '9')
                exponent = std::min<qint64>(exponent * 10 + (c - '0'), 1'000'000'000);
        }
        magnitude += minus ? -exponent : exponent;
    }
    return magnitude;
}
} // namespace

double val(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;

    // Collect the longest prefix that can be a number, in ASCII.
    QByteArray number;
    qsizetype j = i;
    if (j < text.size() && (text.at(j) == u'+' || text.at(j) == u'-'))
        number.append(char(text.at(j++).unicode()));
    // Kept apart because the out-of-range branch sets value itself and must put the sign back.
    const bool negative = number == "-";

    const auto digitsFrom = [&](qsizetype &k) {
        qsizetype n = 0;
        while (k < text.size() && text.at(k) >= u'0' && text.at(k) <= u'9') {
            number.append(char(text.at(k++).unicode()));
            ++n;
        }
        return n;
    };
    qsizetype mantissaDigits = digitsFrom(j);
    if (j < text.size() && text.at(j) == u'.') {
        number.append('.');
        ++j;
        mantissaDigits += digitsFrom(j);
    }
    // With no digit on either side of the dot, as in "-", "." or "e5", the result is 0 before any
    // parsing.
    if (mantissaDigits == 0)
        return 0.0;
    if (j < text.size() && (text.at(j) == u'e' || text.at(j) == u'E')) {
        qsizetype k = j + 1;
        QByteArray exponent("e");
        if (k < text.size() && (text.at(k) == u'+' || text.at(k) == u'-'))
            exponent.append(char(text.at(k++).unicode()));
        qsizetype expStart = k;
        while (k < text.size() && text.at(k) >= u'0' && text.at(k) <= u'9')
            exponent.append(char(text.at(k++).unicode()));
        // An "e" with no digits after it is left out: "2e" and "2e+" both read as 2.
        if (k > expStart)
            number.append(exponent);
    }

    const char *first = number.constData();
    // std::from_chars takes a leading minus but not a plus, so the plus is skipped.
    if (*first == '+')
        ++first;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(first, number.constData() + number.size(), value);
    Q_UNUSED(ptr);
    // "1e400" has magnitude 400 and gives infinity; "-1e-400" has magnitude -400, so it gives 0.0,
    // negated to -0.0.
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone: tell overflow from underflow by the
        // decimal magnitude of the leading digit.
        value = decimalMagnitude(number) >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
        if (negative)
            value = -value;
    } else if (ec != std::errc()) {
        return 0.0;
    }
    return value;
}

bool truncatesToInt64(double value, qint64 *result)
{
    if (!std::isfinite(value))
        return false;
    const double truncated = std::trunc(value);
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (truncated >= 9223372036854775808.0 || truncated < -9223372036854775808.0)
        return false;
    *result = static_cast<qint64>(truncated);
    return true;
}

} // namespace Text
