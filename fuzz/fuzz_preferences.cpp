// The preferences file as the user's editor may have left it: reading any text
// must give well-formed operations, and what a save writes must read back.
#include "FuzzInput.h"
#include "ReferenceValue.h"

#include "app/Preferences.h"
#include "platform/Text.h"

#include <cmath>

namespace {

const QString Version = QStringLiteral("3.6");

bool holdsLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// Line 1's number truncated toward zero, or the unreadable flag when it has no integer value.
void checkDonationFlag(qint64 flag, const QString &fileText)
{
    const QString text = fileText.startsWith(QChar(0xFEFF)) ? fileText.mid(1) : fileText;
    const double value = std::trunc(FuzzInput::referenceValue(preferenceLines(text).value(0)));
    if (std::isfinite(value) && value >= -9223372036854775808.0 && value < 9223372036854775808.0)
        FuzzInput::require(flag == qint64(value), "line 1 reads as its number truncated");
    else
        FuzzInput::require(flag == UnreadableDonationFlag, "line 1 without an integer value is unreadable");
}

void checkRead(const QString &fileText)
{
    for (const QString &line : preferenceLines(fileText))
        FuzzInput::require(!holdsLineBreak(line), "lines hold no line break");

    const QList<PreferenceOp> ops = readPreferences(fileText, Version);
    FuzzInput::require(!ops.isEmpty() && ops.first().kind == PreferenceOp::Kind::SetDonated,
                       "the donation flag comes first");
    checkDonationFlag(ops.first().number, fileText);
    for (qsizetype i = 0; i < ops.size(); ++i) {
        const PreferenceOp &op = ops.at(i);
        switch (op.kind) {
        case PreferenceOp::Kind::SetDonated:
            FuzzInput::require(i == 0 || op.number == 0, "a version line only clears the flag");
            break;
        case PreferenceOp::Kind::SetOutputText:
            FuzzInput::require(!holdsLineBreak(op.text), "output folder on one line");
            FuzzInput::require(i > 0 && ops.at(i - 1).kind == PreferenceOp::Kind::SetSaveInSource
                                   && !ops.at(i - 1).on,
                               "the check box is cleared before the folder is set");
            break;
        case PreferenceOp::Kind::SetPreset:
            FuzzInput::require(!holdsLineBreak(op.text) && !op.text.contains(u':'),
                               "a preset name holds neither line break nor colon");
            break;
        case PreferenceOp::Kind::SetSaveInSource:
        case PreferenceOp::Kind::SetCrop:
            break;
        }
    }

    // A save of what was read must bring the same settings back.
    const PreferenceValues read = valuesAfter(ops);
    const QString saved = writePreferences(read, Version);
    const PreferenceValues again = valuesAfter(readPreferences(saved, Version));
    FuzzInput::require(again.preset == read.preset, "preset survives a save");
    FuzzInput::require(again.crop == read.crop, "cropping survives a save");
    FuzzInput::require(again.hasDonated == (read.hasDonated == 1 ? 1 : 0),
                       "donated survives a save; any other flag reads back as 0");
    if (read.saveInSource) {
        FuzzInput::require(again.saveInSource && again.outputText.isEmpty(),
                           "save-in-source survives a save");
    } else {
        // Only a hand-edited folder line can start, once trimmed, with "1" or "[":
        // the save writes it trimmed, and it reads back as save-in-source or a header.
        const QString folder = Text::trim(read.outputText);
        if (!folder.startsWith(u'1') && !folder.startsWith(u'[')) {
            FuzzInput::require(!again.saveInSource, "a folder stays a folder");
            FuzzInput::require(again.outputText == folder, "the folder survives a save");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput::forEachReading(data, size, checkRead);
    return 0;
}
