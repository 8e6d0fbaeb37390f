// The autoplay bot: its decisions on a tiny yard built in code (a player that walks and looks,
// a target with a DamageManager, walls), its handling of the result screens, and end to end
// the program's --autoplay winning the proving ground.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "app/autoplay.h"
#include "engine/audio/audio_clip_bank.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/raycast.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "game/enemies/damage_receivers.h"
#include "game/level/hud_menu_controller.h"
#include "game/player/look.h"
#include "game/player/player_controller.h"
#include "game/player/weapon_inventory.h"
#include "game/scenes/scene_kit.h"
#include "level_scripts.h"
#include "support/engine_fixture.h"
#include "support/program_runner.h"

namespace {

using namespace engine;
using ::testing::HasSubstr;
using testing_support::ProgramOutcome;
using testing_support::RunScrapline;

// A 40 m yard: floor, the walls a test asks for, the navigation mesh, a player with the
// game's own locomotion and look, the HUD (so the bot knows it is in play) and the bot.
class AutoplayYard : public testing_support::EngineTest {
  protected:
    void Wall(Vector3 center, Vector3 size) {
        game::BuildStaticBox(eng(), "Wall", {center, size}, Color::grey());
    }

    // Call after the walls: builds the mesh, then the player, the HUD and the bot.
    void Open(Vector3 start, float yaw = 0, int levelsToWin = 1) {
        game::BuildStaticBox(eng(), "Floor", {{0, -0.5f, 0}, {40, 1, 40}}, Color::grey());
        ASSERT_TRUE(eng().System<NavMesh>().BuildFromStaticColliders());

        player = &eng().CreateGameObject("Player");
        player->SetTag("Player");
        player->transform().SetPositionAndRotation(start + Vector3{0, 0.05f, 0},
                                                   Quaternion::Euler(0, yaw, 0));
        auto& capsule = player->AddComponent<CharacterController>();
        capsule.radius = 0.4f;
        capsule.height = 2;
        capsule.center = {0, 1, 0};
        player->AddComponent<game::playerrotate>();
        camera = &eng().CreateGameObject("Main Camera", &player->transform());
        camera->SetTag("MainCamera");
        camera->transform().SetLocalPosition({0, 1.75f, 0});
        camera->AddComponent<Camera>();
        camera->AddComponent<game::camerarotate>();
        {
            Engine::BuildScope wire(eng());
            auto& body = player->AddComponent<game::playercontroller>();
            body.mycamera = camera;
            body.recoilCamera = camera;
            body.myAudioSource = player->AddComponent<AudioSource>();
            body.myAudioSource2 = player->AddComponent<AudioSource>();
            body.walkloop = AudioClipBank::Shared().Clip("walk_loop");
            body.jumpclip = AudioClipBank::Shared().Clip("jump");
            body.landclip = AudioClipBank::Shared().Clip("land");
        }
        eng().CreateGameObject("HUD").AddComponent<game::HudMenuController>();

        app::AutoplaySettings settings;
        settings.levelsToWin = levelsToWin;
        settings.seed = 7;
        bot = std::make_unique<app::Autoplay>(eng(), settings);
    }

    // A robot stand-in: a DamageManager with one solid body collider 0.3 to 1.5 m up.
    GameObject& Target(Vector3 at) {
        auto& root = eng().CreateGameObject("Target");
        root.transform().SetPosition(at);
        root.AddComponent<game::DamageManager>();
        auto& body = eng().CreateGameObject("TargetBody", &root.transform());
        body.transform().SetLocalPosition({0, 0.9f, 0});
        body.AddComponent<BoxCollider>().size = {0.7f, 1.2f, 0.5f};
        return root;
    }

    Text& AmmoText(const std::string& text) {
        auto& go = eng().CreateGameObject("AmmoText");
        auto& t = go.AddComponent<Text>();
        t.text = text;
        return t;
    }

    // Frames as the runner runs them: the bot decides, then the frame samples its input.
    // `each` sees every frame after it ran; returning true stops early.
    void Play(double seconds, const std::function<bool()>& each = {}) {
        const int frames = static_cast<int>(std::ceil(seconds / frameTime));
        for (int i = 0; i < frames; ++i) {
            bot->Step(frameTime);
            StepFrames(1);
            if (each && each()) return;
        }
    }

