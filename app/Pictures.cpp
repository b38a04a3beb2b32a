#include "app/Pictures.h"

#include <array>

namespace {
enum Slot { Build1, Reload, Telly64, Telly128, PaypalDonateEn, BuyMeSomething, SlotCount };

std::array<std::optional<Picture>, SlotCount> &cache()
{
    // Function-local static: created on the first call and shared by every accessor and the test
    // reset.
    static std::array<std::optional<Picture>, SlotCount> pictureSlots;
    return pictureSlots;
}

const Picture *picture(Slot slot, const QString &name)
{
    std::optional<Picture> &cached = cache()[slot];
    if (!cached) {
        cached = Picture::OpenFilesFromApp(
            {name + QLatin1String(".png"), name + QLatin1String("@2x.png"), name + QLatin1String("@3x.png")});
    }
    // The pointer stays valid until clearCacheForTesting resets that slot.
    return cached ? &*cached : nullptr;
}
} // namespace

namespace Pictures {
const Picture *build1() { return picture(Build1, QStringLiteral("build1")); }
const Picture *reload() { return picture(Reload, QStringLiteral("reload")); }
const Picture *telly_64() { return picture(Telly64, QStringLiteral("telly_64")); }
const Picture *telly_128() { return picture(Telly128, QStringLiteral("telly_128")); }
const Picture *paypaldonateen() { return picture(PaypalDonateEn, QStringLiteral("paypaldonateen")); }
const Picture *buymesomething() { return picture(BuyMeSomething, QStringLiteral("buymesomething")); }

void clearCacheForTesting()
{
    for (auto &slot : cache())
        slot.reset();
}
} // namespace Pictures
