/*
 * Defines the App text getters: each takes a language and asks Localization for the entry keyed
 * "App." plus the getter's own name, passing its English text along.
 */
#include "app/App.h"

#include "platform/Localization.h"

// The stringized name builds the key, so ltAbout looks up "App.ltAbout" with "About
// Quorvantile..." as its English text. Giving a getter a new name also gives it a new key, and any
// translation stored under the old key no longer matches.
#define QVT_TEXT_CONSTANT(name, defaultText)                                                        \
    QString App::name(const QString &language)                                                    \
    {                                                                                              \
        return Localization::lookup(QStringLiteral("App." #name), QStringLiteral(defaultText), language); \
    }

// Names stand as spelled, ltSaveInSorce included, because each name is its key. Some texts are
// read by other code: VersionCheck::questionText swaps the first "%v" in ltNewVersion for the
// published version, and ltErrReadEntry tells the user that a path holding "~~~" cannot be
// converted.
QVT_TEXT_CONSTANT(ltAbout, "About Quorvantile...")
QVT_TEXT_CONSTANT(ltAutoCrop, "Auto-crop")
QVT_TEXT_CONSTANT(ltCancel, "Cancel")
QVT_TEXT_CONSTANT(ltClose, "Close")
QVT_TEXT_CONSTANT(ltConversionFin1, "Conversion has finished.")
QVT_TEXT_CONSTANT(ltConversionFin2, "movies converted.")
QVT_TEXT_CONSTANT(ltDragFiles, "Drag movies onto this window...")
QVT_TEXT_CONSTANT(ltErr, "Error")
QVT_TEXT_CONSTANT(ltErrFDA, "Add Quorvantile to System Preferences->Security & Privacy->Privacy->Full Disk Access, or uncheck/check when its already in there, and try again")
QVT_TEXT_CONSTANT(ltErrHBpresets, "There is a problem with reading presets. Installing HandBrake might solve it.")
QVT_TEXT_CONSTANT(ltErrNoFolder, "No folder chosen for converted movies")
QVT_TEXT_CONSTANT(ltErrNoOutput, "no output file was written")
QVT_TEXT_CONSTANT(ltErrProcessing, "There was an error processing your movie files")
QVT_TEXT_CONSTANT(ltErrReadEntry, "not converted because its path could not be read from the list (a path holding \"~~~\" cannot be converted)")
QVT_TEXT_CONSTANT(ltErrSameFile, "not converted because the output file is the same as the input file")
QVT_TEXT_CONSTANT(ltErrSameOutput, "not converted because its output file would replace a movie converted in this batch")
QVT_TEXT_CONSTANT(ltFilesDrag, "Drag video files onto this window...")
QVT_TEXT_CONSTANT(ltFilesRead, "Number of files read :")
QVT_TEXT_CONSTANT(ltFolderSelect, "Select Folder...")
QVT_TEXT_CONSTANT(ltHelp, "Manual ...")
QVT_TEXT_CONSTANT(ltMovieTypeSelect, "Convert movies to")
QVT_TEXT_CONSTANT(ltNewVersion, "A new version (v%v) is available. Would like to go to the download page?")
QVT_TEXT_CONSTANT(ltOpenFile, "Add files...")
QVT_TEXT_CONSTANT(ltOpenFileButton, "Add selected files")
QVT_TEXT_CONSTANT(ltOpenFileTitle, "Select one or more movie files")
QVT_TEXT_CONSTANT(ltOpenFolder, "Add a folder...")
QVT_TEXT_CONSTANT(ltOpenFolderTitle, "Select a Folder with Movie Files")
QVT_TEXT_CONSTANT(ltOr, "or")
QVT_TEXT_CONSTANT(ltPresetSelect, "Choose a preset")
QVT_TEXT_CONSTANT(ltProcess, "Process")
QVT_TEXT_CONSTANT(ltProcessedNone, "No files processed.")
QVT_TEXT_CONSTANT(ltProcessedReady, "Ready")
QVT_TEXT_CONSTANT(ltProcessing, "Processing...")
QVT_TEXT_CONSTANT(ltSaveInSorce, "Save in source folder")
QVT_TEXT_CONSTANT(ltSaveInto, "Save into")
QVT_TEXT_CONSTANT(ltSaveIntoMsg, "Please choose a folder where to save the converted movies.")
QVT_TEXT_CONSTANT(ltSelect, "Select")
QVT_TEXT_CONSTANT(ltSelectPrompt, "Select folder where to save converted movies")
QVT_TEXT_CONSTANT(ltStartOver, "Start over")
QVT_TEXT_CONSTANT(ltWebPage, "Quorvantile webpage")
