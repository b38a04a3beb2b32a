#include "app/App.h"

void App::Preferences(const QString &mode)
{
    Q_UNUSED(mode);
}
