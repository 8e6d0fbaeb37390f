/*
 * Feeds JSON documents to the level map parser and checks what it reads, which defaults it fills
 * in and how it words a refusal. Tests start from MinimalMap, add to it or break it, and pass the
 * dumped text to the parser. The parser returns an empty optional and a list of problems on
 * failure; the file loader used at the end logs those problems as errors instead. Expected
 * messages spell out field paths and limits, so a changed limit or wording in the parser has to be
 * changed here as well.
 */
#include "game/scenes/level_map.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "support/engine_fixture.h"

namespace {

using engine::Log;
using game::LevelMap;
using game::ParseLevelMap;
using nlohmann::json;

// The smallest map the loader accepts: a floor, ten start markers, ten spawn lists of six.
json MinimalMap() {
    // nlohmann reads a braced list of pairs that start with a string as an object, so the extra
    // pair of braces around materials and geometry is what makes each a list of one object. The
    // floor is 1 thick and centred at y -0.5, which puts its top at y 0; it reaches from -20 to 20
    // in x and z, and the limits in later tests follow from that.
    json map = {
        {"name", "Tiny"},
        {"materials", {{{"name", "ground"}, {"color", {0.5, 0.5, 0.5}}}}},
        {"geometry", {{{"center", {0, -0.5, 0}}, {"size", {40, 1, 40}}, {"material", "ground"}}}},
        {"waypoints", {{0, 0, 5}, {5, 0, 0}}}};
    json starts = json::array(), spawns = json::array(), enemies = json::array();
    for (int level = 0; level < game::kMapLevels; ++level) {
        // Markers stand at x = 0 to 9, one per level, so a test can tell from the position which
        // level's marker it got.
        starts.push_back({{"position", {level, 0, -10}}, {"yaw", 0}});
        json points = json::array();
        // Six points in a row at x = -5, -3, -1, 1, 3 and 5: exactly the minimum, so removing one
        // breaks the rule.
        for (int i = 0; i < game::kMinSpawnPointsPerLevel; ++i)
            points.push_back({{"position", {i * 2 - 5, 0, 12}}, {"yaw", 180}});
        spawns.push_back(points);
        enemies.push_back({{"spawn", {{{"template", "Robot"}, {"weight", 2}}}}});
    }
    map["startMarkers"] = starts;
    map["spawnPoints"] = spawns;
    map["enemies"] = enemies;
    return map;
}

// Parses text that must be refused and hands back the reasons. The file name is fixed as
// "broken.json", and the messages are expected to carry it.
std::vector<std::string> Problems(const std::string& text) {
    std::vector<std::string> problems;
    auto map = ParseLevelMap(text, "broken.json", problems);
    EXPECT_FALSE(map.has_value());
    return problems;
}

TEST(LevelMapTest, AMinimalMapIsReadWithItsDefaults) {
    json doc = MinimalMap();
    // Level index 9 now has Robot at weight 2 and Soldier at weight 1, which the last check
    // expects as Robot, Robot, Soldier.
    doc["enemies"][9]["spawn"].push_back({{"template", "Soldier"}, {"weight", 1}});
    doc["enemies"][9]["wanderers"] = {{{"template", "Creeper"}, {"count", 3}}};
    doc["crates"] = {{{"position", {2, 0, 2}}, {"material", "ground"}}};
    doc["pickups"] = {
        {{"kind", "ammo"}, {"position", {1, 0.5, 1}}, {"weaponNumber", 2}, {"ammo", 30}},
        {{"kind", "grenade"}, {"position", {3, 0.5, 1}}}};
    std::vector<std::string> problems;
    auto map = ParseLevelMap(doc.dump(), "tiny.json", problems);
    ASSERT_TRUE(map.has_value()) << (problems.empty() ? "" : problems.front());
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(map->name, "Tiny");
    ASSERT_EQ(map->geometry.size(), 1u);
    // The floor was given no name, so it is named after its place in the list.
    EXPECT_EQ(map->geometry[0].name, "Block0");
    EXPECT_EQ(map->geometry[0].size, engine::Vector3(40, 1, 40));
    // The surface was left out of the material, so this is the default, like the crate's 100
    // hitpoints and the disabled fog below.
    EXPECT_EQ(map->FindMaterial("ground")->surface, "concrete");
    EXPECT_EQ(map->startMarkers.size(), 10u);
    EXPECT_EQ(map->startMarkers[3].position, engine::Vector3(3, 0, -10));
    ASSERT_EQ(map->spawnPoints.size(), 10u);
    EXPECT_EQ(map->spawnPoints[9].size(), 6u);
    EXPECT_FLOAT_EQ(map->spawnPoints[9][0].yaw, 180);
    EXPECT_FALSE(map->fog.enabled);
    ASSERT_EQ(map->crates.size(), 1u);
    EXPECT_FLOAT_EQ(map->crates[0].hitpoints, 100);
    ASSERT_EQ(map->pickups.size(), 2u);
    EXPECT_EQ(map->pickups[0].kind, game::PickupKind::Ammunition);
    EXPECT_EQ(map->pickups[0].ammo, 30);
    EXPECT_EQ(map->pickups[1].kind, game::PickupKind::Grenade);
    ASSERT_EQ(map->enemies.size(), 10u);
    EXPECT_EQ(map->enemies[9].wanderers.at(0).count, 3);
    // Weights become repeats, so the spawner's uniform draw follows them.
    EXPECT_EQ(game::SpawnTemplateList(map->enemies[9]),
              (std::vector<std::string>{"Robot", "Robot", "Soldier"}));
}

// A scene of its own (the story, the test corridors): one start, no spawner, named places.
TEST(LevelMapTest, ASceneMapNeedsOnlyAStartAndKeepsItsPlacesPropsAndLights) {
    json doc = MinimalMap();
    // Turns off the demand for ten entries per list, which is why the spawn points, enemies and
    // waypoints can be erased and a single start marker is enough.
    doc["levels"] = false;
    doc.erase("spawnPoints");
    doc.erase("enemies");
    doc.erase("waypoints");
    doc["startMarkers"] = {{{"position", {0, 0, -10}}}};
    doc["markers"] = {{{"name", "Jeep"}, {"position", {0, 0, -5}}, {"yaw", 90}},
                      {{"name", "Task"}, {"position", {0, 1.5, 5}}, {"size", {10, 3, 4}}}};
    doc["lamps"] = {{{"position", {0, 3, 0}}}};
    doc["looseCrates"] = {{{"position", {2, 0, 2}}, {"yaw", 20}}};
    doc["placedWanderers"] = {{{"template", "Trooper"}, {"position", {4, 0, 4}}, {"yaw", 270}}};
    doc["lights"] = {{{"name", "Sun"}, {"type", "directional"}, {"shadows", false}},
                     {{"type", "directional"}}};
    std::vector<std::string> problems;
    auto map = ParseLevelMap(doc.dump(), "scene.json", problems);
    ASSERT_TRUE(map.has_value()) << (problems.empty() ? "" : problems.front());
    EXPECT_FALSE(map->levels);
    EXPECT_EQ(map->startMarkers.size(), 1u);
    EXPECT_TRUE(map->spawnPoints.empty() && map->enemies.empty() && map->waypoints.empty());
    ASSERT_NE(map->FindMarker("Jeep"), nullptr);
    EXPECT_FLOAT_EQ(map->FindMarker("Jeep")->pose.yaw, 90);
    // A marker without a size is a plain point and reads as the zero vector; a size, when given,
    // has to be above 0, as a broken case further down shows.
    EXPECT_EQ(map->FindMarker("Jeep")->size, engine::Vector3());
    EXPECT_EQ(map->FindMarker("Task")->size, engine::Vector3(10, 3, 4));
    EXPECT_EQ(map->FindMarker("Truck"), nullptr);
    ASSERT_EQ(map->lamps.size(), 1u);
    EXPECT_FLOAT_EQ(map->lamps[0].range, 9);
    ASSERT_EQ(map->looseCrates.size(), 1u);
    EXPECT_FLOAT_EQ(map->looseCrates[0].yaw, 20);
    ASSERT_EQ(map->placedWanderers.size(), 1u);
    EXPECT_EQ(map->placedWanderers[0].templateName, "Trooper");
    ASSERT_EQ(map->lights.size(), 2u);
    EXPECT_EQ(map->lights[0].name, "Sun");
    EXPECT_FALSE(map->lights[0].shadows);
    // The second light has no name and gets one from its index, 1, not from a count of unnamed
    // lights.
    EXPECT_EQ(map->lights[1].name, "Light1");
    EXPECT_TRUE(map->lights[1].shadows) << "a directional light shades unless told otherwise";
}

// One way to spoil a map: breakIt edits a fresh minimal map, and message is a part of the one
// problem expected from it. what labels the case when it fails.
struct BrokenCase {
    const char* what;
    std::function<void(json&)> breakIt;
    const char* message;
};

// Each edit must cause exactly one problem, so a value that breaks one rule must not also be
// reported by another. A new case should change as little as it can for the same reason.
TEST(LevelMapTest, EachBrokenFileIsRefusedWithItsFieldAndExpectation) {
    const BrokenCase cases[] = {
        {"missing field", [](json& j) { j.erase("waypoints"); },
         "Level map broken.json: waypoints: expected a list of 1 or more entries (at most 4096), "
         "got nothing (the field is missing)"},
        {"wrong type", [](json& j) { j["geometry"][0]["size"] = "big"; },
         "geometry[0].size: expected a list of 3 numbers, got \"big\""},
        {"huge size", [](json& j) { j["geometry"][0]["size"][0] = 1e30; },
         "geometry[0].size[0]: expected a number above 0 and at most 2000, got 1e+30"},
        {"zero size", [](json& j) { j["geometry"][0]["size"][1] = 0; },
         "geometry[0].size[1]: expected a number above 0 and at most 2000, got 0"},
        {"far position", [](json& j) { j["geometry"][0]["center"][2] = 1e38; },
         "geometry[0].center[2]: expected a number from -10000 to 10000, got 1e+38"},
        {"far waypoint", [](json& j) { j["waypoints"][1][0] = -2e4; },
         "waypoints[1][0]: expected a number from -10000 to 10000, got -20000"},
        {"no start markers", [](json& j) { j["startMarkers"] = json::array(); },
         "startMarkers: expected a list of 10 entries, one per level in level order, got a list "
         "of 0"},
        {"spawn lists for nine levels", [](json& j) { j["spawnPoints"].erase(9); },
         "spawnPoints: expected a list of 10 entries, one per level in level order, got a list "
         "of 9"},
        {"five spawn points", [](json& j) { j["spawnPoints"][3].erase(0); },
         "spawnPoints[3]: expected a list of 6 or more spawn points, got a list of 5"},
        {"unknown material", [](json& j) { j["geometry"][0]["material"] = "lava"; },
         "geometry[0].material: the name of a material in \"materials\"; there is no \"lava\""},
        {"misspelt field",
         [](json& j) {
             // The correct "center" stays in place, so the unknown name is the only thing left to
             // report.
             j["geometry"][0]["centre"] = {0, 0, 0};
         },
         "geometry[0].centre: no such field; expected one of \"name\", \"center\""},
        {"unknown enemy", [](json& j) { j["enemies"][2]["spawn"][0]["template"] = "Dragon"; },
         "enemies[2].spawn[0].template: expected one of \"Robot\", \"Soldier\", \"Creeper\", "
         "\"Trooper\", \"Dummy\", got \"Dragon\""},
        {"empty enemy list", [](json& j) { j["enemies"][0]["spawn"] = json::array(); },
         "enemies[0].spawn: expected a list of 1 or more entries"},
        {"unknown light type",
         [](json& j) {
             j["lights"] = {{{"type", "laser"}}};
         },
         "lights[0].type: expected one of \"directional\", \"point\", \"spot\", got \"laser\""},
        {"colour out of range", [](json& j) { j["materials"][0]["color"][1] = 2; },
         "materials[0].color[1]: expected a number from 0 to 1, got 2"},
        {"bad weapon slot",
         [](json& j) {
             j["pickups"] = {{{"kind", "weapon"}, {"position", {0, 1, 0}}, {"weaponNumber", 9}}};
         },
         "pickups[0].weaponNumber: expected a whole number from 0 to 8, got 9"},
        {"ladder that does not rise",
         [](json& j) {
             // The top at y 1 lies below the bottom at y 3, while both points are valid by
             // themselves; the rule compares the two.
             j["ladders"] = {{{"bottom", {0, 3, 0}}, {"top", {0, 1, 0}}, {"material", "ground"}}};
         },
         "ladders[0].top: expected a point at least 0.5 m above bottom"},
        {"fog that ends before it starts",
         [](json& j) {
             j["fog"] = {{"color", {1, 1, 1}}, {"start", 50}, {"end", 20}};
         },
         "fog.end: expected a number above fog.start (50), got 20"},
        {"map wider than the navigation grid",
         [](json& j) {
             // The added block reaches from x 390 to 410 and the floor starts at -20, so the span
             // is 410 + 20 = 430.
             j["geometry"].push_back(
                 {{"center", {400, 0, 0}}, {"size", {20, 1, 20}}, {"material", "ground"}});
         },
         "geometry: expected the map's solid parts to span at most 400 m along x; they span "
         "430 m"},
        {"barrel far from the map",
         [](json& j) {
             // 9000 is within the allowed coordinate range of 10000, so the barrel gets past that
             // check and fails on the span. Barrels therefore count among the solid parts.
             j["barrels"] = {{{"position", {0, 0, 9000}}}};
         },
         "geometry: expected the map's solid parts to span at most 400 m along z"},
        {"start marker off the map",
         [](json& j) {
             // Points may lie up to 5 outside the solid parts: the floor ends at 20 in x and z,
             // giving 25, and its height from -1 to 0 gives -6 to 5. A z of 30 is too far.
             j["startMarkers"][2]["position"] = {0, 0, 30};
         },
         "startMarkers[2].position: expected a point near the map's solid parts (x from -25 to 25, "
         "y from -6 to 5, z from -25 to 25), got (0, 0, 30)"},
        {"scene map without a start",
         [](json& j) {
             // Without levels the ten start markers are no longer required, but an empty list is
             // still refused because the scene needs one.
             j["levels"] = false;
             j.erase("spawnPoints");
             j.erase("enemies");
             j["startMarkers"] = json::array();
         },
         "startMarkers: expected a list of 1 or more entries"},
        {"scene map with spawn lists for one level",
         [](json& j) {
             // A scene map may leave the spawn lists out altogether, but once they are given the
             // rule of ten applies again.
             j["levels"] = false;
             j["spawnPoints"] = json::array({j["spawnPoints"][0]});
         },
         "spawnPoints: expected a list of 10 entries, one per level in level order, got a list "
         "of 1"},
        {"two markers of one name",
         [](json& j) {
             // The later of the two is blamed, hence index 1 in the message.
             j["markers"] = {{{"name", "Jeep"}, {"position", {0, 0, 0}}},
                             {{"name", "Jeep"}, {"position", {1, 0, 0}}}};
         },
         "markers[1].name: expected a name no other marker has, got \"Jeep\""},
        {"marker volume of no size",
         [](json& j) {
             j["markers"] = {{{"name", "Task"}, {"position", {0, 1, 0}}, {"size", {4, 0, 4}}}};
         },
         "markers[0].size[1]: expected a number above 0 and at most 2000, got 0"},
        {"placed wanderer of no known kind",
         [](json& j) {
             // Template names are matched with their case: "creeper" is not "Creeper".
             j["placedWanderers"] = {{{"template", "creeper"}, {"position", {0, 0, 0}}}};
         },
         "placedWanderers[0].template: expected one of \"Robot\""},
        {"loose crate off the map",
         [](json& j) {
             // At z 40 it is beyond the limit of 25. Unlike a barrel, a loose crate does not
             // stretch the solid parts; it is measured against them.
             j["looseCrates"] = {{{"position", {0, 0, 40}}}};
         },
         "looseCrates[0].position: expected a point near the map's solid parts"},
        {"lamp with a bad colour",
         [](json& j) {
             j["lamps"] = {{{"position", {0, 3, 0}}, {"color", {1, 1}}}};
         },
         "lamps[0].color: expected a colour: a list of 3 or 4 numbers from 0 to 1, got a list "
         "of 2"},
        {"light shadows that are not a switch",
         [](json& j) {
             // The number 1 is not taken as true; the field needs a JSON boolean.
             j["lights"] = {{{"type", "directional"}, {"shadows", 1}}};
         },
         "lights[0].shadows: expected true or false, got 1"},
        {"not an object", [](json& j) { j = json::array(); },
         "(the whole file): expected an object, got a list of 0"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh map for each case, so the edits never add up.
        json doc = MinimalMap();
        c.breakIt(doc);
        auto problems = Problems(doc.dump());
        ASSERT_EQ(problems.size(), 1u) << problems.at(0);
        EXPECT_NE(problems[0].find(c.message), std::string::npos) << problems[0];
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(problems[0].rfind("Level map broken.json: ", 0), 0u) << problems[0];
    }
}

TEST(LevelMapTest, TextThatIsNotJsonNamesTheFileAndThePlace) {
    json doc = MinimalMap();
    std::string text = doc.dump();
    // Replaces the floor's centre height, the one -0.5 in the document. JSON has no NaN, so the
    // text itself is invalid and no field is ever checked.
    text.replace(text.find("-0.5"), 4, "NaN");
    auto problems = Problems(text);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("Level map broken.json: not valid JSON"), std::string::npos);
    EXPECT_NE(problems[0].find("line 1"), std::string::npos) << problems[0];
}

TEST(LevelMapTest, EveryProblemOfAFileIsReportedNotOnlyTheFirst) {
    json doc = MinimalMap();
    // Three faults in three separate sections: a negative size, a yaw that is text and a missing
    // list. The checks below also fix the order in which they are reported.
    doc["geometry"][0]["size"][0] = -1;
    doc["startMarkers"][4]["yaw"] = "north";
    doc.erase("enemies");
    auto problems = Problems(doc.dump());
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("geometry[0].size[0]"), std::string::npos);
    EXPECT_NE(problems[1].find("startMarkers[4].yaw: expected a number from -360 to 360"),
              std::string::npos);
    EXPECT_NE(problems[2].find("enemies: expected a list of 10 entries"), std::string::npos);
}

