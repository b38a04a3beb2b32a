#pragma once

#include <QRegularExpression>
#include <QString>

// The names the program gives its temporaries, as the tests recognise them.
namespace TemporaryNames {
// Lengths of the random part in a settings save's and an unfinished movie's name.
constexpr int SaveRandomLength = 12;
constexpr int UnfinishedRandomLength = 10;

// A pattern for the random part: `length` small letters or digits.
QString randomPartPattern(int length);
// The whole name of a settings save's temporary beside `fileName`.
QRegularExpression saveTemporaryOf(const QString &fileName);
} // namespace TemporaryNames
