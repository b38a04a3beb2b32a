/*
 * Checks App's text constants: without translations each one returns the default English text
 * listed here, and with an installed translator only the exact key "App." plus the constant's name
 * is used. Constants are stored as plain function pointers so that each data row can hold one and
 * call it. OneKeyTranslator supplies a single entry without any translation file, which lets a
 * test control exactly which key is translated.
 */
#include "app/App.h"

#include <QTest>
#include <QTranslator>

using Constant = QString (*)(const QString &);
// Lets the function-pointer type be stored in a QVariant, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(Constant)

namespace {
// Files one translation under one key, as a shipped translation would.
class OneKeyTranslator : public QTranslator
{
public:
    // The key is matched against the source text, and the text is what a match returns.
    OneKeyTranslator(QString key, QString text)
        : m_key(std::move(key))
        , m_text(std::move(text))
    {
    }
    // A QTranslator with no file loaded reports itself empty; this one holds its single entry
    // without a file, so it reports that it is not empty.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Matches only under the context string checked here and only on an exact, case-sensitive
        // key; the disambiguation and plural count are ignored. An empty result means no
        // translation, and the constant then falls back to its default text.
        if (QLatin1String(context) == QLatin1String("Quorvantile") && QString::fromUtf8(sourceText) == m_key)
            return m_text;
        return {};
    }

private:
    QString m_key;
    QString m_text;
};
} // namespace

