/*
 * Runs the level stories end to end in a stepped engine: a level start, a finished task, and the
 * completion that a counting controller receives. The fixture builds the objects the tests share,
 * and each test adds its own level, steps a frame, then calls LevelStart before reporting a task
 * or driving. Further tests drive boxed vehicles against walls through the input axes and read the
 * outcome from their transforms. The last ones cover switching level objects by the current level
 * index and the camera that trails a target.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/flow/game_manager.h"
#include "game/level/smooth_follow.h"
#include "game/level/story.h"
#include "game/progress/data_centre.h"
#include "game/util/vehicle_drive.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using game::DataCentre;

// Counts the completions that reach the scene.
class CompletionCounter : public game::GameController {
  public:
    int completions = 0;
    void OnLevelComplete() override { ++completions; }
};

// The manager, the counter and the camera exist before a test adds its level. The jeep and the HUD
// begin hidden, so a test that finds them active knows the story showed them. The progress record
// is static and outlives a test, hence the reset at both ends.
class StoryTest : public testing_support::EngineTest {
  protected:
    StoryTest() {
        DataCentre::ResetToInitialValues();
        eng().CreateGameObject("GameManager").AddComponent<game::GameManager>();
        counter = &eng().CreateGameObject("Counter").AddComponent<CompletionCounter>();
        camera = &eng().CreateGameObject("Main Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<engine::Camera>();
        follow = &camera->AddComponent<game::SmoothFollow>();
        jeep = &eng().CreateGameObject("Jeep");
        jeep->transform().SetPosition({0, 0, 20});
        jeep->SetActive(false);
        hud = &eng().CreateGameObject("TaskHUD");
        hud->SetActive(false);
    }
    ~StoryTest() override { DataCentre::ResetToInitialValues(); }

    // The story sits on the same object as the StoryLevel; a StoryLevel with no story beside it
    // only logs when a task completes.
    game::Level1Story& MakeLevel1() {
        auto& level = eng().CreateGameObject("Level1");
        auto& story = level.AddComponent<game::Level1Story>();
        story.Jeep = *jeep;
        story.HUD = *hud;
        level.AddComponent<game::StoryLevel>();
        return story;
    }
    game::GameManager& manager() { return *game::GameManager::Instance(); }

    CompletionCounter* counter = nullptr;
    GameObject* camera = nullptr;
    game::SmoothFollow* follow = nullptr;
    GameObject* jeep = nullptr;
    GameObject* hud = nullptr;
};

TEST_F(StoryTest, Level1ShowsTheJeepAndHudAndCompletesWithinAFrameOfTheTask) {
    MakeLevel1();
    StepFrames(1);
    manager().LevelStart();
    EXPECT_TRUE(jeep->activeSelf());
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_EQ(follow->target.get(), &jeep->transform());
    // Frames alone must not finish the level; only the task report below may.
    StepFrames(5);
    EXPECT_EQ(counter->completions, 0);

    manager().TaskCompleted();
    StepFrames(1);
    EXPECT_EQ(counter->completions, 1);
    EXPECT_FALSE(hud->activeSelf());
}

// Both reports arrive with no frame in between, so the second finds the first still waiting. Half
// a second is well past that wait, which gives a second completion time to show up if there were
// one.
TEST_F(StoryTest, TwoTaskCompletionsBeforeTheWaitEndTheStoryOnce) {
    auto& level = eng().CreateGameObject("Level2");
    auto& story = level.AddComponent<game::Level2Story>();
    story.Jeep = *jeep;
    level.AddComponent<game::StoryLevel>();
    // The fixture hides the jeep, so it is shown here first; otherwise the check that the start
    // hides it would pass without the story doing anything.
    jeep->SetActive(true);
    StepFrames(1);
    manager().LevelStart();
    EXPECT_FALSE(jeep->activeSelf());
    manager().TaskCompleted();
    manager().TaskCompleted();  // both before the 0.1 s wait is over
    StepSeconds(0.5);
    EXPECT_EQ(counter->completions, 1);
    EXPECT_EQ(follow->target.get(), &jeep->transform());
    EXPECT_FALSE(story.Next);
}

TEST_F(StoryTest, AStoryLevelWithoutAControllerIgnoresTheStartAndLogsTheTask) {
    eng().CreateGameObject("Bare").AddComponent<game::StoryLevel>();
    StepFrames(1);
    manager().LevelStart();
    manager().TaskCompleted();
    StepFrames(2);
    EXPECT_EQ(counter->completions, 0);
    EXPECT_TRUE(engine::Log::Contains("no LevelStoryController"));
}

TEST_F(StoryTest, TheTaskTriggerCountsOnlyTheTaggedObject) {
    MakeLevel1();
    StepFrames(1);
    manager().LevelStart();
    auto& trigger = eng().CreateGameObject("TaskPoint");
    // The trigger stays at the origin, while the stranger starts 30 m away and is moved in, so
    // that an entry takes place.
    trigger.AddComponent<engine::BoxCollider>().isTrigger = true;
    trigger.AddComponent<game::TaskCompleteBroadCaster>().PlayerTag = "Player";
    auto& stranger = eng().CreateGameObject("Stranger");
    stranger.transform().SetPosition({0, 0, 30});
    stranger.AddComponent<engine::BoxCollider>();
    stranger.AddComponent<engine::Rigidbody>().isKinematic = true;
    StepFrames(2);
    stranger.transform().SetPosition({0, 0, 0});
    StepFrames(5);
    EXPECT_EQ(counter->completions, 0);

    // Gaining the tag inside the trigger is not an entry, so the stranger is taken out, given
    // frames to leave, and brought back.
    stranger.SetTag("Player");
    stranger.transform().SetPosition({0, 0, 30});
    StepFrames(5);
    stranger.transform().SetPosition({0, 0, 0});
    StepFrames(5);
    EXPECT_EQ(counter->completions, 1);
}

// The story's vehicles: a tagged kinematic box that the driving sweeps ahead of each move.
void MakeDrivable(GameObject& vehicle) {
    vehicle.SetTag("Player");
    vehicle.AddComponent<engine::Rigidbody>().isKinematic = true;
    // The box is 2 wide and 4 long, and its centre is raised by half its height, so its underside
    // is level with the object's origin. The nose is therefore 2 m ahead of the position, which
    // the wall distances below rely on.
    vehicle.AddComponent<engine::BoxCollider>(Vector3(2, 1.6f, 4), Vector3(0, 0.8f, 0));
    vehicle.AddComponent<game::VehicleDrive>();
}

GameObject& PlaceDrivable(engine::Engine& e, const char* name, Vector3 position) {
    auto& vehicle = e.CreateGameObject(name);
    vehicle.transform().SetPosition(position);
    MakeDrivable(vehicle);
    return vehicle;
}

// The least and the most x that the drivable's box reaches at its corners.
std::pair<float, float> CornerSpanX(const GameObject& vehicle) {
    float least = INFINITY, most = -INFINITY;
    // These are the half width and half length of the box from MakeDrivable. At a yaw of 30
    // degrees the furthest corner reaches 1 * 0.87 + 2 * 0.5 = 1.87 to the side, well beyond the
    // half width of 1.
    for (Vector3 corner :
         {Vector3(1, 0, 2), Vector3(-1, 0, 2), Vector3(1, 0, -2), Vector3(-1, 0, -2)}) {
        const float x = vehicle.transform().TransformPoint(corner).x;
        least = std::min(least, x);
        most = std::max(most, x);
    }
    return {least, most};
}

GameObject& MakeStatic(engine::Engine& e, const char* name, Vector3 centre, Vector3 size) {
    auto& go = e.CreateGameObject(name);
    go.transform().SetPosition(centre);
    go.AddComponent<engine::BoxCollider>(size);
    return go;
}

TEST_F(StoryTest, AVehicleStopsInFrontOfAWallAndDrivesOnInTheOpenIntoTheTaskPoint) {
    MakeStatic(eng(), "Ground", {0, -0.5f, 0}, {100, 1, 200});
    MakeStatic(eng(), "Wall", {20, 1, 28}, {10, 2, 1});  // its near face at z = 27.5
    auto& point = eng().CreateGameObject("TaskPoint");
    // The trigger covers z 34 to 36 and x -3 to 3, across the jeep's path from z = 20 to about 44.
    // The wall covers x 15 to 25, so it blocks only the other vehicle.
    point.transform().SetPosition({0, 1.5f, 35});
    point.SetLayer(engine::kLayerIgnoreRaycast);
    point.AddComponent<engine::BoxCollider>(Vector3(6, 3, 2)).isTrigger = true;
    point.AddComponent<game::TaskCompleteBroadCaster>().PlayerTag = "Player";
    MakeDrivable(*jeep);  // at (0, 0, 20), in the open
    auto& walled = PlaceDrivable(eng(), "Walled", {20, 0, 20});
    MakeLevel1();
    StepFrames(1);
    manager().LevelStart();

    // The axis is shared, so both vehicles get the same throttle and only the wall can make their
    // results differ.
    input().SetAxis("Vertical", 1);
    StepSeconds(3);  // 24 m at full throttle
    const float stopped = walled.transform().position().z;
    EXPECT_NEAR(stopped, 27.5f - 2, 0.1f) << "its nose just short of the wall";
    EXPECT_GT(jeep->transform().position().z, 40);
    EXPECT_EQ(counter->completions, 1) << "the task point saw the jeep enter";
    StepSeconds(1);
    EXPECT_NEAR(walled.transform().position().z, stopped, 1e-3f) << "held there";

    input().SetAxis("Vertical", -1);
    StepSeconds(0.5);
    EXPECT_LT(walled.transform().position().z, stopped - 3) << "backing away is free";
}

// Driven at a slant into a long wall, it scrapes along it instead of stopping dead; head on it
// stops (the test above).
TEST_F(StoryTest, AVehicleScrapesAlongAWallItMeetsAtASlant) {
    MakeStatic(eng(), "Ground", {0, -0.5f, 0}, {100, 1, 200});
    MakeStatic(eng(), "Wall", {4, 1, 20}, {1, 2, 60});  // its face at x = 3.5
    auto& car = PlaceDrivable(eng(), "Car", {0, 0, 5});
    // Its leading corner starts at x = 1.87, about 1.6 m short of the wall, so it makes contact
    // early in the run.
    car.transform().SetRotation(engine::Quaternion::Euler(0, 30, 0));  // towards +x and +z
    MakeLevel1();
    StepFrames(1);
    manager().LevelStart();

    input().SetAxis("Vertical", 1);
    StepSeconds(2);  // 16 m at full throttle, 8 of them along the wall's line
    EXPECT_GT(car.transform().position().z, 15) << "it went on along the wall";
    // The corners are measured because the centre of a slanted box can be clear while a corner is
    // inside the wall.
    EXPECT_LE(CornerSpanX(car).second, 3.5f) << "and stayed out of it";
}

// Its corners swing out as it turns: between two walls a hand's width from its sides it cannot
// turn into either; out in the open it turns freely.
TEST_F(StoryTest, AVehicleDoesNotTurnIntoAWallBesideIt) {
    MakeStatic(eng(), "Ground", {0, -0.5f, 0}, {100, 1, 200});
    MakeStatic(eng(), "LeftWall", {-1.7f, 1, 20}, {1, 2, 40});  // inner face at x = -1.2
    MakeStatic(eng(), "RightWall", {1.7f, 1, 20}, {1, 2, 40});  // inner face at x = 1.2
    auto& lane = PlaceDrivable(eng(), "Lane", {0, 0, 5});       // 2 wide: 0.2 m either side
    auto& open = PlaceDrivable(eng(), "Open", {30, 0, 5});
    MakeLevel1();
    StepFrames(1);
    manager().LevelStart();

    auto yaw = [](const GameObject& go) {
        // Heading in degrees from +Z: 0 when facing +Z, 90 when facing +X.
        const Vector3 f = go.transform().forward();
        return std::atan2(f.x, f.z) * 180 / 3.14159265f;
    };
    auto expectClearOfTheWalls = [&] {
        const auto [least, most] = CornerSpanX(lane);
        EXPECT_GE(least, -1.2f);
        EXPECT_LE(most, 1.2f);
    };
    input().SetAxis("Vertical", 1);
    input().SetAxis("Horizontal", 1);
    StepSeconds(0.5);
    // A 35 degree turn would put a corner a metre into a wall; the gap allows about five.
    EXPECT_LT(std::fabs(yaw(lane)), 8.0f);
    // The open vehicle is the control: it shows that the steering works, so the small angle in the
    // lane is down to the walls.
    EXPECT_GT(std::fabs(yaw(open)), 25.0f);
    expectClearOfTheWalls();

    // Steering the other way swings it round towards the other wall, as far as that allows.
    const float openBefore = yaw(open);
    input().SetAxis("Horizontal", -1);
    StepSeconds(0.5);
    EXPECT_LT(std::fabs(yaw(lane)), 8.0f);
    // The change is compared, not the heading itself: turning back from 35 degrees to 0 is a full
    // turn that the heading alone would hide.
    EXPECT_GT(std::fabs(yaw(open) - openBefore), 25.0f);
    expectClearOfTheWalls();
}

TEST_F(StoryTest, LevelControllerActivatesTheCurrentLevelAndHidesAllWhenDisabled) {
    std::vector<GameObject*> levels;
    auto& holder = eng().CreateGameObject("Levels");
    // The holder is inactive while it is filled, so the controller is first enabled with its list
    // and the current level in place.
    holder.SetActive(false);
    auto& controller = holder.AddComponent<game::LevelController>();
    for (int i = 0; i < 4; ++i) {
        levels.push_back(&eng().CreateGameObject("Level" + std::to_string(i)));
        levels.back()->SetActive(i == 0);  // the first starts shown
        controller.Levels.emplace_back(*levels.back());
    }
    DataCentre::CurrentLevel = 2;
    holder.SetActive(true);
    EXPECT_TRUE(levels[0]->activeSelf());  // left as it was
    EXPECT_FALSE(levels[1]->activeSelf());
    EXPECT_TRUE(levels[2]->activeSelf());
    holder.SetActive(false);
    for (GameObject* level : levels) EXPECT_FALSE(level->activeSelf());

    // The list has four entries, 0 to 3. Disabling has just hidden them all, so one wrongly shown
    // would stand out.
    DataCentre::CurrentLevel = 7;  // no entry: logged, nothing shown
    holder.SetActive(true);
    for (GameObject* level : levels) EXPECT_FALSE(level->activeSelf());
    EXPECT_TRUE(engine::Log::Contains("no level object for level 7"));
}

TEST_F(StoryTest, SmoothFollowTrailsBehindItsTargetAndStaysPutWithoutOne) {
    camera->transform().SetPosition({3, 4, 5});
    StepFrames(10);
    // With no target the position must be exactly unchanged, so no tolerance is given.
    EXPECT_EQ(camera->transform().position(), Vector3(3, 4, 5));

    jeep->SetActive(true);
    jeep->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
    follow->target = jeep->transform();
    // Long enough for the smoothing to settle. The jeep is at (0, 0, 20) facing +X, so 10 behind
    // and 5 up is (-10, 5, 20).
    StepSeconds(5);
    // Behind a target facing +X, raised by the height, looking at it.
    Vector3 place = camera->transform().position();
    EXPECT_NEAR(place.x, -10, 0.1f);
    EXPECT_NEAR(place.y, 5, 0.1f);
    EXPECT_NEAR(place.z, 20, 0.1f);
    Vector3 look = camera->transform().forward();
    // From there the line to the target is (10, -5, 0), which normalises to x = 0.89.
    EXPECT_GT(look.x, 0.8f);
}

}  // namespace
