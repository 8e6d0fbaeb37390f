/*
 * Parses a level map from JSON and checks it completely before anything is built from it.
 * LoadLevelMap reads the file and ParseLevelMap hands the document to LevelMapParser, which walks
 * it section by section and uses MapReader for typed, range-checked reads. Bad values do not stop
 * the walk: each adds a message to one shared list, so one run reports many mistakes. Checks that
 * need the entire map, such as material names and distances, run after the last section. A single
 * message is enough to refuse the map.
 */
#include "game/scenes/level_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <string_view>

#include "engine/core/log.h"
#include "game/scenes/asset_directory.h"

namespace game {
namespace {

using nlohmann::json;

// Applied in both directions, so a turn may be written as -90 or as 270.
constexpr double kMaxAngle = 360;
constexpr double kMaxIntensity = 100;
constexpr double kMaxRange = 1000;
constexpr double kMaxHitpoints = 100000;
// Slots are numbered from 0, so the highest weaponNumber accepted is 8.
constexpr int kWeaponSlots = 9;
constexpr int kMaxAmmo = 10000;
// Also bounds SpawnTemplateList, which repeats a name as often as its weight: one entry adds at
// most 100 names.
constexpr int kMaxWeight = 100;
constexpr int kMaxWanderers = 50;
// In metres, from the height of a ladder's bottom to that of its top.
constexpr double kMinLadderRise = 0.5;

// Words a field may hold, in the order of the values they stand for.
constexpr std::string_view kSurfaces[] = {"concrete", "metal", "wood",    "water",
                                          "glass",    "flesh", "nodecal", "Untagged"};
// ReadDecoration maps the index to a MapShape by number (1 cylinder, 2 sphere, otherwise cube), so
// a new order here needs the same change there.
constexpr std::string_view kShapes[] = {"cube", "cylinder", "sphere"};
// The index is turned into a LightType by number in ReadLight, so the order matters here too.
constexpr std::string_view kLightTypes[] = {"directional", "point", "spot"};
// ReadPickup branches on the index, 0 to 2, and decides from it which further fields are required.
constexpr std::string_view kPickupKinds[] = {"ammo", "grenade", "weapon"};

// What a value is, for "got ..." in a message.
std::string Describe(const json* value) {
    // A null pointer means the field is absent, which is told apart from a field that is present
    // and holds JSON null.
    if (value == nullptr) return "nothing (the field is missing)";
    switch (value->type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return value->get<bool>() ? "true" : "false";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: {
            char text[32];
            // %g gives up to six significant digits and drops trailing zeros: 2.50 appears as 2.5,
            // and 1234567 as 1.23457e+06.
            std::snprintf(text, sizeof text, "%g", value->get<double>());
            return text;
        }
        case json::value_t::string: {
            std::string s = value->get<std::string>();
            // Keeps a message to a readable length when a field holds a long text; the cut counts
            // bytes.
            if (s.size() > 40) s = s.substr(0, 40) + "...";
            return "\"" + s + "\"";
        }
        case json::value_t::array:
            return "a list of " + std::to_string(value->size());
        case json::value_t::object:
            return "an object";
        default:
            return "an unreadable value";
    }
}

// Formats limits the same way Describe formats values, so both sides of a message look alike.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string QuotedList(std::span<const std::string_view> words) {
    std::string out;
    for (std::string_view w : words) {
        if (!out.empty()) out += ", ";
        out += "\"";
        out += w;
        out += "\"";
    }
    return out;
}

// Walks the document, collecting one message per problem. Readers return false (and leave the
// target alone) when the value is unusable, so a caller can skip checks that depend on it.
class MapReader {
  public:
    // Keeps a reference to the caller's list, which must outlive the reader. The parser holds the
    // same list and sees each message the reader adds.
    MapReader(const std::filesystem::path& file, std::vector<std::string>& problems)
        : file_(file.string()), problems_(problems) {}

    // Builds messages such as "Level map a.json: doors[2].speed: expected a number above 0 and at
    // most 100, got 0". The overload below takes free wording, for problems that are not about one
    // value's type or range.
    void Problem(const std::string& path, const std::string& expected, const json* got) {
        problems_.push_back("Level map " + file_ + ": " + path + ": expected " + expected +
                            ", got " + Describe(got));
    }
    void Problem(const std::string& path, const std::string& message) {
        problems_.push_back("Level map " + file_ + ": " + path + ": " + message);
    }

    // The pointer leads into the document, so it is valid only while that document lives
    // unchanged. Null means absent, which each reader turns into either "keep the default" or a
    // problem.
    static const json* Field(const json& object, const char* key) {
        auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }

    // Fields the object may have; anything else is most likely a misspelt one.
    void AllowOnly(const json& object, const std::string& path,
                   std::initializer_list<std::string_view> keys) {
        // Reports and goes on without a result: an unknown field does not drop its entry, but the
        // message it leaves makes Parse refuse the map.
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (std::find(keys.begin(), keys.end(), it.key()) == keys.end()) {
                Problem(Join(path, it.key()), "no such field; expected one of " +
                                                  QuotedList(std::span<const std::string_view>(
                                                      keys.begin(), keys.size())));
            }
        }
    }

    // The top level has an empty path, so its fields appear without a leading dot: "fog", then
    // "fog.end".
    static std::string Join(const std::string& path, const std::string& key) {
        return path.empty() ? key : path + "." + key;
    }
    static std::string Index(const std::string& path, std::size_t i) {
        return path + "[" + std::to_string(i) + "]";
    }

