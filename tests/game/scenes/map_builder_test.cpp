/*
 * Builds a small yard from JSON text and checks the objects, names and behaviours that come out of
 * it. The fixture completes the text with per-level data, parses it into a LevelMap, builds that
 * into the running engine and steps one frame, so each test starts from a finished yard. Some
 * tests read the returned BuiltMap, while others look objects up by name, damage them or climb the
 * ladder and then step frames to see the result. Expected positions, distances and name numbers
 * all follow from the yard's text, so a change there has to be carried into the tests.
 */
#include "game/scenes/map_builder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "climber.h"
#include "engine/core/log.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_environment.h"
#include "game/player/ladder.h"
#include "game/util/light_flicker.h"
#include "support/engine_fixture.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::Log;
using engine::MeshRenderer;
using engine::Vector3;
using nlohmann::json;

// A yard with one of each thing the builder makes.
const char* kYard = R"({
  "name": "Yard",
  "sky": {"top": [0.1, 0.1, 0.3], "horizon": [0.4, 0.3, 0.3]},
  "fog": {"color": [0.2, 0.2, 0.25], "start": 10, "end": 60},
  "materials": [
    {"name": "ground", "color": [0.4, 0.4, 0.4]},
    {"name": "steel", "color": [0.6, 0.6, 0.65], "surface": "metal"}
  ],
  "geometry": [
    {"name": "Ground", "center": [0, -0.5, 0], "size": [40, 1, 40], "material": "ground"},
    {"name": "Deck", "center": [10, 1.5, 10], "size": [6, 3, 6], "material": "steel"},
    {"name": "Wall", "center": [-10, 1, 0], "size": [1, 2, 8], "material": "steel"}
  ],
  "lights": [{"type": "directional", "rotation": [50, 30, 0], "intensity": 0.8}],
  "ladders": [{"bottom": [10, 0, 13.55], "top": [10, 3.3, 12.8], "yaw": 180,
               "material": "steel"}],
  "doors": [{"center": [0, 1.3, -8], "size": [2.4, 2.6, 0.2], "open": [2.2, 0, 0],
             "material": "steel"}],
  "crates": [{"position": [3, 0, 3], "material": "ground"},
             {"position": [-3, 0, 8], "material": "ground"}],
  "barrels": [{"position": [5, 0, 3]}],
  "breakableLights": [{"position": [-6, 3.5, 3], "pole": 3.3, "color": [1, 0.8, 0.5]}],
  "lamps": [{"position": [6, 3, -3]}],
  "looseCrates": [{"position": [-3, 0, -3], "yaw": 15}],
  "decorations": [{"shape": "cylinder", "center": [0, 1, 12], "size": [1, 2, 1],
                   "material": "steel", "solid": true}],
  "pickups": [{"kind": "weapon", "position": [1, 0.6, 1], "weaponNumber": 4}],
  "waypoints": [[0, 0, 5]]
})";

class MapBuilderTest : public testing_support::EngineTest {
  protected:
    // Order matters here: the per-level lists must be in the document before it is parsed, and the
    // log is cleared between parsing and building so that ErrorCount tells of the build alone.
    MapBuilderTest() {
        json doc = json::parse(kYard);
        json starts = json::array(), spawns = json::array(), enemies = json::array();
        // Gives every level one start marker, six spawn points and one enemy entry. The x of a
        // start is level - 5, so each level's marker can be told from the others: index 7 stands
        // at x = 2.
        for (int level = 0; level < game::kMapLevels; ++level) {
            starts.push_back({{"position", {level - 5, 0, -4}}});
            json points = json::array();
            for (int i = 0; i < 6; ++i) points.push_back({{"position", {i * 2 - 5, 0, -14}}});
            spawns.push_back(points);
            // The nested braces make "spawn" an array holding one object, not the object itself.
            enemies.push_back({{"spawn", {{{"template", "Robot"}}}}});
        }
        doc["startMarkers"] = starts;
        doc["spawnPoints"] = spawns;
        doc["enemies"] = enemies;
        std::vector<std::string> problems;
        // A map that does not parse makes value() throw, which stops the test before anything is
        // built from it.
        map = game::ParseLevelMap(doc.dump(), "yard.json", problems).value();
        Log::Clear();
        built = game::BuildMap(eng(), map);
        StepFrames(1);
    }

