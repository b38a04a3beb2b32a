#pragma once

#include "platform/Picture.h"

// The program's six pictures, each loaded once and then kept; a load that
// yields nothing keeps nothing, so the next use tries again.
namespace Pictures {
const Picture *build1();
const Picture *reload();
const Picture *telly_64();
const Picture *telly_128();
const Picture *paypaldonateen();
const Picture *buymesomething();
// Empties every slot; for tests only.
void clearCacheForTesting();
} // namespace Pictures