    // With loOpen the lower limit itself is refused, as for sizes and ranges where 0 makes no
    // sense. The upper limit is always allowed.
    bool Real(const json* v, const std::string& path, double lo, double hi, bool loOpen,
              float& out) {
        const std::string expected = "a number " + std::string(loOpen ? "above " : "from ") +
                                     Number(lo) + (loOpen ? " and at most " : " to ") + Number(hi);
        // Problem returns nothing, so the comma operator reports and yields false in one
        // statement. The other readers use the same form.
        if (v == nullptr || !v->is_number()) return Problem(path, expected, v), false;
        const double d = v->get<double>();
        // Compared as a double before narrowing, so rounding to float cannot bring a value into
        // range. The isfinite test is needed because NaN fails both comparisons and would
        // otherwise pass.
        if (!std::isfinite(d) || d > hi || (loOpen ? d <= lo : d < lo))
            return Problem(path, expected, v), false;
        out = static_cast<float>(d);
        return true;
    }
    bool Real(const json& object, const char* key, const std::string& path, double lo, double hi,
              float& out, bool required = false, bool loOpen = false) {
        const json* v = Field(object, key);
        // An absent optional field is a success that leaves the target alone, so the defaults in
        // the map structs stand. The other readers with a key follow this rule.
        if (v == nullptr && !required) return true;
        return Real(v, Join(path, key), lo, hi, loOpen, out);
    }

    bool Integer(const json& object, const char* key, const std::string& path, int lo, int hi,
                 int& out, bool required = false) {
        const json* v = Field(object, key);
        if (v == nullptr && !required) return true;
        const std::string expected =
            "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        // A number written with a fraction is refused even when it is whole: 3.0 is stored as a
        // float, not as an integer.
        if (v == nullptr || !v->is_number_integer())
            return Problem(Join(path, key), expected, v), false;
        // Read wide and checked before the cast to int; otherwise 5000000000 could be cut down to
        // 705032704 or some other wrong number.
        const auto n = v->get<long long>();
        if (n < lo || n > hi) return Problem(Join(path, key), expected, v), false;
        out = static_cast<int>(n);
        return true;
    }

    bool Boolean(const json& object, const char* key, const std::string& path, bool& out) {
        const json* v = Field(object, key);
        if (v == nullptr) return true;
        if (!v->is_boolean()) return Problem(Join(path, key), "true or false", v), false;
        out = v->get<bool>();
        return true;
    }

    bool Text(const json& object, const char* key, const std::string& path, std::string& out,
              bool required = false) {
        const json* v = Field(object, key);
        if (v == nullptr && !required) return true;
        // The order of the tests matters: the text is looked at only once the value is known to
        // exist and to be a string.
        if (v == nullptr || !v->is_string() || v->get_ref<const std::string&>().empty())
            return Problem(Join(path, key), "a non-empty text", v), false;
        out = v->get<std::string>();
        return true;
    }

    // A text that must be one of `names`; `index` becomes its place among them.
    bool OneOf(const json& object, const char* key, const std::string& path,
               std::span<const std::string_view> names, int& index, bool required) {
        // Matches the exact spelling, capitals included. On failure index keeps the value the
        // caller put in, so callers start with a value that suits them: 0 for a default, -1 for
        // none.
        const json* v = Field(object, key);
        if (v == nullptr && !required) return true;
        if (v != nullptr && v->is_string()) {
            const auto found = std::find(names.begin(), names.end(), v->get<std::string>());
            if (found != names.end()) {
                index = static_cast<int>(found - names.begin());
                return true;
            }
        }
        Problem(Join(path, key), "one of " + QuotedList(names), v);
        return false;
    }

    // Three numbers, each within [lo, hi] (or (lo, hi] when loOpen).
    bool Vector(const json* v, const std::string& path, double lo, double hi, bool loOpen,
                engine::Vector3& out) {
        if (v == nullptr || !v->is_array() || v->size() != 3)
            return Problem(path, "a list of 3 numbers", v), false;
        float c[3];
        bool ok = true;
        // &= does not short-circuit, so all three numbers are checked and each bad one gets its
        // own message, such as "center[1]".
        for (std::size_t i = 0; i < 3; ++i)
            ok &= Real(&(*v)[i], Index(path, i), lo, hi, loOpen, c[i]);
        // Written only when all three were read; after a failure parts of c may be unset.
        if (ok) out = {c[0], c[1], c[2]};
        return ok;
    }
    bool Point(const json& object, const char* key, const std::string& path, engine::Vector3& out,
               bool required = true) {
        const json* v = Field(object, key);
        if (v == nullptr && !required) return true;
        return Vector(v, Join(path, key), -kMaxMapCoordinate, kMaxMapCoordinate, false, out);
    }
    // Always required, and 0 is refused on each axis, so a box cannot be flat or inside out.
    bool Size(const json& object, const char* key, const std::string& path, engine::Vector3& out) {
        return Vector(Field(object, key), Join(path, key), 0, kMaxMapSize, true, out);
    }
    bool Angles(const json& object, const char* key, const std::string& path,
                engine::Vector3& out) {
        const json* v = Field(object, key);
        if (v == nullptr) return true;
        return Vector(v, Join(path, key), -kMaxAngle, kMaxAngle, false, out);
    }
    bool Yaw(const json& object, const std::string& path, float& out) {
        return Real(object, "yaw", path, -kMaxAngle, kMaxAngle, out);
    }

    // Three or four numbers from 0 to 1.
    bool Colour(const json* v, const std::string& path, engine::Color& out) {
        if (v == nullptr || !v->is_array() || (v->size() != 3 && v->size() != 4))
            return Problem(path, "a colour: a list of 3 or 4 numbers from 0 to 1", v), false;
        // Alpha starts at 1, so [1, 0.5, 0] is read as an opaque colour and a fourth number
        // overrides it.
        float c[4] = {0, 0, 0, 1};
        bool ok = true;
        for (std::size_t i = 0; i < v->size(); ++i)
            ok &= Real(&(*v)[i], Index(path, i), 0, 1, false, c[i]);
        if (ok) out = engine::Color(c[0], c[1], c[2], c[3]);
        return ok;
    }
    bool Colour(const json& object, const char* key, const std::string& path, engine::Color& out,
                bool required = false) {
        // Missing and required falls through to the reader above, which reports the null pointer
        // as a missing field.
        const json* v = Field(object, key);
        if (v == nullptr && !required) return true;
        return Colour(v, Join(path, key), out);
    }

