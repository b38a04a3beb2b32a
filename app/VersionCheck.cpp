#include "app/App.h"

void App::checkForNewVersion()
{
}
