#pragma once

#include <QUrl>

// The pages of the maker's web site, all on the one web host of the build.
namespace WebPages {

// The product page, which the Help menu and the about window's link open.
QUrl productPage();
// The download page, which the new-version question offers.
QUrl downloadPage();
// The version file that the check at start-up fetches.
QUrl versionFile();

} // namespace WebPages
