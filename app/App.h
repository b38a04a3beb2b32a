/*
 * Declares the one application object that every window reaches through App::Instance(). Its
 * public fields hold the shared state: the queue of entries, the presets and output containers
 * with the current choice of each, the tool path and system text shown in the about window, and
 * the flags isProcessing, cleanList and hasDonated that the adding paths and the about window
 * test. Menu actions and event handlers are members so they work on that state directly. The lt
 * functions supply every text the user sees.
 */
#pragma once

#include "app/VersionCheck.h"
#include "platform/DesktopApplication.h"
#include "platform/OutputRecord.h"

#include <QStringList>
#include <QUrl>

class Window1;

// The application object: the queue, the presets, the containers, the tool
// and the flags, and the operations the windows call.
class App : public DesktopApplication
{
    Q_OBJECT

public:
    App();
    ~App() override;

    // A static_cast of the platform's application object, so the result is valid only when that
    // object was created as an App.
    static App *Instance();

    // Shared state.
    QStringList theFiles;
    // The preset names offered for choice; thePreset holds the current one.
    QStringList thePresets;
    QString thePreset;
    // The output containers offered; theExtension holds the current one.
    QStringList theExtensions;
    QString theExtension;
    // Shown after "using : " in the about text.
    QString theToolPath;
    // Shown after the system family in the about text's first line.
    QString osversionText;
    // The movies this list has written, with their sources; emptied by initFields.
    OutputRecord writtenOutputs;
    // True while a batch runs. Both menu actions and the open-documents handler return without
    // adding anything while it is set.
    bool isProcessing = false;
    // When true, the next open-documents event first calls initFields to empty the queue, and
    // initFields sets it back to false.
    bool cleanList = false;
    qint64 msgOK = 0;
    // Used as a flag. The about window treats exactly 1 as donated, and pressing a donation
    // picture sets it to 1 and saves the preferences.
    qint64 hasDonated = 0;

    // Menu handlers.
    bool _About_Action();
    // Both return false on every path, whether or not movies were added.
    bool _FileOpenFile_Action();
    bool _FileOpenFolder_Action();
    bool _HelpHelp_Action();

    // Empties theFiles and writtenOutputs and resets the main list; mode is not read.
    void initFields(const QString &mode);
    // Called with "S" at session end and when a donation picture is pressed.
    void Preferences(const QString &mode);
    void processBatch();
    // Resets the mouse cursor, replaces the Message window's text with message and shows the
    // window; earlier text is not kept.
    void showMessage(const QString &message);

    // Handlers of the application's own events.
    void Event_Opening() override;
    // Saves the preferences.
    void Event_SessionEnding() override;
    // Acts only on class "aevt" with id "odoc". Returns true once such an event is handled, and
    // false for other events or while a batch runs.
    bool Event_AppleEventReceived(const AppleEvent &event, const QString &eventClass,
                                  const QString &eventID) override;

    // Binds "About", "FileOpenFile", "FileOpenFolder" and "HelpHelp" in this order.
    void RegisterMenuHandlers();

    // The version file's address; tests point it at a local server (empty: no check).
    QUrl versionFileUrl;
    // When the check's fetch gives up; tests shorten them.
    VersionCheck::FetchLimits versionCheckLimits;

