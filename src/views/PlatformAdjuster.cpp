/*
 * Decides once, on waking, through Keeps(), and destroys the whole object rather than just this
 * component when the answer is no.
 */
#include "views/PlatformAdjuster.h"

#include "platform/scenefile/Reflect.h"

void PlatformAdjuster::Register() {
    engine::RegisterComponent<PlatformAdjuster>("PlatformAdjuster")
        .Field("forDebugOnly", &PlatformAdjuster::forDebugOnly)
        .Field("iOS", &PlatformAdjuster::iOS)
        .Field("android", &PlatformAdjuster::android);
}

void PlatformAdjuster::Awake() {
    if (!Keeps()) engine::GameObject::Destroy(&gameObject());
}
