#pragma once

#include <QString>

// The error text of one batch, its lines in queue order. It keeps the first
// MaxCharacters and then only counts the movies left out, so a batch of many
// failed movies with long tool output takes no more memory than a few.
class BatchErrors
{
public:
    // Two failed runs with their whole kept tool output (Shell::KeptOutputBytes each) fit.
    static constexpr qsizetype MaxCharacters = 3 * 1024 * 1024;
    // The message window lays out each line as a whole: a tool line of a
    // megabyte with no line break held it for more than a minute.
    static constexpr qsizetype MaxLineCharacters = 4096;

    // One movie's lines, each ended by a CR (an LF in the tool's output ends
    // one too). A line longer than MaxLineCharacters keeps its beginning and
    // says how much was left out.
    void add(const QString &lines);
    bool isEmpty() const { return m_text.isEmpty() && m_leftOut == 0; }
    // The lines kept, then a line that says how many movies were left out.
    QString text() const;

private:
    QString m_text;
    int m_leftOut = 0;
};
