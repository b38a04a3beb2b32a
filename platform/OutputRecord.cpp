#include "platform/OutputRecord.h"

#include <QFileInfo>

OutputRecord::Claim OutputRecord::claimOf(const QString &output, const QString &source) const
{
    const Paths::FileKey key(output);
    // The set answers the common case, a name not written yet, without a walk.
    if (!m_outputs.containsSameFileAs(key))
        return Claim::Free;
    const FileIdentity sourceFile = FileIdentity::of(source);
    bool otherSource = false;
    bool otherStillThere = false;
    for (const Written &written : m_written) {
        if (!written.output.sameFileAs(key))
            continue;
        // Only the very same file counts as the same source: another spelling
        // that merely compares equal may be another movie on this drive.
        if (written.sourcePath == source || (sourceFile.exists && written.source == sourceFile))
            continue;
        otherSource = true;
        otherStillThere = otherStillThere || QFileInfo::exists(written.outputPath);
    }
    if (!otherSource)
        return Claim::OwnMovie;
    // A drive that ignores letter case finds the written movie under the new
    // spelling too; one that tells case apart does not.
    if (otherStillThere && !QFileInfo::exists(output))
        return Claim::OtherSourceLetterCase;
    return Claim::OtherSource;
}

void OutputRecord::add(const QString &output, const QString &source)
{
    const Paths::FileKey key(output);
    m_outputs.insert(key);
    m_written.push_back({key, output, FileIdentity::of(source), source});
}

void OutputRecord::clear()
{
    m_outputs = {};
    m_written.clear();
}
