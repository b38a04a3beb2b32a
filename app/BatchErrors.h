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

    // One movie's lines, each ended by a CR.
    void add(const QString &lines);
    bool isEmpty() const { return m_text.isEmpty() && m_leftOut == 0; }
    // The lines kept, then a line that says how many movies were left out.
    QString text() const;

private:
    QString m_text;
    int m_leftOut = 0;
};
