#pragma once

#include "platform/FolderItem.h"

#include <QList>
#include <QString>
#include <QStringList>

class App;
class Window1;

// The preferences file "qvt-prefs.ini": reading turns its text into a list of
// operations without touching the program, so the reader can be tested and
// fuzzed alone; applying them is a separate step.

// One thing a read asks for, in the order the file asks for it.
struct PreferenceOp
{
    enum class Kind { SetDonated, SetSaveInSource, SetOutputText, SetPreset, SetCrop };

    Kind kind = Kind::SetDonated;
    qint64 number = 0; // SetDonated
    bool on = false;   // SetSaveInSource, SetCrop
    QString text;      // SetOutputText, SetPreset

    static PreferenceOp donated(qint64 flag) { return {Kind::SetDonated, flag, false, {}}; }
    static PreferenceOp saveInSource(bool on) { return {Kind::SetSaveInSource, 0, on, {}}; }
    static PreferenceOp outputText(const QString &text) { return {Kind::SetOutputText, 0, false, text}; }
    static PreferenceOp preset(const QString &name) { return {Kind::SetPreset, 0, false, name}; }
    static PreferenceOp crop(bool on) { return {Kind::SetCrop, 0, on, {}}; }

    friend bool operator==(const PreferenceOp &, const PreferenceOp &) = default;
};

// The settings the file carries.
struct PreferenceValues
{
    qint64 hasDonated = 0;
    bool saveInSource = false;
    QString outputText;
    QString preset;
    bool crop = false;

    friend bool operator==(const PreferenceValues &, const PreferenceValues &) = default;
};

// Line 1's flag when its number is not finite or does not fit an integer:
// neither 0 (which opens the about window) nor 1 (which counts as donated).
inline constexpr qint64 UnreadableDonationFlag = -1;

// A saved file is ten short lines; anything larger is no preferences file and
// is read as a file that cannot be read.
inline constexpr qint64 PreferencesMaxBytes = 64 * 1024;

// The file's lines without their ends; "\n", "\r\n" and "\r" each end a line,
// and a final line end does not start another line.
QStringList preferenceLines(const QString &fileText);
// Line 1 as the donation flag: its leading number truncated toward zero.
qint64 donationFlagFromLine(const QString &line);
// What reading `fileText` does, for a program whose version text is `versionText`.
QList<PreferenceOp> readPreferences(const QString &fileText, const QString &versionText);
// `start` with `ops` performed on it in order.
PreferenceValues valuesAfter(const QList<PreferenceOp> &ops, PreferenceValues start = {});

// The ten lines a save writes, each ended by "\n".
QString writePreferences(const PreferenceValues &values, const QString &versionText);
// The seven lines written when there is no file yet.
QString defaultPreferences();

// The file in the user's preferences folder (the folder is created when missing).
FolderItem preferencesFile();

// Performs `ops` on the application and the main window's controls, reaching
// the main window only when an operation needs it.
void applyPreferences(const QList<PreferenceOp> &ops, App &app);
// The state a save takes: the application's and the main window's.
PreferenceValues currentPreferences(const App &app, const Window1 &window);
