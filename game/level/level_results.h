/*
 * Declares three menus that do their main work when enabled and otherwise wait for calls by name
 * through their message tables. Each replaces Update with an empty body, which switches off the
 * Back key step of the base menu. Progress and money are kept in DataCentre, so the screens hold
 * only links to other objects and, in two of them, a payout latch.
 */
#pragma once
// The result screens: level complete (rewards, unlocks, score, review), level failed, and the
// simpler complete screen with a cash gift.

#include "engine/core/engine.h"
#include "game/flow/menu_controller.h"

namespace engine {
class Text;
}

namespace game {

// Leaves the time scale alone, unlike the other two screens.
class LevelCompleteController : public IMenuController {
  public:
    engine::Ref<engine::Text> Dollars;
    engine::Ref<engine::Text> Diamonds;
    engine::Ref<engine::Text> Score;
    // Nothing in this class sets it back to 1, so one object pays for a single video however often
    // it is opened.
    int ab = 1;  // rewarded-video payout: 1 not yet paid, 2 paid

    void OnEnable() override;
    void OnDisable() override;
    void Update() override {}  // no Back key on this screen

    void Home();
    void Next();
    void Restart();
    void FreeCash();
    void onRewardedVideoCompleted();

    MESSAGE_TABLE(LevelCompleteController, IMenuController,
                  Receiver("Home", &LevelCompleteController::Home),
                  Receiver("Next", &LevelCompleteController::Next),
                  Receiver("Restart", &LevelCompleteController::Restart),
                  Receiver("FreeCash", &LevelCompleteController::FreeCash),
                  Receiver("onRewardedVideoCompleted",
                           &LevelCompleteController::onRewardedVideoCompleted))
};

class LevelFailController : public IMenuController {
  public:
    engine::Ref<IMenuController> mainMenu;
    // Same values as in LevelCompleteController, but OnEnable resets it to 1 at each opening.
    int ab = 1;
    // The page opened by More(); empty opens the more-games page of the service settings.
    std::string moreGamesUrl;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override {}

    void Home();
    void Restart();
    void Menu();
    void FreeCash();
    void More();
    void onRewardedVideoCompleted();

    MESSAGE_TABLE(LevelFailController, IMenuController,
                  Receiver("Home", &LevelFailController::Home),
                  Receiver("Restart", &LevelFailController::Restart),
                  Receiver("Menu", &LevelFailController::Menu),
                  Receiver("FreeCash", &LevelFailController::FreeCash),
                  Receiver("More", &LevelFailController::More),
                  Receiver("onRewardedVideoCompleted",
                           &LevelFailController::onRewardedVideoCompleted))
};

// Pays its gift without a latch, so each enabling pays once more.
class LevelCompleteScript : public IMenuController {
  public:
    engine::Ref<IMenuController> mainMenu;
    // Shown only below level 9; may be left empty.
    engine::Ref<engine::GameObject> nextButton;
    engine::Ref<engine::Text> totalCash;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override {}

    void Restart();
    void Menu();
    void Next();

    MESSAGE_TABLE(LevelCompleteScript, IMenuController,
                  Receiver("Restart", &LevelCompleteScript::Restart),
                  Receiver("Menu", &LevelCompleteScript::Menu),
                  Receiver("Next", &LevelCompleteScript::Next))
};

}  // namespace game
