#include "game/util/light_flicker.h"

#include "engine/render/light.h"
#include "game/util/cosmetic_random.h"

namespace game {

namespace {
constexpr float kNoiseRows = 6.0f;
}

void Lightflicker::Start() {
    // The float range includes its upper end; fold it back so the offset stays below 6.
    randomintensity = CosmeticRandom().Range(0.0f, kNoiseRows);
    if (randomintensity >= kNoiseRows) randomintensity = 0;
}

void Lightflicker::Update() {
    if (!mylight) mylight = GetComponent<engine::Light>();
    if (!mylight) return;
    float noise = engine::PerlinNoise(randomintensity, engine::Time::time());
    mylight->intensity = engine::Mathf::Lerp(minFlickerIntensity, maxFlickerIntensity, noise);
}

}  // namespace game
