#pragma once
// A bot that plays the current level through the player's own inputs: "Horizontal" and
// "Vertical" to walk, "Mouse X" and "Mouse Y" to look (rates, like a mouse or a stick), and the
// buttons "Fire1", "Aim", "Reload", "CycleWeapons" and "Jump". It sees what a player sees: the
// main camera's position, facing and field of view, where the enemies stand (objects with a
// DamageManager, and creepers close by: their transforms and colliders only, never their
// health), physics rays for line of sight, the pickups lying about, the HUD's "AmmoText", and
// which screens are up. It walks the level's navigation mesh, and on the level-complete screen
// clicks "Next" the way a finger would until it has won its levels.
//
// The runner calls Step between frames (where it looks and decides, and clicks screens); the
// engine's input samples what was decided at the start of the next frame. Decisions are
// deterministic for a seed.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/navigation/nav_mesh.h"

namespace engine {
class Camera;
class Text;
}  // namespace engine
namespace game {
class HudMenuController;
}

namespace app {

struct AutoplaySettings {
    int levelsToWin = 1;        // presses Next until this many levels are won
    std::uint64_t seed = 1;     // wandering and sidestep choices
    float maxTurnRate = 360;    // degrees per second the view turns at most
    float aimTime = 0.1f;       // seconds in which an aim error is closed (before the rate cap)
    float engageDistance = 18;  // a visible enemy farther than this is also walked towards
    float fireDistance = 30;    // the crosshair on an enemy no farther than this fires
};

// The numbers the bot reads off the HUD's ammunition text ("6/24": clip / reserve).
struct AmmoReading {
    int clip = 0;
    int reserve = 0;
};
// "clip/reserve" as the HUD writes it; nothing for any other text (the empty text of a
// weapon without ammunition, for one).
std::optional<AmmoReading> ParseAmmoText(const std::string& text);

class Autoplay : public engine::InputSource {
  public:
    // Adds itself to the engine's input; removes itself when destroyed (before the engine).
    Autoplay(engine::Engine& engine, AutoplaySettings settings);
    ~Autoplay() override;
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Looks at the scene and decides the next frame's input; handles the result and pause
    // screens. `frameSeconds` is the length of the frame about to run.
    void Step(float frameSeconds);
    void Feed(engine::InputFrame& frame) override;

    int levelsWon() const { return levelsWon_; }
    int levelsToWin() const { return settings_.levelsToWin; }
    bool lost() const { return lost_; }
    // The goal is reached or the level was lost: nothing more to play.
    bool finished() const { return lost_ || levelsWon_ >= settings_.levelsToWin; }
    bool goalReached() const { return !lost_ && levelsWon_ >= settings_.levelsToWin; }

  private:
    struct Decision {
        float horizontal = 0;
        float vertical = 0;
        float lookX = 0;
        float lookY = 0;
        bool fire = false;
        bool reload = false;
        bool cycleWeapons = false;
        bool jump = false;
        bool aim = false;
    };
    struct Enemy {
        engine::GameObject* root = nullptr;  // valid during Step only
        engine::Vector3 aimPoint;
        float distance = 0;
        bool visible = false;
        bool counts = true;  // a DamageManager: counts for the quota (a close creeper does not)
    };

    // One look over the scene per step: which screens are up, the enemies and the pickups.
    void Survey();
    // True while a result or pause screen is up: those frames are for the screens.
    bool HandleScreens();
    void SeeEnemies(engine::Vector3 eye);
    // The nearest ammunition box, grenade or gun lying within reach.
    std::optional<engine::Vector3> NearestPickup(engine::Vector3 feet) const;
    const Enemy* ChooseTarget();
    bool CrosshairOnEnemy(engine::Vector3 eye, engine::Vector3 forward) const;
    void AimAt(engine::Vector3 forward, engine::Vector3 toPoint);
    // Turns the view towards a yaw and levels it, at a walker's pace.
    void LookAlong(engine::Vector3 forward, float yaw);
    // Sets the stick along a navigation-mesh path towards `goal` and returns the direction
    // walked (a yaw); nothing when there is no path or the goal is reached.
    std::optional<float> WalkTowards(engine::Vector3 feet, engine::Vector3 goal, float viewYaw);
    bool PickWanderGoal(engine::Vector3 feet);
    // Sidesteps and jumps for a moment when walking has made no headway.
    void WatchProgress(engine::Vector3 feet, bool walking);
    // Reloads an empty clip, or cycles on from a weapon that is dry.
    void UseAmmoText();
    float Uniform(float low, float high);
    // Reads the look's sensitivity off how far the last frame's "Mouse X" turned the view.
    void LearnLookGain(float viewYaw);
    float pitchGain() const;
    // Presses "Aim" to zoom in while fighting and out after; a gun whose presses change
    // nothing on screen is left alone for a while.
    void Zoom(float fieldOfView, bool wanted);
    // The look axis that turns the view through `errorDegrees`, at most `maxRate` per second.
    float LookAxis(float errorDegrees, float degreesPerUnit, float maxRate) const;

    engine::Engine& engine_;
    AutoplaySettings settings_;
    std::mt19937_64 random_;
    Decision next_;
    float frameSeconds_ = 1.0f / 60.0f;
    double clock_ = 0;  // seconds of frames seen by the bot

    // What Survey found (the objects are valid during Step only).
    struct SceneSurvey {
        bool completeUp = false;
        bool failedUp = false;
        bool pauseUp = false;
        std::vector<engine::GameObject*> enemies;  // with a DamageManager or a creeper
        std::vector<engine::Vector3> pickups;
    };
    SceneSurvey survey_;
    std::vector<Enemy> enemies_;
    engine::Ref<engine::GameObject> target_;
    engine::Ref<engine::Text> ammoText_;
    engine::Ref<game::HudMenuController> hud_;
    engine::Ref<engine::Camera> camera_;

    // Degrees a second per unit of "Mouse X", as seen; the look axes are rates.
    float yawGain_ = 0;
    std::optional<float> lastYaw_;
    float fedLookX_ = 0;
    float normalFov_ = 0;
    double lastTargetTime_ = -1e9;
    double nextAimPress_ = 0;
    bool aimPressed_ = false;
    bool zoomedAtPress_ = false;
    int ineffectiveAimPresses_ = 0;

    engine::NavMeshPath path_;
    std::size_t corner_ = 0;
    engine::Vector3 pathGoal_;
    double planTime_ = -1e9;
    std::optional<engine::Vector3> wanderGoal_;
    double wanderSince_ = 0;

    engine::Vector3 progressFrom_;
    double progressSince_ = 0;
    double unstickUntil_ = -1;
    float unstickSide_ = 1;
    double nextCycle_ = 0;

    bool completeSeen_ = false;
    double completeSince_ = 0;
    double nextClick_ = 0;
    double pausedSince_ = -1;
    int levelsWon_ = 0;
    bool lost_ = false;
};

// The most levels --autoplay-levels takes (the environment's ten and then some).
constexpr int kMaxAutoplayLevels = 100;

// The run's bot: none when `levels` is 0 (no --autoplay).
std::unique_ptr<Autoplay> StartAutoplay(engine::Engine& engine, int levels, std::uint64_t seed);
// After the run: 0 when there is no bot or it reached its goal, else 1 with a line on `err`.
int AutoplayExitCode(const Autoplay* bot, std::ostream& err);

}  // namespace app
