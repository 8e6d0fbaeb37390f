#pragma once
// Small steps the front-end screens share: the timed progress bar, balance texts and the
// advertising requests that wait for the release date.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

// The timed bar: the fill grows by a tenth per second of frame time (kept within 0 to 1) and
// the text shows it as a whole percent, halves to the even neighbour ("37%"). Without a bar
// nothing steps; without a text only the bar does.
void StepProgressBar(engine::Image* bar, engine::Text* text, float deltaSeconds);
// The percent text of a fill amount ("0%" to "100%").
int ProgressPercent(float fillAmount);

// Writes the number in decimal; the text is touched only when the number shown changes.
void ShowNumber(const engine::Ref<engine::Text>& text, int value);

// Activates the weapon shop's object; an empty link is logged against the screen.
void OpenWeaponShop(const engine::Ref<engine::GameObject>& panel, const engine::Component& screen);

// True once the advertising release date has passed (false without an ad manager).
bool AdsDateReached();
// The second banner, shown or hidden only once the release date has passed.
void SetSecondBanner(bool show);
// The first banner and, once the release date has passed, the rectangle banner (the splash
// and loading screens show them together).
void SetLoadingBanners(bool show);
// Asks the ad manager for the ad its sequence table picks for the index.
void RequestAdSequence(int index);

}  // namespace game