    // An object value (the section of a map or one entry of a list).
    bool Object(const json* v, const std::string& path) {
        if (v == nullptr || !v->is_object()) return Problem(path, "an object", v), false;
        return true;
    }

    // A list of at least `minimum` entries; each is handed to `each(entry, path)`.
    template <class Each>
    void List(const json& object, const char* key, const std::string& path, std::size_t minimum,
              bool required, Each each) {
        const json* v = Field(object, key);
        if (v == nullptr && !required) return;
        const std::string at = Join(path, key);
        const std::string expected =
            minimum == 0 ? "a list" : "a list of " + std::to_string(minimum) + " or more entries";
        // A list of the wrong length is refused whole: none of its entries is handed on, so it
        // gives one message rather than one per entry.
        if (v == nullptr || !v->is_array() || v->size() < minimum || v->size() > kMaxMapListLength)
            return Problem(at, expected + " (at most " + std::to_string(kMaxMapListLength) + ")",
                           v);
        for (std::size_t i = 0; i < v->size(); ++i) each((*v)[i], Index(at, i));
    }

    // A list of exactly kMapLevels entries, one per level.
    template <class Each>
    void PerLevel(const json& object, const char* key, Each each) {
        // The list is always required here; a caller that allows its absence has to test for the
        // field first. Entries are handed over in order, and their position is the level index.
        const json* v = Field(object, key);
        const std::string expected =
            "a list of " + std::to_string(kMapLevels) + " entries, one per level in level order";
        if (v == nullptr || !v->is_array() || v->size() != kMapLevels)
            return Problem(key, expected, v);
        for (std::size_t i = 0; i < v->size(); ++i) each((*v)[i], Index(key, i));
    }

  private:
    std::string file_;
    std::vector<std::string>& problems_;
};

// Case-sensitive comparison with the names in kMapEnemyTemplates, the same list EnemyNames prints
// in the error message.
bool KnownEnemy(const std::string& name) {
    return std::any_of(std::begin(kMapEnemyTemplates), std::end(kMapEnemyTemplates),
                       [&](const char* known) { return name == known; });
}

std::string EnemyNames() {
    std::string out;
    for (const char* name : kMapEnemyTemplates)
        out += std::string(out.empty() ? "" : ", ") + "\"" + name + "\"";
    return out;
}

class LevelMapParser {
  public:
    // Good for one document: the map, bounds and notes gather in members, and Parse moves the map
    // out at the end.
    LevelMapParser(const std::filesystem::path& file, std::vector<std::string>& problems)
        : r_(file, problems), problems_(problems) {
        map_.file = file;
        // The file name without its extension, kept unless the document gives a name of its own.
        map_.name = file.stem().string();
    }

    std::optional<LevelMap> Parse(const json& doc) {
        // The caller's list may already hold messages from elsewhere, so only those added from
        // here on count against this map.
        const std::size_t before = problems_.size();
        if (!r_.Object(&doc, "(the whole file)")) return std::nullopt;
        // A new section has to be added here as well as read below; otherwise its name is reported
        // as unknown and the map is refused.
        r_.AllowOnly(doc, "", {"name",    "levels",          "sky",         "fog",
                               "ambient", "materials",       "geometry",    "decorations",
                               "lights",  "startMarkers",    "spawnPoints", "waypoints",
                               "ladders", "doors",           "crates",      "looseCrates",
                               "barrels", "breakableLights", "lamps",       "pickups",
                               "markers", "placedWanderers", "enemies"});
        r_.Text(doc, "name", "", map_.name);
        // Must come before the start markers, spawn points, waypoints and enemies, since it
        // decides which of them are required.
        r_.Boolean(doc, "levels", "", map_.levels);
        ReadLook(doc);
        r_.List(doc, "materials", "", 1, true,
                [&](const json& j, const std::string& p) { ReadMaterial(j, p); });
        r_.List(doc, "geometry", "", 1, true,
                [&](const json& j, const std::string& p) { ReadBox(j, p); });
        r_.List(doc, "decorations", "", 0, false,
                [&](const json& j, const std::string& p) { ReadDecoration(j, p); });
        r_.List(doc, "lights", "", 0, false,
                [&](const json& j, const std::string& p) { ReadLight(j, p); });
        // Shared by both branches below, so a start marker is checked the same way whether there
        // is one per level or a free number.
        const auto readStart = [&](const json& j, const std::string& p) {
            if (auto pose = ReadPose(j, p)) {
                NoteMarker(MapReader::Join(p, "position"), pose->position);
                map_.startMarkers.push_back(*pose);
            }
        };
        // A scene of its own starts wherever its first marker says and spawns nothing.
        if (map_.levels) {
            r_.PerLevel(doc, "startMarkers", readStart);
        } else {
            r_.List(doc, "startMarkers", "", 1, true, readStart);
        }
        // Optional for a map without levels, but when present it must still hold one list per
        // level.
        if (map_.levels || MapReader::Field(doc, "spawnPoints") != nullptr) ReadSpawnPoints(doc);
        // Required only with levels. An empty list is refused in either case, so a map without
        // waypoints leaves the field out.
        r_.List(doc, "waypoints", "", 1, map_.levels, [&](const json& j, const std::string& p) {
            engine::Vector3 v;
            if (r_.Vector(&j, p, -kMaxMapCoordinate, kMaxMapCoordinate, false, v)) {
                NoteMarker(p, v);
                map_.waypoints.push_back(v);
            }
        });
        r_.List(doc, "ladders", "", 0, false,
                [&](const json& j, const std::string& p) { ReadLadder(j, p); });
        r_.List(doc, "doors", "", 0, false,
                [&](const json& j, const std::string& p) { ReadDoor(j, p); });
        r_.List(doc, "crates", "", 0, false,
                [&](const json& j, const std::string& p) { ReadCrate(j, p); });
        r_.List(doc, "looseCrates", "", 0, false,
                [&](const json& j, const std::string& p) { ReadLooseCrate(j, p); });
        r_.List(doc, "barrels", "", 0, false,
                [&](const json& j, const std::string& p) { ReadBarrel(j, p); });
        r_.List(doc, "breakableLights", "", 0, false,
                [&](const json& j, const std::string& p) { ReadBreakableLight(j, p); });
        r_.List(doc, "lamps", "", 0, false,
                [&](const json& j, const std::string& p) { ReadLamp(j, p); });
        r_.List(doc, "pickups", "", 0, false,
                [&](const json& j, const std::string& p) { ReadPickup(j, p); });
        r_.List(doc, "markers", "", 0, false,
                [&](const json& j, const std::string& p) { ReadMarker(j, p); });
        r_.List(doc, "placedWanderers", "", 0, false,
                [&](const json& j, const std::string& p) { ReadPlacedEnemy(j, p); });
        // As with the spawn points, a map without levels may omit this, while a list that is given
        // must cover each level.
        if (map_.levels || MapReader::Field(doc, "enemies") != nullptr) {
            r_.PerLevel(doc, "enemies",
                        [&](const json& j, const std::string& p) { ReadLevelEnemies(j, p); });
        }
        // These wait for the last section: start markers are read before doors, crates and
        // barrels, which can still widen the bounds the markers are measured against.
        CheckMaterialsUsed();
        CheckExtent();
        CheckMarkersNearMap();
        // Counts messages rather than trusting the readers' results, so problems that returned no
        // failure, such as an unknown field, refuse the map too.
        if (problems_.size() != before) return std::nullopt;
        // A member is not moved implicitly on return; without std::move the whole map would be
        // copied.
        return std::move(map_);
    }

