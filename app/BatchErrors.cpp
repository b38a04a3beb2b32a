#include "app/BatchErrors.h"

#include "app/App.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

bool isLineEnd(QChar c)
{
    return c == Text::CR || c == QChar(10);
}

// The line's beginning and the mark, MaxLineCharacters in all.
QString cutLine(QStringView line)
{
    // The mark counted with the whole line's length is never shorter than the final one.
    const qsizetype markRoom = App::ltErrLineCut().arg(line.size()).size();
    qsizetype kept = std::max<qsizetype>(0, BatchErrors::MaxLineCharacters - markRoom);
    // Never half of a character that takes two.
    if (kept > 0 && line.at(kept - 1).isHighSurrogate())
        --kept;
    return line.left(kept).toString() + App::ltErrLineCut().arg(line.size() - kept);
}

// The lines with each one cut to MaxLineCharacters.
QString withLinesBounded(const QString &lines)
{
    if (lines.size() <= BatchErrors::MaxLineCharacters)
        return lines;
    QString bounded;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= lines.size(); ++i) {
        if (i < lines.size() && !isLineEnd(lines.at(i)))
            continue;
        const QStringView line = QStringView(lines).mid(lineStart, i - lineStart);
        if (line.size() > BatchErrors::MaxLineCharacters)
            bounded += cutLine(line);
        else
            bounded += line;
        if (i < lines.size())
            bounded += lines.at(i);
        lineStart = i + 1;
    }
    return bounded;
}

} // namespace

void BatchErrors::add(const QString &lines)
{
    // Once one movie did not fit, none after it is kept either: the text stays in queue order.
    if (m_leftOut > 0) {
        ++m_leftOut;
        return;
    }
    const QString bounded = withLinesBounded(lines);
    if (m_text.size() + bounded.size() > MaxCharacters) {
        ++m_leftOut;
        return;
    }
    m_text += bounded;
}

QString BatchErrors::text() const
{
    if (m_leftOut == 0)
        return m_text;
    const QString leftOut = m_leftOut == 1 ? App::ltErrTextCutOne().arg(MaxCharacters)
                                           : App::ltErrTextCut().arg(m_leftOut).arg(MaxCharacters);
    return m_text + leftOut + Text::CR;
}