class TestTextConstants : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds one constant and the exact text it must return when no translator is
    // installed.
    void defaults_data()
    {
        QTest::addColumn<Constant>("constant");
        QTest::addColumn<QString>("text");
// #name makes the row tag the constant's own name, so a failure names the constant that differs.
#define ROW(name, text) QTest::newRow(#name) << Constant(&App::name) << QStringLiteral(text)
        ROW(ltAbout, "About Quorvantile...");
        ROW(ltAutoCrop, "Auto-crop");
        ROW(ltCancel, "Cancel");
        ROW(ltClose, "Close");
        ROW(ltConversionFin1, "Conversion has finished.");
        ROW(ltConversionFin2, "movies converted.");
        ROW(ltDragFiles, "Drag movies onto this window...");
        ROW(ltErr, "Error");
        ROW(ltErrCutOff, "the converted movie is incomplete although the tool reported success, so it was not kept");
        ROW(ltErrCutOffFull, "the converted movie is incomplete because the drive is full, so it was not kept");
        ROW(ltErrCutOffFullStays, "the converted movie is incomplete because the drive is full, so it did not take this name");
        ROW(ltErrCutOffStays, "the converted movie is incomplete although the tool reported success, so it did not take this name");
        ROW(ltErrFDA, "Add Quorvantile to System Preferences->Security & Privacy->Privacy->Full Disk Access, or uncheck/check when its already in there, and try again");
        ROW(ltErrFolderNotSynced, "the converted movie has this name, but the drive did not confirm that the name was brought safely to the disk");
        ROW(ltErrHBpresets, "There is a problem with reading presets. Installing HandBrake might solve it.");
        ROW(ltErrKeptAs, "the converted movie was kept under this name");
        // The default text keeps its %1 placeholder; the constant returns it unfilled.
        ROW(ltErrLineCut, "... [%1 more characters of this line were left out.]");
        ROW(ltErrNameTooLong, "not converted because the name of its output file is too long for the drive");
        ROW(ltErrNoFolder, "No folder chosen for converted movies");
        ROW(ltErrNoOutput, "no output file was written");
        ROW(ltErrMovieNowAt, "the converted movie is now under this name");
        ROW(ltErrNotSynced, "the converted movie could not be brought safely to the drive");
        ROW(ltErrFolderMoved, "the output folder was moved or replaced while the movie was converted, so the movie took its name in the folder where it was made and is not at this path");
        ROW(ltErrOlderLeft, "the file that had the name of the converted movie before was kept under this name");
        ROW(ltErrOutputFolder, "not converted because a folder has the name of its output file");
        ROW(ltErrOutputNotFile, "not converted because something that is not a file has the name of its output file");
        ROW(ltErrOwnNameLeft, "the converted movie also still has this name, since it could not be removed");
        ROW(ltErrProcessing, "There was an error processing your movie files");
        ROW(ltErrQueuedSource, "not converted because its output file would replace another movie in the list");
        ROW(ltErrQueuedSourceCase, "not converted because its output file's name differs only in letter case from that of another movie in the list");
        ROW(ltErrReadEntry, "not converted because its path could not be read from the list (a path holding \"~~~\" cannot be converted)");
        ROW(ltErrReadOnly, "not converted because the older file that has the name of its output file is write-protected");
        ROW(ltErrRename, "the converted movie could not be given this name");
        ROW(ltErrSameFile, "not converted because the output file is the same as the input file");
        ROW(ltErrSameFileCase, "not converted because its output file's name differs only in letter case from that of the input file");
        ROW(ltErrSameOutput, "not converted because its output file would replace a movie that this list converted from another file");
        ROW(ltErrSameOutputCase, "not converted because its output file's name differs only in letter case from that of a movie this list writes");
        ROW(ltErrSameOutputChanged, "not converted because the file at this path has changed since this list converted it, and its output file would replace that movie; \"Start over\" lets it be converted again");
        ROW(ltErrTakenMeanwhile, "another file took this name while the movie was converted, and was left as it is");
        ROW(ltErrTempFile, "not converted because no temporary file for it could be made in the output folder");
        // This text carries a %1 placeholder in the middle of the sentence.
        ROW(ltErrTempFileRefused, "not converted because the drive of the output folder answered that the name of its temporary file is taken (%1), though no file has that name: the drive may be full");
        ROW(ltErrTempMadeAs, "the movie's temporary file was made under this name");
        ROW(ltErrTempNowAt, "the movie's temporary file is under this name");
        ROW(ltErrFolderRemoved, "the output folder was removed while the movie was converted, and the movie with it");
        ROW(ltErrFolderUnreachable, "the output folder could no longer be reached after the movie was converted (its drive was unmounted, or the folder was moved out of reach), so the movie is not at this path");
        ROW(ltErrNamedOutOfReach, "the movie was given this name in its output folder, to which no path leads any more (its drive was unmounted, or the folder was moved out of reach), so it is not at this path");
        ROW(ltErrNamedOutOfReachReplaced, "the movie was given this name in its output folder, to which no path leads any more (its drive was unmounted, or the folder was moved out of reach), so it is not at this path; the older file that had this name there was replaced");
        ROW(ltErrTempMoved, "the movie's temporary file was no longer where it was made, since its folder was moved or replaced");
        ROW(ltErrTempNotRemoved, "the movie's temporary file could not be removed");
        ROW(ltErrTempGone, "the converted movie was no longer under its temporary name, so it could not be given this name");
        ROW(ltErrDriveNotAnswering, "the drive of the output folder stopped answering (%1), so the movie could not be checked and did not take this name");
        ROW(ltErrDriveNotAnsweringAtName, "the drive of the output folder stopped answering (%1) before the movie could be seen under this name");
        ROW(ltErrNotGivenSource, "the converted movie did not take this name, because the file under it is the input file");
        ROW(ltErrNotGivenQueued, "the converted movie did not take this name, because the file under it is another movie in the list");
        ROW(ltErrNotGivenOutput, "the converted movie did not take this name, because the file under it is a movie that this list converted from another file");
        ROW(ltErrNotGivenInputChanged, "the converted movie did not take this name, because the file under it is a movie that this list converted earlier from the input file's path");
        ROW(ltErrInputChangedHere, "the file at this path, the input file, has changed since this list converted it");
        ROW(ltErrNotGivenPoolUnchecked, "the converted movie did not take this name, because the output folder is a pool of drives, and what the pool keeps under this name on its drives could not all be checked");
        ROW(ltErrPoolUnchecked, "not converted because its output folder is a pool of drives, and what the pool keeps under the name of its output file on its drives could not all be checked");
        // This text has two placeholders, %1 and %2; the one-movie text below fixes the count at 1
        // and keeps only %1.
        ROW(ltErrTextCut, "[The errors of %1 more movies were left out; only the first %2 characters of the error text are kept.]");
        ROW(ltErrTextCutOne, "[The errors of 1 more movie were left out; only the first %1 characters of the error text are kept.]");
        ROW(ltErrTildeEnd, "not converted because its name ends in \"~\", which the list cannot tell apart from its separator \"~~~\"");
        ROW(ltErrUnreadable, "the converted movie could not be read back (%1), so it could not be checked and was not kept");
        ROW(ltErrUnreadableStays, "the converted movie could not be read back (%1), so it could not be checked and did not take this name");
        ROW(ltFilesDrag, "Drag video files onto this window...");
        ROW(ltFilesRead, "Number of files read :");
        ROW(ltFolderSelect, "Select Folder...");
        ROW(ltHelp, "Manual ...");
        ROW(ltMovieTypeSelect, "Convert movies to");
        // This placeholder is written %v, not numbered like the others.
        ROW(ltNewVersion, "A new version (v%v) is available. Would like to go to the download page?");
        ROW(ltOpenFile, "Add files...");
        ROW(ltOpenFileButton, "Add selected files");
        ROW(ltOpenFileTitle, "Select one or more movie files");
        ROW(ltOpenFolder, "Add a folder...");
        ROW(ltOpenFolderTitle, "Select a Folder with Movie Files");
        ROW(ltOr, "or");
        ROW(ltPresetSelect, "Choose a preset");
        ROW(ltProcess, "Process");
        ROW(ltProcessedNone, "No files processed.");
        ROW(ltProcessedReady, "Ready");
        ROW(ltProcessing, "Processing...");
        ROW(ltSaveInSorce, "Save in source folder");
        ROW(ltSaveInto, "Save into");
        ROW(ltSaveIntoMsg, "Please choose a folder where to save the converted movies.");
        ROW(ltSelect, "Select");
        ROW(ltSelectPrompt, "Select folder where to save converted movies");
        ROW(ltStartOver, "Start over");
        ROW(ltWebPage, "Quorvantile webpage");
#undef ROW
    }

    // Without translations every constant is its default text.
    void defaults()
    {
        QFETCH(Constant, constant);
        QFETCH(QString, text);
        // Each constant is called with a null string.
        QCOMPARE(constant(QString()), text);
    }

    // A translation is found under "App." and the constant's exact name, and nowhere else.
    void translationFiledUnderTheKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Only the exact key gives the translated text; a differently spelled key or a key without
        // the "App." prefix falls back to the default.
        QTest::newRow("exact key") << "App.ltSaveInSorce" << "Im Quellordner speichern";
        QTest::newRow("corrected spelling") << "App.ltSaveInSource" << "Save in source folder";
        QTest::newRow("without prefix") << "ltSaveInSorce" << "Save in source folder";
    }

    void translationFiledUnderTheKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        OneKeyTranslator translator(key, QStringLiteral("Im Quellordner speichern"));
        // The translator is removed before any comparison. A failing QCOMPARE returns from the
        // function, and the translator, which is a local object, must not stay installed after it
        // is destroyed.
        QCoreApplication::installTranslator(&translator);
        const QString text = App::ltSaveInSorce();
        // Read while the translator is installed, to show that an entry for one key does not
        // change any other constant.
        const QString other = App::ltProcess();
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(text, expected);
        QCOMPARE(other, QStringLiteral("Process"));
        // Looked up fresh at every use: gone with the translator.
        QCOMPARE(App::ltSaveInSorce(), QStringLiteral("Save in source folder"));
    }
};

// QTEST_MAIN creates the application object that translators are installed on and runs every
// private slot.
QTEST_MAIN(TestTextConstants)
#include "tst_textconstants.moc"
