/*
 * Reads a level layout from JSON into plain LevelLayout structs. LoadLevelLayout parses the file
 * and passes its parts to small readers that throw on a missing or mistyped value. One catch
 * around all of it turns such an exception into a log line and an empty result, so a half-filled
 * layout never reaches the caller.
 */
#include "game/scenes/level_layout.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace game {
namespace {

using nlohmann::json;

// Throws when the list has fewer than three entries or holds something other than numbers; entries
// past the third are ignored.
engine::Vector3 ReadVector(const json& j) {
    return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
}

LayoutBox ReadBox(const json& j) {
    return {ReadVector(j.at("center")), ReadVector(j.at("size"))};
}

LayoutPose ReadPose(const json& j) {
    return {ReadVector(j.at("position")), j.value("yaw", 0.0f)};
}

LayoutPickup ReadPickup(const json& j) {
    return {j.at("kind").get<std::string>(), ReadVector(j.at("position")),
            j.value("weaponNumber", 0), j.value("ammo", 0)};
}

// A missing section falls back to an empty list, so its loop runs zero times. A section that is
// present must be complete: a door without openOffset throws and costs the whole layout.
void ReadProps(const json& j, LevelLayout& layout) {
    for (const auto& p : j.value("lamps", json::array())) layout.lamps.push_back(ReadVector(p));
    for (const auto& d : j.value("doors", json::array()))
        layout.doors.push_back({ReadBox(d.at("panel")), ReadVector(d.at("openOffset"))});
    for (const auto& c : j.value("crates", json::array())) layout.crates.push_back(ReadPose(c));
    for (const auto& t : j.value("taskPoints", json::array()))
        layout.taskPoints.push_back(ReadBox(t));
    for (const auto& v : j.value("vehicles", json::array())) layout.vehicles.push_back(ReadPose(v));
}

}  // namespace

std::filesystem::path AssetDirectory() {
    // A variable that is set but empty counts as unset; otherwise the folder would be an empty
    // path.
    if (const char* dir = std::getenv("SCRAPLINE_ASSET_DIR"); dir != nullptr && dir[0] != '\0')
        return dir;
    return SCRAPLINE_ASSET_DIR;
}

std::optional<LevelLayout> LoadLevelLayout(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        engine::Log::Error("Level layout not found: " + file.string());
        return std::nullopt;
    }
    try {
        json j = json::parse(in);
        LevelLayout layout;
        layout.name = j.value("name", file.stem().string());
        // Read with at(), like startMarkers and spawnPoints below, so these three are required,
        // while sections read with value() may be left out.
        layout.floor = ReadBox(j.at("floor"));
        for (const auto& w : j.value("walls", json::array())) layout.walls.push_back(ReadBox(w));
        for (const auto& m : j.at("startMarkers")) layout.startMarkers.push_back(ReadPose(m));
        for (const auto& list : j.at("spawnPoints")) {
            // Added before its points are read, so a level with an empty list still keeps its
            // place and the index stays the level number.
            auto& points = layout.spawnPoints.emplace_back();
            for (const auto& p : list) points.push_back(ReadPose(p));
        }
        for (const auto& w : j.value("waypoints", json::array()))
            layout.waypoints.push_back(ReadVector(w));
        for (const auto& w : j.value("wanderers", json::array()))
            layout.wanderers.push_back({w.at("kind").get<std::string>(), ReadPose(w)});
        for (const auto& p : j.value("pickups", json::array()))
            layout.pickups.push_back(ReadPickup(p));
        ReadProps(j, layout);
        return layout;
    } catch (const std::exception& e) {
        engine::Log::Error("Level layout " + file.string() + " is damaged: " + e.what());
        return std::nullopt;
    }
}

}  // namespace game
