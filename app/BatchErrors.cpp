#include "app/BatchErrors.h"

#include "app/App.h"
#include "app/BatchEntry.h"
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

namespace ErrorLines {

namespace {
// "'name': text." and a CR, the form of every line about one movie.
QString movieLine(const QString &name, const QString &text)
{
    return QStringLiteral("'") + name + QStringLiteral("': ") + text + QStringLiteral(".") + Text::CR;
}

QString withReason(const QString &text, const QString &why)
{
    return text + QStringLiteral(" (") + why + QStringLiteral(")");
}

QString keptLine(const QString &keptAs)
{
    return movieLine(keptAs, App::ltErrKeptAs());
}
} // namespace

QString sameFile(const QString &label)
{
    return movieLine(label, App::ltErrSameFile());
}

QString sameFileCase(const QString &label)
{
    return movieLine(label, App::ltErrSameFileCase());
}

QString queuedSource(const QString &label)
{
    return movieLine(label, App::ltErrQueuedSource());
}

QString queuedSourceCase(const QString &label)
{
    return movieLine(label, App::ltErrQueuedSourceCase());
}

QString sameOutput(const QString &label)
{
    return movieLine(label, App::ltErrSameOutput());
}

QString sameOutputCase(const QString &label)
{
    return movieLine(label, App::ltErrSameOutputCase());
}

QString outputFolder(const QString &label)
{
    return movieLine(label, App::ltErrOutputFolder());
}

QString outputNotFile(const QString &label)
{
    return movieLine(label, App::ltErrOutputNotFile());
}

QString nameTooLong(const QString &label)
{
    return movieLine(label, App::ltErrNameTooLong());
}

QString readOnly(const QString &label)
{
    return movieLine(label, App::ltErrReadOnly());
}

QString tempFile(const QString &label, const QString &why)
{
    return movieLine(label, withReason(App::ltErrTempFile(), why));
}

QString unreadableEntry(const QString &name)
{
    // "clip.mp4~" and the delimiter after it read as "clip.mp4" and "~~~~".
    if (!name.contains(QLatin1String(BatchEntry::Delimiter)) && name.endsWith(QLatin1Char('~')))
        return movieLine(name, App::ltErrTildeEnd());
    return movieLine(name, App::ltErrReadEntry());
}

QString noOutput(const QString &output)
{
    return movieLine(output, App::ltErrNoOutput());
}

QString cutOff(const QString &output, bool driveFull)
{
    return movieLine(output, driveFull ? App::ltErrCutOffFull() : App::ltErrCutOff());
}

QString notSynced(const QString &output, const QString &why, const QString &keptAs)
{
    return movieLine(output, withReason(App::ltErrNotSynced(), why)) + keptLine(keptAs);
}

QString takenMeanwhile(const QString &output, const QString &keptAs)
{
    return movieLine(output, App::ltErrTakenMeanwhile()) + keptLine(keptAs);
}

QString rename(const QString &output, const QString &why, const QString &keptAs)
{
    return movieLine(output, withReason(App::ltErrRename(), why)) + keptLine(keptAs);
}

} // namespace ErrorLines