  private:
    void ReadSpawnPoints(const json& doc) {
        r_.PerLevel(doc, "spawnPoints", [&](const json& list, const std::string& p) {
            // Added before the list is checked, so a bad level still takes its place and later
            // lists stay at their own level index.
            auto& points = map_.spawnPoints.emplace_back();
            const std::string expected =
                "a list of " + std::to_string(kMinSpawnPointsPerLevel) + " or more spawn points";
            if (!list.is_array() || list.size() < kMinSpawnPointsPerLevel ||
                list.size() > kMaxMapListLength)
                return r_.Problem(p, expected, &list);
            for (std::size_t i = 0; i < list.size(); ++i) {
                const std::string at = MapReader::Index(p, i);
                if (auto pose = ReadPose(list[i], at)) {
                    NoteMarker(MapReader::Join(at, "position"), pose->position);
                    points.push_back(*pose);
                }
            }
        });
    }

    void ReadLook(const json& doc) {
        if (const json* sky = MapReader::Field(doc, "sky")) {
            // The section may be left out, but one that is there must give both colours.
            if (r_.Object(sky, "sky")) {
                r_.AllowOnly(*sky, "sky", {"top", "horizon"});
                r_.Colour(*sky, "top", "sky", map_.sky.top, true);
                r_.Colour(*sky, "horizon", "sky", map_.sky.horizon, true);
            }
        }
        r_.Colour(doc, "ambient", "", map_.ambient);
        if (const json* fog = MapReader::Field(doc, "fog")) {
            if (r_.Object(fog, "fog")) {
                r_.AllowOnly(*fog, "fog", {"color", "start", "end"});
                // The section being present is what switches fog on; there is no separate field
                // for it.
                map_.fog.enabled = true;
                r_.Colour(*fog, "color", "fog", map_.fog.color, true);
                bool ok = r_.Real(*fog, "start", "fog", 0, kMaxMapSize, map_.fog.start, true);
                ok &= r_.Real(*fog, "end", "fog", 0, kMaxMapSize, map_.fog.end, true);
                // Compared only when both numbers were read, so one bad value does not bring a
                // second, misleading message. Equal values are refused too: start 20 and end 20
                // leave no distance for the fog to build up over.
                if (ok && map_.fog.end <= map_.fog.start)
                    r_.Problem("fog.end",
                               "a number above fog.start (" + Number(map_.fog.start) + ")",
                               MapReader::Field(*fog, "end"));
            }
        }
    }

    void ReadMaterial(const json& j, const std::string& p) {
        if (!r_.Object(&j, p)) return;
        r_.AllowOnly(j, p, {"name", "color", "surface"});
        MapMaterial m;
        bool ok = r_.Text(j, "name", p, m.name, true);
        // A material with a bad colour is still declared: its users need no message of their own.
        if (ok) declared_.push_back(m.name);
        ok &= r_.Colour(j, "color", p, m.color, true);
        // The first surface, "concrete", is used when the field is absent, and it also keeps the
        // index valid after a refused word.
        int surface = 0;
        ok &= r_.OneOf(j, "surface", p, kSurfaces, surface, false);
        m.surface = std::string(kSurfaces[surface]);
        // Looks among the materials accepted so far, so the first one keeps the name and the later
        // one is reported and dropped.
        if (ok && map_.FindMaterial(m.name) != nullptr) {
            r_.Problem(MapReader::Join(p, "name"), "a name no other material has",
                       MapReader::Field(j, "name"));
            ok = false;
        }
        if (ok) map_.materials.push_back(std::move(m));
    }

    // A material reference, checked once every material has been read.
    void NoteMaterial(const std::string& name, const std::string& path) {
        materialUses_.push_back({name, path});
    }

