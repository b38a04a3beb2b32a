// The version file comes from the network: any body must give a version text
// taken from the body, and the comparison must read numbers as a decimal reader would.
#include "FuzzInput.h"
#include "ReferenceValue.h"

#include "app/VersionCheck.h"
#include "platform/Text.h"

#include <cfloat>
#include <cmath>

namespace {

using FuzzInput::referenceValue;

void checkValue(const QString &text)
{
    const double value = Text::val(text);
    const double expected = referenceValue(text);
    if (std::isnan(expected)) {
        FuzzInput::require(std::isnan(value), "val reads nan");
        return;
    }
    // Below the normal range the C reader keeps a subnormal that val may flush to zero.
    if (std::fabs(expected) < DBL_MIN) {
        FuzzInput::require(value == expected || value == 0.0, "val reads a tiny number as tiny");
        return;
    }
    FuzzInput::require(value == expected, "val reads the number a decimal reader reads");
}

void checkBody(const QString &body)
{
    const QString published = VersionCheck::publishedVersion(body);
    if (!published.isEmpty()) {
        // Whatever is published sits in the body right before a closing marker.
        FuzzInput::require(body.contains(published + QLatin1String("');")),
                           "the version is taken from the body");
    }

    checkValue(published);
    checkValue(body);

    const QString running = QStringLiteral("3.6");
    FuzzInput::require(VersionCheck::isNewer(published, running)
                           == (referenceValue(published) * 10.0 > 36.0),
                       "newer means greater than 3.6");
    FuzzInput::require(!VersionCheck::isNewer(published, published), "a version is not newer than itself");
    FuzzInput::require(!(VersionCheck::isNewer(published, body) && VersionCheck::isNewer(body, published)),
                       "of two versions at most one is newer");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput::forEachReading(data, size, checkBody);
    return 0;
}
