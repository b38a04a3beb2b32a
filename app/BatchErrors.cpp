#include "app/BatchErrors.h"

#include "app/App.h"
#include "platform/Text.h"

void BatchErrors::add(const QString &lines)
{
    // Once one movie did not fit, none after it is kept either: the text stays in queue order.
    if (m_leftOut > 0 || m_text.size() + lines.size() > MaxCharacters) {
        ++m_leftOut;
        return;
    }
    m_text += lines;
}

QString BatchErrors::text() const
{
    if (m_leftOut == 0)
        return m_text;
    return m_text + App::ltErrTextCut().arg(m_leftOut).arg(MaxCharacters) + Text::CR;
}
