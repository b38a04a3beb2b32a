#pragma once

class App;
class QApplication;

namespace Startup {
// Everything from the program's entry to the end of its event loop; returns the loop's exit code.
int runProgram(QApplication &application);
// Before the application object exists: the icon, the name and the accepted video types.
void InitApplication();
// The application object's version data, version-file address, translations and menu handlers.
void SetUpApplicationObject(App &app);
// Reaches the main window by name (creating it only when none is open).
void OpenDefaultWindow();
// The copyright notice inside the long version text.
extern const char *const CopyrightNotice;
} // namespace Startup
