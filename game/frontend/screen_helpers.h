#pragma once
// Small steps the front-end screens share: the timed progress bar and balance texts.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/services/ad_manager.h"  // the screens' ad requests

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

}  // namespace game
