/*
 * Each address is https, the build's web host and one fixed downloads folder, followed by the
 * page's path; the product page is the bare folder.
 */
#include "app/WebPages.h"

#include <BuildSettings.h>

namespace WebPages {

namespace {
QUrl onSite(const char *path)
{
    return QUrl(QStringLiteral("https://") + QLatin1String(BuildSettings::WebHost)
                + QStringLiteral("/downloads/quorvantile/") + QLatin1String(path));
}
} // namespace

QUrl productPage()
{
    return onSite("");
}

QUrl downloadPage()
{
    return onSite("index.html");
}

QUrl versionFile()
{
    return onSite("files/qvt-version.js");
}

} // namespace WebPages