    bool Held(const char* button) { return eng().input().GetButton(button); }
    Vector3 eye() const { return camera->transform().position(); }
    Vector3 feet() const { return player->transform().position(); }
    // Degrees between the view and the direction to a point.
    float AimError(Vector3 point) const {
        return Vector3::Angle(camera->transform().forward(), point - eye());
    }
    // What lies under the crosshair belongs to `object`.
    bool CrosshairOn(const GameObject& object) const {
        RaycastHit hit;
        return Physics::Raycast(eye(), camera->transform().forward(), hit, 100) && hit.transform &&
               hit.transform->IsChildOf(object.transform());
    }

    GameObject* player = nullptr;
    GameObject* camera = nullptr;
    std::unique_ptr<app::Autoplay> bot;
};

TEST_F(AutoplayYard, TurnsTowardsAVisibleTargetAndFiresOnlyWhileTheCrosshairIsOnIt) {
    Open({0, 0, 0}, 0);
    GameObject& target = Target({8, 0, 6});  // about 53 degrees to the right, 10 m off
    const Vector3 body = target.transform().position() + Vector3{0, 0.9f, 0};
    int firing = 0;
    int frames = 0;
    Play(2.0, [&] {
        ++frames;
        if (Held("Fire1")) {
            ++firing;
            EXPECT_TRUE(CrosshairOn(target)) << "fired off target at frame " << frames;
        }
        return false;
    });
    EXPECT_GT(firing, 60);  // most of the two seconds, once it is on
    EXPECT_LT(AimError(body), 1.5f);
    EXPECT_NEAR(feet().x, 0, 0.2f);  // a target this close is fought standing
    EXPECT_NEAR(feet().z, 0, 0.2f);
}

TEST_F(AutoplayYard, TurnsNoFasterThanItsTurnRate) {
    Open({0, 0, 0}, 0);
    Target({0, 0, -10});  // straight behind
    Play(0.25);
    // At most the turn rate, and the rate itself while far off: a quarter second's worth,
    // give or take a frame.
    const float rate = app::AutoplaySettings{}.maxTurnRate;
    const float turned = Vector3::Angle(Vector3::forward(), camera->transform().forward());
    EXPECT_NEAR(turned, rate * 0.25f, rate * frameTime * 1.5f);
    EXPECT_FALSE(Held("Fire1"));
}

TEST_F(AutoplayYard, DoesNotFireAtATargetBehindAWall) {
    // The target stands in a closed pen: in plain view of the mesh, never of the eye.
    Wall({0, 1.5f, 8}, {6, 3, 0.5f});
    Wall({0, 1.5f, 12}, {6, 3, 0.5f});
    Wall({-3, 1.5f, 10}, {0.5f, 3, 4.5f});
    Wall({3, 1.5f, 10}, {0.5f, 3, 4.5f});
    Open({0, 0, 0}, 0);
    Target({0, 0, 10});
    bool everFired = false;
    Play(3.0, [&] {
        everFired = everFired || Held("Fire1");
        return false;
    });
    EXPECT_FALSE(everFired);
    EXPECT_GT(feet().z, 3.0f);  // it went looking: towards the pen
}

TEST_F(AutoplayYard, WalksAPathAroundAWallUntilItSeesTheTargetAndFires) {
    Wall({0, 1.5f, 0}, {12, 3, 1});  // from x -6 to 6 between the player and the target
    Open({1, 0, -8}, 0);
    GameObject& target = Target({1, 0, 8});
    std::optional<Vector3> firedFrom;
    float widest = 0;
    Play(10.0, [&] {
        widest = std::max(widest, std::fabs(feet().x));
        if (Held("Fire1")) firedFrom = feet();
        return firedFrom.has_value();
    });
    ASSERT_TRUE(firedFrom) << "never fired; ended at " << feet().x << ", " << feet().z;
    EXPECT_GT(widest, 6.0f);  // around an end of the wall, not through it
    EXPECT_TRUE(CrosshairOn(target));
    EXPECT_GT(firedFrom->z, -1.0f);  // from where the wall no longer hides it
}

TEST_F(AutoplayYard, ReloadsAnEmptyClipAndCyclesOnFromADryWeapon) {
    Open({0, 0, 0}, 0);
    GameObject& target = Target({0, 0, 8});
    Text& ammo = AmmoText("6/24");
    Play(1.0);
    ASSERT_TRUE(CrosshairOn(target));
    EXPECT_TRUE(Held("Fire1"));
    EXPECT_FALSE(Held("Reload"));

    ammo.text = "0/24";
    Play(0.2, [&] {
        EXPECT_TRUE(Held("Reload"));
        EXPECT_FALSE(Held("Fire1"));  // an empty clip only clicks
        return false;
    });

    ammo.text = "0/0";
    int cycles = 0;
    Play(2.0, [&] {
        cycles += eng().input().GetButtonDown("CycleWeapons") ? 1 : 0;
        EXPECT_FALSE(Held("Reload"));
        return false;
    });
    EXPECT_EQ(cycles, 2);  // at once and again 1.5 s later, not every frame
}

TEST_F(AutoplayYard, FetchesAPickupWhileNoEnemyIsInSight) {
    Open({0, 0, 0}, 90);  // facing away from it
    auto& box = eng().CreateGameObject("AmmoBox");
    box.transform().SetPosition({-2, 0, 9});
    box.AddComponent<game::TriggerClip>();
    Play(4.0);
    EXPECT_LT(Vector3::Distance(feet(), box.transform().position()), 1.0f);
}

TEST_F(AutoplayYard, AimsThroughTheSightsButLeavesAGunThatDoesNotZoom) {
    Open({0, 0, 0}, 0);
    Target({0, 0, 10});
    int aimPresses = 0;
    Play(4.0, [&] {
        aimPresses += eng().input().GetButtonDown("Aim") ? 1 : 0;
        return false;
    });
    // No firearm here narrows the view: two presses that change nothing, then it stops trying.
    EXPECT_EQ(aimPresses, 2);
}

TEST(AutoplayAmmoText, ReadsClipAndReserveAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<std::pair<int, int>> reading;
    } cases[] = {
        {"6/24", std::pair{6, 24}}, {"0/0", std::pair{0, 0}}, {"12/160", std::pair{12, 160}},
        {"", std::nullopt},         {"12", std::nullopt},     {"a/b", std::nullopt},
        {"3/4x", std::nullopt},     {"3/", std::nullopt},     {"/4", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<app::AmmoReading> got = app::ParseAmmoText(c.text);
        ASSERT_EQ(got.has_value(), c.reading.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(got->clip, c.reading->first) << c.text;
            EXPECT_EQ(got->reserve, c.reading->second) << c.text;
        }
    }
}

TEST_F(AutoplayYard, CountsEachCompleteScreenAndPressesNextUntilItHasWonEnough) {
    Open({0, 0, 0}, 0, /*levelsToWin=*/2);
    auto& canvas = game::BuildCanvas(eng(), "Canvas");
    auto& complete = game::BuildPanel(eng(), canvas, "LevelComplete", Color::black());
    int nextPresses = 0;
    game::BuildButton(eng(), complete, "NextButton", "Next", {0.5f, 0.5f}, {0, 0},
                      [&] { ++nextPresses; });
    StepFrames(1);

    Play(0.5);
    EXPECT_EQ(bot->levelsWon(), 1);
    EXPECT_EQ(nextPresses, 0);  // the screen settles first
    Play(1.0);
    EXPECT_EQ(nextPresses, 1);
    EXPECT_FALSE(bot->finished());
    EXPECT_TRUE(Log::Contains("autoplay: pressing Next"));

    complete.SetActive(false);  // the next level is up
    Play(0.2);
    complete.SetActive(true);
    Play(3.0);
    EXPECT_EQ(bot->levelsWon(), 2);
    EXPECT_TRUE(bot->goalReached());
    EXPECT_EQ(nextPresses, 1);  // done: no more levels are started
}

TEST_F(AutoplayYard, AFailedScreenEndsThePlayAsLost) {
    Open({0, 0, 0}, 0);
    auto& canvas = game::BuildCanvas(eng(), "Canvas");
    game::BuildPanel(eng(), canvas, "LevelFailed", Color::black());
    Play(0.1);
    EXPECT_TRUE(bot->lost());
    EXPECT_TRUE(bot->finished());
    EXPECT_FALSE(bot->goalReached());
    std::ostringstream err;
    EXPECT_EQ(app::AutoplayExitCode(bot.get(), err), 1);
    EXPECT_EQ(err.str(), "scrapline: autoplay won 0 of 1 level; the level was lost\n");
}

// ---- the program ----

class AutoplayProgram : public ::testing::Test {
  protected:
    // The first level's reward on a fresh record, and one more level won for the review count.
    void ExpectFirstLevelPaid() {
        ProgramOutcome record = Run({"progress", "show"});
        EXPECT_THAT(record.out, HasSubstr("Coins = 600\n"));
        EXPECT_THAT(record.out, HasSubstr("Diamonds = 12\n"));
        EXPECT_THAT(record.out, HasSubstr("UnlockLevels1[1] = True\n"));
        EXPECT_THAT(record.out, HasSubstr("RateID = 1\n"));
    }
    ProgramOutcome Run(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", (dir_.path() / "data").string()});
        return RunScrapline(std::move(args), dir_.path());
    }
    testing_support::TempDir dir_;
};

TEST_F(AutoplayProgram, WinsTheFirstLevelFromAFreshRecordAndIsPaid) {
    ASSERT_EQ(Run({"progress", "set", "EnvID", "1"}).code, 0);
    ProgramOutcome run = Run(
        {"--headless", "--autoplay", "--scene", "ProvingGround", "--fps", "30", "--seconds", "90"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("[info] hellllooooooo\n"));
    EXPECT_THAT(run.out, HasSubstr("[info] autoplay: level won (1 of 1)\n"));
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("[error]")));

