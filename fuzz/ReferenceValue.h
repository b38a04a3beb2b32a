#pragma once

#include <QString>

#include <cmath>
#include <cstdlib>
#include <string>

namespace FuzzInput {

// The leading number of a text as the C library reads it, within the grammar
// the program accepts: blanks or tabs, [sign] digits [. digits] [e [sign] digits]
// (strtod's words "inf" and "nan" are no number there, so they never reach it).
// strtod is correctly rounded, so Text::val must agree with it.
// (The fuzz targets never set a locale, so strtod's decimal point is ".".)
inline double referenceValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    std::string number;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        number += char(text.at(i++).unicode());
    const auto isDigit = [&](qsizetype k) {
        return k < text.size() && text.at(k) >= u'0' && text.at(k) <= u'9';
    };
    qsizetype digits = 0;
    for (; isDigit(i); ++i, ++digits)
        number += char(text.at(i).unicode());
    if (i < text.size() && text.at(i) == u'.') {
        number += '.';
        for (++i; isDigit(i); ++i, ++digits)
            number += char(text.at(i).unicode());
    }
    if (digits == 0)
        return 0.0;
    if (i < text.size() && (text.at(i) == u'e' || text.at(i) == u'E')) {
        std::string exponent = "e";
        qsizetype k = i + 1;
        if (k < text.size() && (text.at(k) == u'+' || text.at(k) == u'-'))
            exponent += char(text.at(k++).unicode());
        if (isDigit(k)) {
            for (; isDigit(k); ++k)
                exponent += char(text.at(k).unicode());
            number += exponent;
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

} // namespace FuzzInput