    GameObject& Object(const char* name) {
        auto found = eng().Find(name);
        if (!found) throw std::runtime_error(std::string("no object ") + name);
        return *found;
    }
    // Damage is sent as a named message, so a test can hurt a barrel, crate or lamp without
    // knowing which component receives it.
    void Hurt(const char* name, float amount) { Object(name).SendMessageUpwards("Damage", amount); }

    game::LevelMap map;
    game::BuiltMap built;
};

TEST_F(MapBuilderTest, GeometryMarkersAndLookComeFromTheFile) {
    EXPECT_EQ(Log::ErrorCount(), 0u);
    EXPECT_TRUE(built.navigation);
    GameObject& deck = Object("Deck");
    EXPECT_EQ(deck.transform().position(), Vector3(10, 1.5f, 10));
    EXPECT_EQ(deck.tag(), "metal");
    // The ground material names no surface, so its tag falls back to concrete, while steel carries
    // the metal it names.
    EXPECT_EQ(Object("Ground").tag(), "concrete");
    // One material per name, shared by every object made of it.
    auto wallMaterial = Object("Wall").GetComponent<MeshRenderer>()->sharedMaterial();
    EXPECT_EQ(wallMaterial, deck.GetComponent<MeshRenderer>()->sharedMaterial());
    EXPECT_EQ(wallMaterial->name, "steel");
    EXPECT_EQ(wallMaterial->color, engine::Color(0.6f, 0.6f, 0.65f));

    auto environment = engine::RenderEnvironment::Current();
    ASSERT_TRUE(environment);
    EXPECT_TRUE(environment->fog);
    EXPECT_FLOAT_EQ(environment->fogEnd, 60);
    EXPECT_EQ(environment->skyTop, engine::Color(0.1f, 0.1f, 0.3f));

    ASSERT_EQ(built.startMarkers.size(), 10u);
    // Start markers are built inactive, so they have to be reached through BuiltMap rather than by
    // a search for active objects.
    EXPECT_FALSE(built.startMarkers[0]->activeSelf());
    EXPECT_EQ(built.startMarkers[7]->transform().position(), Vector3(2, 0, -4));
    // The level in the name counts from 1 and the point from 0, so level index 9 with point 5
    // becomes SpawnPoint10_5.
    EXPECT_EQ(built.spawnPoints[9].at(5)->gameObject().name(), "SpawnPoint10_5");
    ASSERT_EQ(built.pickups.size(), 1u);
    EXPECT_EQ(built.pickups[0].pickup.kind, game::PickupKind::Weapon);
    EXPECT_EQ(built.pickups[0].place->position(), Vector3(1, 0.6f, 1));
}

TEST_F(MapBuilderTest, LaddersAndDoorsAreReadyForTheirBehaviours) {
    ASSERT_EQ(built.ladders.size(), 1u);
    game::Ladder& ladder = *built.ladders[0];
    EXPECT_EQ(ladder.ladderBottom->transform().position(), Vector3(10, 0, 13.55f));
    EXPECT_EQ(ladder.ladderTop->transform().position(), Vector3(10, 3.3f, 12.8f));
    EXPECT_TRUE(ladder.GetComponent<BoxCollider>()->isTrigger);
    // The climber faces along yaw 180, so the ladder's forward points back at them (+Z).
    EXPECT_NEAR(ladder.transform().forward().z, 1, 1e-4f);

    ASSERT_EQ(built.doors.size(), 1u);
    const game::BuiltDoor& door = built.doors[0];
    EXPECT_EQ(door.root->name(), "Door0");
    EXPECT_TRUE(door.root->GetComponent<BoxCollider>()->isTrigger);
    // The trigger sits on the root and the solid box on the child panel, so the panel can slide by
    // openOffset while the trigger stays where it is.
    EXPECT_EQ(door.panel->transform().parent(), &door.root->transform());
    EXPECT_FALSE(door.panel->GetComponent<BoxCollider>()->isTrigger);
    EXPECT_EQ(door.openOffset, Vector3(2.2f, 0, 0));
}