    ExpectFirstLevelPaid();
}

// Environment 1 is the scrap yard; Next always reloads it.
TEST_F(AutoplayProgram, WinsThreeLevelsInARowThroughTheNextButton) {
    ASSERT_EQ(Run({"progress", "set", "EnvID", "1"}).code, 0);
    ProgramOutcome run = Run({"--headless", "--autoplay-levels", "3", "--scene", "MyGameScene",
                              "--fps", "30", "--seconds", "300"});
    EXPECT_EQ(run.code, 0) << run.err;
    for (const char* line : {"currrrrrrrrrrrrr0", "currrrrrrrrrrrrr1", "currrrrrrrrrrrrr2",
                             "autoplay: level won (3 of 3)"}) {
        EXPECT_THAT(run.out, HasSubstr(line));
    }
    ProgramOutcome record = Run({"progress", "show"});
    EXPECT_THAT(record.out, HasSubstr("Coins = 1000\n"));   // 500 + 100 + 150 + 250
    EXPECT_THAT(record.out, HasSubstr("Diamonds = 20\n"));  // 10 + 2 + 3 + 5
    EXPECT_THAT(record.out, HasSubstr("UnlockLevels1[3] = True\n"));
    EXPECT_THAT(record.out, HasSubstr("RateID = 3\n"));
}

