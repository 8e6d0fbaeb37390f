#pragma once
// Small steps the front-end screens share: the timed progress bar, balance texts, showing and
// hiding linked objects and reading unlock flags by a scene-given index.

#include <optional>
#include <span>
#include <string_view>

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

// Replaces the text only when it differs, so an unchanged value costs no allocation. An empty
// link is skipped.
void SetTextIfDifferent(const engine::Ref<engine::Text>& text, std::string_view value);

// Writes the number in decimal; the text is touched only when the number shown changes.
void ShowNumber(const engine::Ref<engine::Text>& text, int value);

// Shows or hides the linked object; an empty link is skipped.
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown);

// Where a screen element keeps its index into an unlock array: the element and its field.
struct UnlockIndex {
    const engine::Component& owner;
    const char* field;  // "buttonId"
    int index;
};
// The unlock flag at a scene-given index (a carousel entry's or badge's). Outside the array it
// is nothing and an error naming the element, its field and `arrayName`, ending with
// `consequence`; with `reported`, only the first time (the flag then stays set).
std::optional<bool> UnlockFlagAt(std::span<const bool> unlocks, const char* arrayName,
                                 const UnlockIndex& at, const char* consequence,
                                 bool* reported = nullptr);

// Activates the weapon shop's object; an empty link is logged against the screen.
void OpenWeaponShop(const engine::Ref<engine::GameObject>& panel, const engine::Component& screen);

}  // namespace game