// Lamps that only flicker and crates that are pushed about are numbered on from the ones that
// break, so every name stays unique.
TEST_F(MapBuilderTest, FlickeringLampsAndLooseCratesFollowTheBreakableOnes) {
    // The yard has one breakable light, Lamp0, so the first lamp that only flickers is Lamp1.
    GameObject& lamp = Object("Lamp1");
    EXPECT_TRUE(lamp.GetComponent<game::Lightflicker>());
    EXPECT_TRUE(lamp.GetComponent<engine::Light>());
    EXPECT_FALSE(lamp.GetComponent<engine::Collider>()) << "shots and agents pass it";
    EXPECT_EQ(lamp.transform().position(), Vector3(6, 3, -3));
    // Two breakable crates take the numbers 0 and 1, which makes the loose one Crate2.
    GameObject& crate = Object("Crate2");
    EXPECT_TRUE(crate.GetComponent<engine::Rigidbody>());
    // The file gives the point on the ground, y = 0, while the built object has its origin half a
    // metre above it.
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f) << "stands on the ground";
    ASSERT_NE(crate.transform().Find("CrateShell"), nullptr);
}

TEST_F(MapBuilderTest, ABarrelBlowsUpAndTakesTheCrateBesideItWithIt) {
    Hurt("Barrel0", 100);
    // The blast has to reach the crate and the crate has to break in turn, so a few frames pass
    // before the outcome is read.
    StepFrames(3);
    EXPECT_FALSE(eng().Find("Barrel0"));
    EXPECT_TRUE(eng().Find("BarrelExplosion"));
    EXPECT_TRUE(eng().Find("BarrelRemains"));
    EXPECT_FALSE(eng().Find("Crate0")) << "2 m from the blast";
    EXPECT_TRUE(eng().Find("CrateDebris"));
    // From the barrel at (5, 0, 3) to this crate at (-3, 0, 8) is 8 m in x and 5 m in z, about 9.4
    // m; Crate0 at (3, 0, 3) is only 2 m away.
    EXPECT_TRUE(eng().Find("Crate1")) << "9 m from the blast";
}

TEST_F(MapBuilderTest, ALampGoesOutWhenShotButNotBeforeItsHitPointsAreGone) {
    auto lights = [&] { return eng().FindObjectsOfType<engine::Light>().size(); };
    // Counted beforehand because the yard has other lights too, the sun and the flickering lamp;
    // only the difference matters.
    const std::size_t before = lights();
    Hurt("Lamp0", 49);
    StepFrames(2);
    EXPECT_EQ(lights(), before);
    // Damage adds up over hits: 49 leaves the lamp lit and this last point brings the total to 50,
    // which breaks it.
    Hurt("Lamp0", 1);
    StepFrames(2);
    EXPECT_FALSE(eng().Find("Lamp0"));
    EXPECT_TRUE(eng().Find("BrokenLamp"));
    EXPECT_EQ(lights(), before - 1);
    // The post is an object of its own and outlives the lamp.
    EXPECT_TRUE(eng().Find("Lamp0Post"));
}

TEST_F(MapBuilderTest, TheLadderTakesThePlayerUpOntoTheDeck) {
    // The ladder's foot is at z = 13.55, so the climber starts 0.75 m in front of it, and yaw 180
    // turns them towards -Z and the deck.
    GameObject& player = testing_support::BuildClimber(eng(), {10, 0.05f, 14.3f}, 180);
    testing_support::Climb([this](double s) { StepSeconds(s); }, input());
    const Vector3 feet = player.transform().position();
    // The deck is centred at y = 1.5 and 3 high, so its top is at 3; its near edge lies at z = 10
    // + 3 = 13, which the feet must have passed.
    EXPECT_NEAR(feet.y, 3, 0.2f) << "standing on the deck";
    EXPECT_LT(feet.z, 13) << "over the edge";
}

}  // namespace
