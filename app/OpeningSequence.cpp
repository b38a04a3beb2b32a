#include "app/App.h"

#include "about/Splash.h"
#include "app/PresetListing.h"
#include "platform/Desktop.h"
#include "platform/StandardFolders.h"
#include "platform/TextFile.h"
#include "windows/Message.h"
#include "windows/Window1.h"

#include <BuildSettings.h>

namespace {
// Long enough for a window manager to map a window; a window that is never
// shown on screen (a minimised start) holds the opening no longer than this.
constexpr int ExposeWaitMilliseconds = 500;
} // namespace

void App::Event_Opening()
{
    setAllowAutoQuit(true);
    osversionText = Desktop::osVersionText();
    theFiles.clear();
    thePresets.clear();
    theExtensions.append({QStringLiteral(".m4v"), QStringLiteral(".mp4"), QStringLiteral(".mkv"),
                          QStringLiteral(".webm")});

    const auto tool = SpecialFolder::GetResource(QString::fromLatin1(BuildSettings::ToolFileName));
    theToolPath = tool ? tool->ShellPath() : QString();

    const auto listingItem = SpecialFolder::GetResource(QStringLiteral("defaultpresets.txt"));
    std::optional<QString> listing;
    if (listingItem && listingItem->Exists())
        listing = TextFile::readAll(listingItem->NativePath(), PresetListingMaxBytes);
    if (!listing) {
        showMessage(ltErrHBpresets());
        // Let the user read why before the program ends: it ends when that message
        // closes, and until then it stays above the other windows and takes all input,
        // so no batch or later message can take its place.
        if (Message *message = OpenInstance<Message>()) {
            connect(message, &DesktopWindow::closed, this, [this] { endProgram(); });
            message->ShowBlocking();
        } else {
            endProgram();
        }
    }
    parsePresetListing(listing.value_or(QString()), thePresets);

    Window1 *main = Window1::ImplicitInstance();
    main->setWindowTitle(ExecutableFile().fileName());
    Preferences(QStringLiteral("R"));
    main->buildPopSetPreset();
    main->Show();

    if (hasDonated == 0) {
        // The about window opens over the main window: let the main window
        // appear first rather than wait for the about window to be built.
        main->waitUntilExposed(ExposeWaitMilliseconds);
        if (isQuitting())
            return;
        Splash::ImplicitInstance()->Show();
    }

    // A program that ends when the presets message closes asks no further question.
    if (listing)
        checkForNewVersion();
}