    // Text constants: looked up under "App." + name at every use.
    static QString ltAbout(const QString &language = {});
    // Title of the about window.
    static QString ltAutoCrop(const QString &language = {});
    // Cancel caption of both the file dialog and the folder dialog.
    static QString ltCancel(const QString &language = {});
    // Caption of the about window's close button.
    static QString ltClose(const QString &language = {});
    static QString ltConversionFin1(const QString &language = {});
    static QString ltConversionFin2(const QString &language = {});
    // Text of the placeholder row that initFields puts in the emptied list.
    static QString ltDragFiles(const QString &language = {});
    static QString ltErr(const QString &language = {});
    static QString ltErrCutOff(const QString &language = {});
    static QString ltErrCutOffFull(const QString &language = {});
    static QString ltErrCutOffFullStays(const QString &language = {});
    static QString ltErrCutOffStays(const QString &language = {});
    static QString ltErrDriveNotAnswering(const QString &language = {});
    static QString ltErrDriveNotAnsweringAtName(const QString &language = {});
    static QString ltErrFDA(const QString &language = {});
    static QString ltErrFolderMoved(const QString &language = {});
    static QString ltErrFolderRemoved(const QString &language = {});
    static QString ltErrFolderUnreachable(const QString &language = {});
    static QString ltErrFolderNotSynced(const QString &language = {});
    static QString ltErrHBpresets(const QString &language = {});
    static QString ltErrInputChangedHere(const QString &language = {});
    static QString ltErrKeptAs(const QString &language = {});
    static QString ltErrLineCut(const QString &language = {});
    static QString ltErrMovieNowAt(const QString &language = {});
    static QString ltErrNamedOutOfReach(const QString &language = {});
    static QString ltErrNamedOutOfReachReplaced(const QString &language = {});
    static QString ltErrNameTooLong(const QString &language = {});
    static QString ltErrNoFolder(const QString &language = {});
    static QString ltErrNoOutput(const QString &language = {});
    static QString ltErrNotGivenOutput(const QString &language = {});
    static QString ltErrNotGivenInputChanged(const QString &language = {});
    static QString ltErrNotGivenPoolUnchecked(const QString &language = {});
    static QString ltErrNotGivenQueued(const QString &language = {});
    static QString ltErrNotGivenSource(const QString &language = {});
    static QString ltErrNotSynced(const QString &language = {});
    static QString ltErrOlderLeft(const QString &language = {});
    static QString ltErrOutputFolder(const QString &language = {});
    static QString ltErrOutputNotFile(const QString &language = {});
    static QString ltErrOwnNameLeft(const QString &language = {});
    static QString ltErrPoolUnchecked(const QString &language = {});
    static QString ltErrProcessing(const QString &language = {});
    static QString ltErrQueuedSource(const QString &language = {});
    static QString ltErrQueuedSourceCase(const QString &language = {});
    static QString ltErrReadEntry(const QString &language = {});
    static QString ltErrReadOnly(const QString &language = {});
    static QString ltErrRename(const QString &language = {});
    static QString ltErrSameFile(const QString &language = {});
    static QString ltErrSameFileCase(const QString &language = {});
    static QString ltErrSameOutput(const QString &language = {});
    static QString ltErrSameOutputCase(const QString &language = {});
    static QString ltErrSameOutputChanged(const QString &language = {});
    static QString ltErrTakenMeanwhile(const QString &language = {});
    static QString ltErrTempFile(const QString &language = {});
    static QString ltErrTempFileRefused(const QString &language = {});
    static QString ltErrTempGone(const QString &language = {});
    static QString ltErrTempMadeAs(const QString &language = {});
    static QString ltErrTempMoved(const QString &language = {});
    static QString ltErrTempNotRemoved(const QString &language = {});
    static QString ltErrTempNowAt(const QString &language = {});
    static QString ltErrTextCut(const QString &language = {});
    static QString ltErrTextCutOne(const QString &language = {});
    static QString ltErrTildeEnd(const QString &language = {});
    static QString ltErrUnreadable(const QString &language = {});
    static QString ltErrUnreadableStays(const QString &language = {});
    static QString ltFilesDrag(const QString &language = {});
    static QString ltFilesRead(const QString &language = {});
    // The folder dialog shows it with its first "..." removed.
    static QString ltFolderSelect(const QString &language = {});
    static QString ltHelp(const QString &language = {});
    static QString ltMovieTypeSelect(const QString &language = {});
    static QString ltNewVersion(const QString &language = {});
    static QString ltOpenFile(const QString &language = {});
    // Action button caption of the file dialog.
    static QString ltOpenFileButton(const QString &language = {});
    // Used as both the title and the prompt of the file dialog.
    static QString ltOpenFileTitle(const QString &language = {});
    static QString ltOpenFolder(const QString &language = {});
    // Used as both the title and the prompt of the folder dialog.
    static QString ltOpenFolderTitle(const QString &language = {});
    static QString ltOr(const QString &language = {});
    static QString ltPresetSelect(const QString &language = {});
    static QString ltProcess(const QString &language = {});
    static QString ltProcessedNone(const QString &language = {});
    static QString ltProcessedReady(const QString &language = {});
    static QString ltProcessing(const QString &language = {});
    static QString ltSaveInSorce(const QString &language = {});
    static QString ltSaveInto(const QString &language = {});
    static QString ltSaveIntoMsg(const QString &language = {});
    static QString ltSelect(const QString &language = {});
    static QString ltSelectPrompt(const QString &language = {});
    static QString ltStartOver(const QString &language = {});
    // Text of the about window's underlined link to the product page.
    static QString ltWebPage(const QString &language = {});

    // Ends the program the way closing the main window does.
    void endProgram() override;

private:
    void checkForNewVersion();
};