    void ReadBox(const json& j, const std::string& p) {
        if (!r_.Object(&j, p)) return;
        r_.AllowOnly(j, p, {"name", "center", "size", "rotation", "material"});
        MapBox b;
        // Numbered by the boxes accepted so far: after two of them an unnamed one becomes
        // "Block2". The field then overwrites it. Decorations, lights, ladders and doors get their
        // default names the same way.
        b.name = "Block" + std::to_string(map_.geometry.size());
        // Results are joined with &=, so each remaining field is still read after a bad one and
        // all mistakes of an entry are reported together. The other entry readers work alike.
        bool ok = r_.Text(j, "name", p, b.name);
        ok &= r_.Point(j, "center", p, b.center);
        ok &= r_.Size(j, "size", p, b.size);
        ok &= r_.Angles(j, "rotation", p, b.rotation);
        ok &= r_.Text(j, "material", p, b.material, true);
        // Stops before the material and the bounds are noted, so a broken box causes no follow-up
        // messages.
        if (!ok) return;
        NoteMaterial(b.material, MapReader::Join(p, "material"));
        Extend(b.center, b.size, b.rotation);
        map_.geometry.push_back(std::move(b));
    }

    void ReadDecoration(const json& j, const std::string& p) {
        if (!r_.Object(&j, p)) return;
        r_.AllowOnly(j, p, {"name", "shape", "center", "size", "rotation", "material", "solid"});
        MapDecoration d;
        d.name = "Decoration" + std::to_string(map_.decorations.size());
        int shape = 0;
        bool ok = r_.Text(j, "name", p, d.name);
        ok &= r_.OneOf(j, "shape", p, kShapes, shape, false);
        d.shape = shape == 1 ? MapShape::Cylinder : shape == 2 ? MapShape::Sphere : MapShape::Cube;
        ok &= r_.Point(j, "center", p, d.center);
        ok &= r_.Size(j, "size", p, d.size);
        ok &= r_.Angles(j, "rotation", p, d.rotation);
        ok &= r_.Text(j, "material", p, d.material, true);
        ok &= r_.Boolean(j, "solid", p, d.solid);
        if (!ok) return;
        NoteMaterial(d.material, MapReader::Join(p, "material"));
        // Decorations without collision do not widen the bounds, and markers are not allowed
        // further out because of them.
        if (d.solid) Extend(d.center, d.size, d.rotation);
        map_.decorations.push_back(std::move(d));
    }

    void ReadLight(const json& j, const std::string& p) {
        if (!r_.Object(&j, p)) return;
        r_.AllowOnly(j, p,
                     {"name", "type", "position", "rotation", "color", "intensity", "range",
                      "spotAngle", "shadows"});
        MapLight l;
        l.name = "Light" + std::to_string(map_.lights.size());
        int type = 0;
        bool ok = r_.Text(j, "name", p, l.name);
        ok &= r_.OneOf(j, "type", p, kLightTypes, type, true);
        l.type = type == 0   ? engine::LightType::Directional
                 : type == 1 ? engine::LightType::Point
                             : engine::LightType::Spot;
        // The default depends on the type: directional lights cast shadows and the others do not.
        // It must therefore stand after the type is known and before the field that can override
        // it.
        l.shadows = l.type == engine::LightType::Directional;
        ok &= r_.Boolean(j, "shadows", p, l.shadows);
        // Optional, as a directional light is defined by its rotation alone.
        ok &= r_.Point(j, "position", p, l.position, false);
        ok &= r_.Angles(j, "rotation", p, l.rotation);
        ok &= r_.Colour(j, "color", p, l.color);
        ok &= r_.Real(j, "intensity", p, 0, kMaxIntensity, l.intensity);
        // The last two arguments are "not required" and "0 itself refused"; intensity above allows
        // 0.
        ok &= r_.Real(j, "range", p, 0, kMaxRange, l.range, false, true);
        // Kept under 180 degrees, where a cone would open into a flat half-space.
        ok &= r_.Real(j, "spotAngle", p, 1, 179, l.spotAngle);
        if (ok) map_.lights.push_back(l);
    }

    // Leaves noting the position to the caller, which passes the same path extended by "position"
    // to NoteMarker.
    std::optional<MapPose> ReadPose(const json& j, const std::string& p) {
        if (!r_.Object(&j, p)) return std::nullopt;
        r_.AllowOnly(j, p, {"position", "yaw"});
        MapPose pose;
        bool ok = r_.Point(j, "position", p, pose.position);
        ok &= r_.Yaw(j, p, pose.yaw);
        if (!ok) return std::nullopt;
        return pose;
    }

    void ReadLadder(const json& j, const std::string& p) {
        if (!r_.Object(&j, p)) return;
        r_.AllowOnly(j, p, {"name", "bottom", "top", "yaw", "width", "material"});
        MapLadder l;
        l.name = "Ladder" + std::to_string(map_.ladders.size());
        bool ok = r_.Text(j, "name", p, l.name);
        ok &= r_.Point(j, "bottom", p, l.bottom);
        ok &= r_.Point(j, "top", p, l.top);
        ok &= r_.Yaw(j, p, l.yaw);
        ok &= r_.Real(j, "width", p, 0.2, 5, l.width);
        ok &= r_.Text(j, "material", p, l.material, true);
        if (!ok) return;
        // The climb runs bottom to top; a ladder that does not rise cannot be climbed.
        if (l.top.y - l.bottom.y < kMinLadderRise) {
            r_.Problem(MapReader::Join(p, "top"),
                       "a point at least " + Number(kMinLadderRise) + " m above bottom",
                       MapReader::Field(j, "top"));
            return;
        }
        NoteMaterial(l.material, MapReader::Join(p, "material"));
        map_.ladders.push_back(std::move(l));
    }