// The whole way a player goes: splash, main menu, PLAY, the first level, and the bot wins it.
TEST_F(AutoplayProgram, FromTheSplashThroughTheMenusTheBotWinsTheFirstLevel) {
    const auto script = dir_.path() / "menus.txt";
    std::ofstream(script) << std::string(testing_support::kToTheFirstLevel) + R"script(
wait-log "autoplay: level won (1 of 1)" 120
expect-no-log "[error]"
)script";
    ProgramOutcome run =
        Run({"--headless", "--autoplay", "--fps", "30", "--dump", "--script", script.string()});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("== screens\nLevelComplete [LevelCompleteController]\n"));
    EXPECT_THAT(run.out, HasSubstr("DollarsText: \"Gifted Level's Cash: 100\"\n"));

    ExpectFirstLevelPaid();
}

TEST_F(AutoplayProgram, ARunThatEndsBeforeTheWinFailsAndBadLevelCountsAreRefused) {
    ASSERT_EQ(Run({"progress", "set", "EnvID", "1"}).code, 0);
    ProgramOutcome shortRun =
        Run({"--headless", "--autoplay", "--scene", "ProvingGround", "--seconds", "2"});
    EXPECT_EQ(shortRun.code, 1);
    EXPECT_THAT(shortRun.err, HasSubstr("autoplay won 0 of 1 level; the run ended first"));

    for (const char* bad : {"0", "-1", "x", "101"}) {
        ProgramOutcome refused = Run({"--headless", "--autoplay-levels", bad});
        EXPECT_EQ(refused.code, 2) << bad;
        EXPECT_THAT(refused.err, HasSubstr("--autoplay-levels")) << bad;
    }
}

}  // namespace
