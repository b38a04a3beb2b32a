#include "app/Preferences.h"

#include "app/App.h"
#include "app/SaveInSource.h"
#include "platform/StandardFolders.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "windows/Window1.h"

namespace {

enum class Section { None, Output, Version, Presets };

Section sectionAfterHeader(const QString &header, Section current)
{
    if (Text::equals(header, QStringLiteral("[output]")))
        return Section::Output;
    // "[--]" is a second name of the version section; nothing writes it.
    if (Text::equals(header, QStringLiteral("[v]")) || Text::equals(header, QStringLiteral("[--]")))
        return Section::Version;
    if (Text::equals(header, QStringLiteral("[p]")))
        return Section::Presets;
    return current;
}

bool holdsLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

QStringList preferenceLines(const QString &fileText)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < fileText.size(); ++i) {
        const QChar c = fileText.at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append(fileText.mid(start, i - start));
        if (c == u'\r' && i + 1 < fileText.size() && fileText.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < fileText.size())
        lines.append(fileText.mid(start));
    return lines;
}

qint64 donationFlagFromLine(const QString &line)
{
    // Converting "inf", "nan" or 1e999 to an integer is undefined; such a line
    // counts as a flag that is neither "not donated" nor "donated".
    qint64 flag = 0;
    if (!Text::truncatesToInt64(Text::val(line), &flag))
        return UnreadableDonationFlag;
    return flag;
}

QList<PreferenceOp> readPreferences(const QString &fileText, const QString &versionText)
{
    // A file saved by a Windows editor may start with a byte-order mark.
    const QStringList lines = preferenceLines(
        fileText.startsWith(QChar(0xFEFF)) ? fileText.mid(1) : fileText);

    QList<PreferenceOp> ops;
    ops.append(PreferenceOp::donated(donationFlagFromLine(lines.value(0))));

    // A file of one line or none reads one more, empty line in section 0,
    // which does nothing; so only the lines that are there are walked.
    Section section = Section::None;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.startsWith(u'[')) {
            section = sectionAfterHeader(line, section);
            continue;
        }
        switch (section) {
        case Section::None:
            break;
        case Section::Output:
            if (Text::equals(Text::left(line, 1), QStringLiteral("1"))) {
                ops.append(PreferenceOp::saveInSource(true));
            } else {
                // The check box first: ticking it off must not clear the folder just read.
                ops.append(PreferenceOp::saveInSource(false));
                // A NUL ends a path where the system reads it, so such a line names
                // another file than it shows: it reads as no folder.
                ops.append(PreferenceOp::outputText(line.contains(QChar(0)) ? QString() : line));
            }
            section = Section::None;
            break;
        case Section::Version:
            // The donation flag holds only for the version that saved it.
            if (!Text::equals(line, versionText))
                ops.append(PreferenceOp::donated(0));
            section = Section::None;
            break;
        case Section::Presets: {
            if (Text::trim(line).isEmpty()) {
                section = Section::None;
                break;
            }
            const QStringList pieces = Text::split(line, QStringLiteral(":"));
            // A hand-edited "p" or "c" without ":" names no value and is passed over.
            if (pieces.size() < 2)
                break;
            if (Text::equals(pieces.at(0), QStringLiteral("p")))
                ops.append(PreferenceOp::preset(pieces.at(1)));
            else if (Text::equals(pieces.at(0), QStringLiteral("c")))
                ops.append(PreferenceOp::crop(Text::equals(pieces.at(1), QStringLiteral("1"))));
            break;
        }
        }
    }
    return ops;
}

PreferenceValues valuesAfter(const QList<PreferenceOp> &ops, PreferenceValues start)
{
    for (const PreferenceOp &op : ops) {
        switch (op.kind) {
        case PreferenceOp::Kind::SetDonated:
            start.hasDonated = op.number;
            break;
        case PreferenceOp::Kind::SetSaveInSource:
            start.saveInSource = op.on;
            start.outputText = SaveInSource::outputFolder(op.on, start.outputText);
            break;
        case PreferenceOp::Kind::SetOutputText:
            start.outputText = op.text;
            break;
        case PreferenceOp::Kind::SetPreset:
            start.preset = op.text;
            break;
        case PreferenceOp::Kind::SetCrop:
            start.crop = op.on;
            break;
        }
    }
    return start;
}