    void ReadDoor(const json& j, const std::string& p) {
        if (!r_.Object(&j, p)) return;
        r_.AllowOnly(j, p, {"name", "center", "size", "yaw", "open", "speed", "material"});
        MapDoor d;
        d.name = "Door" + std::to_string(map_.doors.size());
        bool ok = r_.Text(j, "name", p, d.name);
        ok &= r_.Point(j, "center", p, d.center);
        ok &= r_.Size(j, "size", p, d.size);
        ok &= r_.Yaw(j, p, d.yaw);
        // The slide is required and may be negative on any axis, so it is read as a plain vector
        // and not through Size, which refuses 0 and below.
        ok &= r_.Vector(MapReader::Field(j, "open"), MapReader::Join(p, "open"), -kMaxMapSize,
                        kMaxMapSize, false, d.openOffset);
        ok &= r_.Real(j, "speed", p, 0, 100, d.speed, false, true);
        ok &= r_.Text(j, "material", p, d.material, true);
        if (!ok) return;
        NoteMaterial(d.material, MapReader::Join(p, "material"));
        // Only the closed panel counts towards the bounds; where it slides to is left out.
        Extend(d.center, d.size, {0, d.yaw, 0});
        map_.doors.push_back(std::move(d));
    }

    void ReadCrate(const json& j, const std::string& p) {
        if (!r_.Object(&j, p)) return;
        r_.AllowOnly(j, p, {"position", "size", "yaw", "hitpoints", "material"});
        MapCrate c;
        bool ok = r_.Point(j, "position", p, c.position);
        ok &= r_.Real(j, "size", p, 0.2, 5, c.size);
        ok &= r_.Yaw(j, p, c.yaw);
        ok &= r_.Real(j, "hitpoints", p, 0, kMaxHitpoints, c.hitpoints, false, true);
        ok &= r_.Text(j, "material", p, c.material, true);
        if (!ok) return;
        NoteMaterial(c.material, MapReader::Join(p, "material"));
        // The position is the middle of the crate's underside, so the box centre lies half a size
        // higher. A straight crate of size 2 at y 0 covers 0 to 2.
        Extend(c.position + engine::Vector3(0, 0.5f * c.size, 0),
               engine::Vector3(c.size, c.size, c.size), {0, c.yaw, 0});
        map_.crates.push_back(std::move(c));
    }

    void ReadBarrel(const json& j, const std::string& p) {
        if (!r_.Object(&j, p)) return;
        r_.AllowOnly(j, p, {"position", "hitpoints"});
        MapBarrel b;
        bool ok = r_.Point(j, "position", p, b.position);
        ok &= r_.Real(j, "hitpoints", p, 0, kMaxHitpoints, b.hitpoints, false, true);
        if (!ok) return;
        // A barrel has no size field, so it is counted as a box one metre wide and high standing
        // on its position: at y 0 it reaches from 0 to 1.
        Extend(b.position + engine::Vector3(0, 0.5f, 0), engine::Vector3(1, 1, 1));
        map_.barrels.push_back(b);
    }

    void ReadBreakableLight(const json& j, const std::string& p) {
        if (!r_.Object(&j, p)) return;
        r_.AllowOnly(j, p, {"position", "color", "intensity", "range", "hitpoints", "pole"});
        MapBreakableLight l;
        bool ok = r_.Point(j, "position", p, l.position);
        ok &= r_.Colour(j, "color", p, l.color);
        ok &= r_.Real(j, "intensity", p, 0, kMaxIntensity, l.intensity);
        ok &= r_.Real(j, "range", p, 0, kMaxRange, l.range, false, true);
        ok &= r_.Real(j, "hitpoints", p, 0, kMaxHitpoints, l.hitpoints, false, true);
        ok &= r_.Real(j, "pole", p, 0, 50, l.pole);
        if (!ok) return;
        // The position is the lamp at the top and the pole hangs below it, so the centre lies half
        // a pole lower. With a pole of 4 and the lamp at y 4, the centre is y 2 and the height
        // 4.5, covering -0.25 to 4.25.
        Extend(l.position - engine::Vector3(0, 0.5f * l.pole, 0),
               engine::Vector3(0.5f, l.pole + 0.5f, 0.5f));
        map_.breakableLights.push_back(l);
    }

    void ReadLooseCrate(const json& j, const std::string& p) {
        if (!r_.Object(&j, p)) return;
        r_.AllowOnly(j, p, {"position", "yaw"});
        MapLooseCrate c;
        bool ok = r_.Point(j, "position", p, c.position);
        ok &= r_.Yaw(j, p, c.yaw);
        if (!ok) return;
        // It moves, so it is no part of the navigation grid; it still stands near the map.
        NoteMarker(MapReader::Join(p, "position"), c.position);
        map_.looseCrates.push_back(c);
    }

    void ReadLamp(const json& j, const std::string& p) {
        if (!r_.Object(&j, p)) return;
        r_.AllowOnly(j, p, {"position", "color", "range"});
        MapLamp l;
        bool ok = r_.Point(j, "position", p, l.position);
        ok &= r_.Colour(j, "color", p, l.color);
        ok &= r_.Real(j, "range", p, 0, kMaxRange, l.range, false, true);
        if (!ok) return;
        // A lamp is held to the map's bounds but does not widen them, so it cannot justify its own
        // distance.
        NoteMarker(MapReader::Join(p, "position"), l.position);
        map_.lamps.push_back(l);
    }

    void ReadMarker(const json& j, const std::string& p) {
        if (!r_.Object(&j, p)) return;
        r_.AllowOnly(j, p, {"name", "position", "yaw", "size"});
        MapMarker m;
        bool ok = r_.Text(j, "name", p, m.name, true);
        ok &= r_.Point(j, "position", p, m.pose.position);
        ok &= r_.Yaw(j, p, m.pose.yaw);
        // Size treats a missing field as a problem, so it is asked only when the field is there;
        // otherwise the marker keeps its default size.
        if (MapReader::Field(j, "size") != nullptr) ok &= r_.Size(j, "size", p, m.size);
        // FindMarker returns the first match, so a second marker of the same name could never be
        // found through it.
        if (ok && map_.FindMarker(m.name) != nullptr) {
            r_.Problem(MapReader::Join(p, "name"), "a name no other marker has",
                       MapReader::Field(j, "name"));
            ok = false;
        }
        if (!ok) return;
        NoteMarker(MapReader::Join(p, "position"), m.pose.position);
        map_.markers.push_back(std::move(m));
    }