// Takes the engine fixture for its data directory, since these tests need real files on disk.
class LevelMapFileTest : public testing_support::EngineTest {};

TEST_F(LevelMapFileTest, LoadingLogsEachProblemAsAnErrorAndGivesNothing) {
    const auto missing = dataDir() / "nowhere.json";
    Log::Clear();
    EXPECT_FALSE(game::LoadLevelMap(missing).has_value());
    EXPECT_TRUE(Log::Contains("Level map " + missing.string() + ": cannot be read"));

    const auto broken = dataDir() / "broken.json";
    json doc = MinimalMap();
    // Two of the three sizes are out of range, so two errors are expected, and the message checked
    // is the one for the second, at index 2.
    doc["geometry"][0]["size"] = {1e30, 1, 1e30};
    // The unnamed stream closes at the end of the statement, so the whole text is in the file
    // before it is loaded.
    std::ofstream(broken) << doc.dump();
    Log::Clear();
    EXPECT_FALSE(game::LoadLevelMap(broken).has_value());
    EXPECT_EQ(Log::ErrorCount(), 2u);
    EXPECT_TRUE(
        Log::Contains(broken.string() + ": geometry[0].size[2]: expected a number above 0"));

    const auto good = dataDir() / "good.json";
    std::ofstream(good) << MinimalMap().dump();
    Log::Clear();
    auto map = game::LoadLevelMap(good);
    ASSERT_TRUE(map.has_value());
    // A loaded map remembers the path it came from.
    EXPECT_EQ(map->file, good);
    EXPECT_EQ(Log::ErrorCount(), 0u);
}

}  // namespace