QString writePreferences(const PreferenceValues &values, const QString &versionText)
{
    QString output = values.saveInSource ? QStringLiteral("1") : Text::trim(values.outputText);
    // A folder whose name breaks the line would come back as part of its path,
    // so it is not stored: the user chooses it again.
    if (holdsLineBreak(output))
        output.clear();

    const QStringList lines = {
        QString::number(values.hasDonated),
        QString(),
        QStringLiteral("[output]"),
        output,
        QStringLiteral("[v]"),
        values.hasDonated == 1 ? versionText : QString(),
        QStringLiteral("[p]"),
        QStringLiteral("p:") + values.preset,
        values.crop ? QStringLiteral("c:1") : QStringLiteral("c:0"),
        QString(),
    };
    return lines.join(u'\n') + u'\n';
}

QString defaultPreferences()
{
    const QStringList lines = {
        QStringLiteral("0"), QString(), QStringLiteral("[output]"), QString(),
        QStringLiteral("[v]"), QString(), QString(),
    };
    return lines.join(u'\n') + u'\n';
}

FolderItem preferencesFile()
{
    return SpecialFolder::Preferences().Child(QStringLiteral("qvt-prefs.ini"));
}

void applyPreferences(const QList<PreferenceOp> &ops, App &app)
{
    for (const PreferenceOp &op : ops) {
        switch (op.kind) {
        case PreferenceOp::Kind::SetDonated:
            app.hasDonated = op.number;
            break;
        case PreferenceOp::Kind::SetSaveInSource:
            // Its handler empties the folder label and locks the folder button when ticked.
            Window1::ImplicitInstance()->cbSaveInSource()->setValue(op.on);
            break;
        case PreferenceOp::Kind::SetOutputText:
            Window1::ImplicitInstance()->TextAreaOutput()->setText(op.text);
            break;
        case PreferenceOp::Kind::SetPreset:
            app.thePreset = op.text;
            break;
        case PreferenceOp::Kind::SetCrop:
            Window1::ImplicitInstance()->cbCrop()->setValue(op.on);
            break;
        }
    }
}

PreferenceValues currentPreferences(const App &app, const Window1 &window)
{
    PreferenceValues values;
    values.hasDonated = app.hasDonated;
    values.saveInSource = window.cbSaveInSource()->Value();
    values.outputText = window.TextAreaOutput()->text();
    values.preset = app.thePreset;
    values.crop = window.cbCrop()->Value();
    return values;
}

void App::Preferences(const QString &mode)
{
    const bool reading = Text::equals(mode, QStringLiteral("R"));
    const bool saving = Text::equals(mode, QStringLiteral("S"));
    if (!reading && !saving)
        return;

    // Every caller goes on whatever happens here: a file that cannot be
    // written or read changes nothing and is not reported.
    const FolderItem file = preferencesFile();
    if (reading) {
        if (!file.Exists())
            TextFile::saveAtomically(file.NativePath(), defaultPreferences());
        if (const auto text = TextFile::readAll(file.NativePath(), PreferencesMaxBytes))
            applyPreferences(readPreferences(*text, Version()), *this);
        return;
    }

    PreferenceValues values;
    if (const Window1 *main = OpenInstance<Window1>()) {
        values = currentPreferences(*this, *main);
    } else {
        // The main window has closed: building a fresh one would run its opening
        // code and save its designed values, so its choices stay as last saved.
        const auto saved = file.Exists() ? TextFile::readAll(file.NativePath(), PreferencesMaxBytes)
                                         : std::nullopt;
        values = valuesAfter(readPreferences(saved.value_or(defaultPreferences()), Version()));
        values.hasDonated = hasDonated;
        values.preset = thePreset;
    }
    TextFile::saveAtomically(file.NativePath(), writePreferences(values, Version()));
}