    void ReadPlacedEnemy(const json& j, const std::string& p) {
        if (!r_.Object(&j, p)) return;
        r_.AllowOnly(j, p, {"template", "position", "yaw"});
        MapPlacedEnemy enemy;
        // An unknown template drops this enemy, and the position is still checked so both mistakes
        // show up in one run.
        bool ok = ReadTemplate(j, p, enemy.templateName);
        ok &= r_.Point(j, "position", p, enemy.pose.position);
        ok &= r_.Yaw(j, p, enemy.pose.yaw);
        if (!ok) return;
        NoteMarker(MapReader::Join(p, "position"), enemy.pose.position);
        map_.placedWanderers.push_back(std::move(enemy));
    }

    void ReadPickup(const json& j, const std::string& p) {
        if (!r_.Object(&j, p)) return;
        r_.AllowOnly(j, p, {"kind", "position", "weaponNumber", "ammo"});
        MapPickup pickup;
        // Stays -1 when the kind is missing or misspelt. No branch runs then, and there are no
        // misleading messages about fields that only some kinds need.
        int kind = -1;
        bool ok = r_.OneOf(j, "kind", p, kPickupKinds, kind, true);
        ok &= r_.Point(j, "position", p, pickup.position);
        if (kind == 0) {
            pickup.kind = PickupKind::Ammunition;
            ok &= r_.Integer(j, "weaponNumber", p, 0, kWeaponSlots - 1, pickup.weaponNumber, true);
            ok &= r_.Integer(j, "ammo", p, 1, kMaxAmmo, pickup.ammo, true);
        } else if (kind == 1) {
            // A grenade needs nothing but its position; weaponNumber and ammo may be written but
            // are not read. The same goes for ammo on a weapon.
            pickup.kind = PickupKind::Grenade;
        } else if (kind == 2) {
            pickup.kind = PickupKind::Weapon;
            ok &= r_.Integer(j, "weaponNumber", p, 0, kWeaponSlots - 1, pickup.weaponNumber, true);
        }
        if (!ok) return;
        NoteMarker(MapReader::Join(p, "position"), pickup.position);
        map_.pickups.push_back(pickup);
    }

    void ReadLevelEnemies(const json& j, const std::string& p) {
        LevelEnemies level;
        if (r_.Object(&j, p)) {
            r_.AllowOnly(j, p, {"spawn", "wanderers"});
            // Each level needs at least one kind to spawn, while wanderers may be left out.
            r_.List(j, "spawn", p, 1, true, [&](const json& e, const std::string& ep) {
                if (!r_.Object(&e, ep)) return;
                r_.AllowOnly(e, ep, {"template", "weight"});
                EnemyWeight w;
                bool ok = ReadTemplate(e, ep, w.templateName);
                // Optional: without it the entry keeps the default weight of EnemyWeight. The
                // wanderers' count below is required, and may be 0.
                ok &= r_.Integer(e, "weight", ep, 1, kMaxWeight, w.weight);
                if (ok) level.spawn.push_back(std::move(w));
            });
            r_.List(j, "wanderers", p, 0, false, [&](const json& e, const std::string& ep) {
                if (!r_.Object(&e, ep)) return;
                r_.AllowOnly(e, ep, {"template", "count"});
                WandererGroup g;
                bool ok = ReadTemplate(e, ep, g.templateName);
                ok &= r_.Integer(e, "count", ep, 0, kMaxWanderers, g.count, true);
                if (ok) level.wanderers.push_back(std::move(g));
            });
        }
        // Added even when the entry was not an object or held mistakes, so that the position in
        // the list stays the level index.
        map_.enemies.push_back(std::move(level));
    }

    // On an unknown name the target already holds that name, so callers must drop the entry when
    // this returns false.
    bool ReadTemplate(const json& e, const std::string& p, std::string& out) {
        if (!r_.Text(e, "template", p, out, true)) return false;
        if (KnownEnemy(out)) return true;
        r_.Problem(MapReader::Join(p, "template"), "one of " + EnemyNames(),
                   MapReader::Field(e, "template"));
        return false;
    }

    void CheckMaterialsUsed() {
        // Compares with the declared names, not the accepted materials, so a material refused for
        // its colour gives one message instead of one for each box that uses it.
        for (const auto& [name, path] : materialUses_) {
            if (std::find(declared_.begin(), declared_.end(), name) == declared_.end())
                r_.Problem(path,
                           "the name of a material in \"materials\"; there is no \"" + name + "\"");
        }
    }

    // The box around everything solid: what the navigation grid will cover.
    void Extend(engine::Vector3 center, engine::Vector3 size, engine::Vector3 rotation = {}) {
        // A turned box reaches no further than its half diagonal.
        const bool turned = rotation != engine::Vector3();
        // A box of 3 by 4 by 12 has a diagonal of 13, so once turned it is taken to reach 6.5
        // along each axis instead of 1.5, 2 and 6. That can overstate the box but never understate
        // it, and spares working out its corners.
        const double diagonal = 0.5 * size.magnitude();
        const double c[3] = {center.x, center.y, center.z};
        const double half[3] = {0.5 * size.x, 0.5 * size.y, 0.5 * size.z};
        for (int axis = 0; axis < 3; ++axis) {
            const double reach = turned ? diagonal : half[axis];
            // Spreads the bounds around the centre: a centre at 10 with reach 2 lowers the minimum
            // to 8 at most and raises the maximum to at least 12.
            low_[axis] = std::min(low_[axis], c[axis] - reach);
            high_[axis] = std::max(high_[axis], c[axis] + reach);
        }
    }

