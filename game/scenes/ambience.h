#pragma once
// Placing the scene utilities where a player meets them: music and sound volumes, the menu
// soldier, the tutorial pointers on the HUD, and the services the first scene and the main menu
// carry.

#include <string>

#include "engine/core/engine.h"

namespace engine {
class Button;
}

namespace game {

// Looping background music whose volume follows the MUSIC setting.
engine::GameObject& AddBackgroundMusic(engine::Engine& e);
// Every audio source in the subtree takes the SOUND setting when it starts.
void FollowSoundSetting(engine::GameObject& root);

// The soldier idling behind the main menu, with the camera that shows it. It keeps time
// running while it exists.
engine::GameObject& AddMenuSoldier(engine::Engine& e);
// Signs in to the leaderboard each time the screen is enabled.
void AddLeaderboardSignIn(engine::GameObject& screen);
// The analytics start-up event, sent in the first frame of the scene.
engine::GameObject& AddMetricsManager(engine::Engine& e);
// Hides the cross-promotion buttons ("CrossPromoOne", "CrossPromoTwo") under the screen until
// the advertising release date.
void AddMarketingIcons(engine::GameObject& screen);
// A hidden debug panel with the four ad test buttons.
engine::GameObject& AddAdTestPanel(engine::Engine& e, engine::GameObject& canvas);

// The tutorial pointers over a HUD panel, shown step by step until the tutorial is watched.
engine::GameObject& AddTutorialPointers(engine::Engine& e, engine::GameObject& hud);

// Opens the story level (the menus' story button calls it).
void OpenStoryLevel();
// A "Story" button under a menu panel that opens the story level.
engine::Button& AddStoryButton(engine::Engine& e, engine::GameObject& parent,
                               engine::Vector2 anchor, engine::Vector2 position);

}  // namespace game