    void CheckExtent() {
        static constexpr const char* kAxes[] = {"x", "y", "z"};
        for (int axis = 0; axis < 3; ++axis) {
            if (high_[axis] < low_[axis]) continue;  // nothing was read
            const double extent = high_[axis] - low_[axis];
            // Each axis is judged by itself, so a map that is too long and too wide gives two
            // messages.
            if (extent > kMaxMapExtent) {
                r_.Problem("geometry", "expected the map's solid parts to span at most " +
                                           Number(kMaxMapExtent) + " m along " + kAxes[axis] +
                                           "; they span " + Number(extent) + " m");
            }
        }
    }

    // Only stores the point, as the bounds are not final until the last section has been read. The
    // path is kept for the message.
    void NoteMarker(const std::string& path, engine::Vector3 point) {
        markers_.push_back({path, point});
    }

    // A marker far from everything solid stands on nothing: no mesh, no floor.
    void CheckMarkersNearMap() {
        // With nothing solid read there are no bounds to measure against. The missing or broken
        // geometry has been reported by then, so a complaint for each marker would only bury it.
        if (high_[0] < low_[0]) return;
        const double margin = kMaxMarkerOverhang;
        // Written out once for use in each message, so the author of a map sees the exact range
        // allowed on each axis, margin included.
        std::string box;
        static constexpr const char* kAxes[] = {"x", "y", "z"};
        for (int axis = 0; axis < 3; ++axis) {
            box += std::string(axis == 0 ? "" : ", ") + kAxes[axis] + " from " +
                   Number(low_[axis] - margin) + " to " + Number(high_[axis] + margin);
        }
        for (const auto& [path, point] : markers_) {
            const double c[3] = {point.x, point.y, point.z};
            bool inside = true;
            // A point must lie within the widened range on all three axes; one far above the map
            // fails just as one far beside it.
            for (int axis = 0; axis < 3; ++axis)
                inside &= c[axis] >= low_[axis] - margin && c[axis] <= high_[axis] + margin;
            if (inside) continue;
            r_.Problem(path, "expected a point near the map's solid parts (" + box + "), got (" +
                                 Number(point.x) + ", " + Number(point.y) + ", " + Number(point.z) +
                                 ")");
        }
    }

    MapReader r_;
    std::vector<std::string>& problems_;
    std::vector<std::pair<std::string, engine::Vector3>> markers_;
    LevelMap map_;
    std::vector<std::pair<std::string, std::string>> materialUses_;
    // Names of materials as written in the file, including those later refused for a bad colour or
    // a repeated name.
    std::vector<std::string> declared_;
    // Starts inside out, with the lowest bound at the largest number and the highest at the
    // smallest. The first box then sets both, and high below low means that nothing was added.
    double low_[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                      std::numeric_limits<double>::max()};
    double high_[3] = {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest(),
                       std::numeric_limits<double>::lowest()};
};

}  // namespace

// A linear search that returns null when there is no such name. The pointer leads into the
// materials list and stops being valid once that list grows or the map is moved or destroyed, so
// it should not be kept while parsing.
const MapMaterial* LevelMap::FindMaterial(const std::string& materialName) const {
    for (const MapMaterial& m : materials) {
        if (m.name == materialName) return &m;
    }
    return nullptr;
}

// Works like FindMaterial, null for an unknown name included; the parser uses both to refuse
// repeated names.
const MapMarker* LevelMap::FindMarker(const std::string& markerName) const {
    for (const MapMarker& m : markers) {
        if (m.name == markerName) return &m;
    }
    return nullptr;
}

// Adds its messages to problems without clearing the list or logging them, so a caller can inspect
// them. An empty result comes with at least one new message.
std::optional<LevelMap> ParseLevelMap(const std::string& text, const std::filesystem::path& file,
                                      std::vector<std::string>& problems) {
    json doc;
    try {
        // Text that is not JSON ends here with the library's own message, since there is no
        // document to walk. Wrong content in valid JSON is left to the parser.
        doc = json::parse(text);
    } catch (const json::exception& e) {
        problems.push_back("Level map " + file.string() + ": not valid JSON: " + e.what());
        return std::nullopt;
    }
    // The parser copies what it needs into the map, so the result does not depend on doc, which
    // ends with this call.
    return LevelMapParser(file, problems).Parse(doc);
}

std::optional<LevelMap> LoadLevelMap(const std::filesystem::path& file) {
    std::vector<std::string> problems;
    std::optional<LevelMap> map;
    // Opened as binary so the text reaches the JSON parser unchanged, without any line-end
    // translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problems.push_back("Level map " + file.string() + ": cannot be read");
    } else {
        std::ostringstream text;
        text << in.rdbuf();
        map = ParseLevelMap(text.str(), file, problems);
    }
    // One log line per problem. A map that was accepted has none, so it loads silently.
    for (const std::string& line : problems) engine::Log::Error(line);
    return map;
}

std::vector<std::string> SpawnTemplateList(const LevelEnemies& level) {
    std::vector<std::string> out;
    for (const EnemyWeight& kind : level.spawn)
        out.insert(out.end(), static_cast<std::size_t>(kind.weight), kind.templateName);
    return out;
}

std::filesystem::path EnvironmentMapFile(int environment) {
    static constexpr const char* kFiles[] = {"scrapyard.json", "desert_outpost.json",
                                             "snow_base.json", "night_city.json"};
    // Environments count from 1 and the array from 0, so environment 3 is entry 2, snow_base.json.
    // Numbers such as 0 or 5 give an empty path, which the caller has to test for.
    if (environment < 1 || environment > static_cast<int>(std::size(kFiles))) return {};
    return MapFile(kFiles[environment - 1]);
}

// Only puts the path together; whether the file exists shows when LoadLevelMap opens it.
std::filesystem::path MapFile(const std::string& fileName) {
    return AssetDirectory() / "levels" / fileName;
}

}  // namespace game
