/*
 * Turns a loaded LevelMap into scene objects and returns a BuiltMap with the handles that later
 * code needs, such as doors, ladders, spawn points and navigation. One Builder does the work in a
 * single pass: its small Build functions read the map, create objects mostly under one root, and
 * append to the shared result. The order in Build matters, because the navigation mesh is made
 * from the colliders that exist at that moment. Materials come from a set shared by name, and
 * breakable props share debris and explosion prefabs that belong to the Builder. The map is only
 * borrowed while building.
 */
#include "game/scenes/map_builder.h"

#include <memory>
#include <unordered_map>

#include "engine/audio/audio_clip_bank.h"
#include "engine/audio/audio_source.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_environment.h"
#include "game/enemies/damage_receivers.h"
#include "game/player/explosions.h"
#include "game/player/ladder.h"
#include "game/scenes/ambience.h"
#include "game/scenes/scene_kit.h"
#include "game/util/light_flicker.h"
#include "game/util/random_sounds.h"

namespace game {

using namespace engine;

namespace {

constexpr float kBarrelDiameter = 0.6f;
constexpr float kBarrelHeight = 0.9f;
constexpr float kLampSize = 0.35f;
constexpr float kPostWidth = 0.15f;
constexpr float kRailWidth = 0.06f;
// An upper limit and not the exact gap: BuildLadder spreads the rungs evenly, which brings them
// slightly closer together.
constexpr float kRungSpacing = 0.35f;
// How far the ladder's volume reaches past its ends, so the climb starts on the ground and
// carries the player over the top edge.
constexpr float kLadderReachBelow = 0.2f;
// With both reaches the volume is 1 m taller than the climb, and because this one is larger its
// centre moves up.
constexpr float kLadderReachAbove = 0.8f;
constexpr float kLadderDepth = 1.2f;
// The door's volume reaches this far in front of and behind the panel.
constexpr float kDoorReach = 1.5f;
constexpr float kBulbSize = 0.25f;
constexpr float kLooseCrateSize = 1;
constexpr float kLooseCrateMass = 10;

// These colours are for objects whose map entry gives no material name, and for debris, which has
// one fixed colour whatever the broken prop was made of.
const Color kWood(0.55f, 0.38f, 0.2f);
const Color kBarrelRed(0.62f, 0.12f, 0.08f);
const Color kSoot(0.12f, 0.11f, 0.1f);
const Color kPost(0.2f, 0.2f, 0.22f);
const Color kGlass(0.75f, 0.85f, 0.9f, 0.6f);
const Color kLooseCrateWood(0.6f, 0.45f, 0.25f);

// A turn about the vertical axis in degrees, for map entries that store a single angle instead of
// a full rotation.
Quaternion Yaw(float degrees) {
    return Quaternion::Euler(0, degrees, 0);
}

// One shared material per name in the map, so every wall of "rust" is the same rust.
class MaterialSet {
  public:
    // If two materials have the same name, the later one replaces the earlier.
    explicit MaterialSet(const LevelMap& map) {
        for (const MapMaterial& m : map.materials) {
            byName_[m.name] = {std::make_shared<Material>(m.name, m.color), m.surface};
        }
    }
    // The loader has checked every reference; an unknown name still gets something visible.
    void Apply(GameObject& go, const std::string& name) const {
        auto it = byName_.find(name);
        if (it == byName_.end()) {
            Log::Error("Level map: '" + go.name() + "' names the unknown material \"" + name +
                       "\"");
            // The object keeps the look and tag it already had, so the mistake shows in the scene
            // and the log without stopping the build.
            return;
        }
        if (auto renderer = go.GetComponent<MeshRenderer>())
            renderer->SetSharedMaterial(it->second.material);
        // The tag names the surface and is set even on an object without a renderer. Objects
        // coloured by Tint do not get it this way and set their tag by hand.
        go.SetTag(it->second.surface);
    }

  private:
    struct Entry {
        std::shared_ptr<Material> material;
        std::string surface;
    };
    std::unordered_map<std::string, Entry> byName_;
};

// Position and rotation are in world space even when a parent is given, because they are set after
// parenting. The scale is local, so a scaled parent would stretch the piece; the parents passed
// here are unscaled.
GameObject& Shape(Engine& e, PrimitiveType type, const std::string& name, Transform* parent,
                  Vector3 position, Quaternion rotation, Vector3 scale) {
    auto& go = CreatePrimitive(e, type, name);
    if (parent != nullptr) go.transform().SetParent(parent, false);
    go.transform().SetPositionAndRotation(position, rotation);
    go.transform().SetLocalScale(scale);
    return go;
}

// Colours one object directly, for parts that have no entry in the MaterialSet. It sets no surface
// tag and does nothing without a renderer.
void Tint(GameObject& go, Color color) {
    if (auto renderer = go.GetComponent<MeshRenderer>()) renderer->material().color = color;
}

// A silent source that plays only when a script asks it to. A blend of 1 makes the sound fully
// positional, so it fades with distance.
AudioSource& PositionalSource(GameObject& go) {
    auto& source = go.AddComponent<AudioSource>();
    source.playOnAwake = false;
    source.spatialBlend = 1;
    return source;
}

// Loose pieces that fly apart and vanish: what is left of a crate, a barrel or a lamp.
Prefab DebrisPrefab(const std::string& name, Color color, int pieces, Vector3 pieceSize,
                    const char* sound) {
    // Captures by value because the prefab builds its object later, when this call's arguments are
    // gone. `sound` is copied as a bare pointer, so it has to outlive the prefab; the callers pass
    // string literals.
    return Prefab(name, [=](Engine& e) -> GameObject& {
        auto& root = e.CreateGameObject(name);
        for (int i = 0; i < pieces; ++i) {
            // Spreads the pieces evenly around a circle: 6 pieces stand at 0, 60, 120 degrees and
            // so on. The casts keep the division from being done in whole numbers.
            const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(pieces);
            const Quaternion turn = Yaw(angle);
            // Each piece lies 0.25 m out from the centre in its own direction, and the heights
            // repeat 0.3, 0.4, 0.5 so that neighbours do not start on one level.
            auto& piece =
                Shape(e, PrimitiveType::Cube, name + "Piece" + std::to_string(i), &root.transform(),
                      turn * Vector3(0.25f, 0.3f + 0.1f * (i % 3), 0), turn, pieceSize);
            Tint(piece, color);
            piece.AddComponent<BoxCollider>();
            // Each piece has its own body, so they fall and scatter separately although they share
            // a parent.
            piece.AddComponent<Rigidbody>().mass = 1;
        }
        if (sound != nullptr) {
            auto& audio = root.AddComponent<AudioSource>();
            audio.SetClip(AudioClipBank::Shared().Clip(sound));
            // playOnAwake is left alone here, unlike in PositionalSource, because no script on the
            // debris starts the sound.
            audio.spatialBlend = 1;
        }
        // The pieces are children of the root, so this one delayed call removes them as well after
        // 5 seconds.
        e.Destroy(root, 5.0f);
        return root;
    });
}

// A barrel's blast: fire and light, a bang, and damage and push all around.
Prefab BarrelExplosionPrefab() {
    return Prefab("BarrelExplosion", [](Engine& e) -> GameObject& {
        auto& root = BuildFireball(e, "BarrelExplosion");
        // Made before the blast component, which is handed this source to play one of its
        // explosion sounds. It must not start by itself, as no clip is set on it.
        auto& audio = root.AddComponent<AudioSource>();
        audio.spatialBlend = 1;
        audio.playOnAwake = false;
        auto& blast = root.AddComponent<explosionForce>();
        blast.myaudio = audio;
        blast.explodeSounds = AudioClipBank::Shared().Variants("explosion");
        blast.waitTime = 3;
        return root;
    });
}

// One set per Builder, shared by the props it makes. Creating a Prefab here only stores its
// recipe; the debris objects appear when a prop breaks.
struct PropTemplates {
    Prefab crateDebris = DebrisPrefab("CrateDebris", kWood, 6, {0.5f, 0.08f, 0.2f}, "impact_wood");
    Prefab barrelRemains = DebrisPrefab("BarrelRemains", kSoot, 4, {0.3f, 0.3f, 0.05f}, nullptr);
    Prefab barrelExplosion = BarrelExplosionPrefab();
    Prefab brokenLamp =
        DebrisPrefab("BrokenLamp", kGlass, 5, {0.08f, 0.02f, 0.08f}, "impact_glass");
};

class Builder {
  public:
    Builder(Engine& e, const LevelMap& map) : e_(e), map_(map), materials_(map) {}

    // Call it once per Builder, since the result is moved out at the end. Anything that agents
    // must walk around has to be built before the navigation step.
    BuiltMap Build() {
        Engine::BuildScope scope(e_);
        // Comes first because the functions below parent their objects to it.
        root_ = &e_.CreateGameObject(map_.name).transform();
        BuildEnvironment();
        for (const MapBox& box : map_.geometry) BuildBox(box);
        for (const MapDecoration& d : map_.decorations) BuildDecoration(d);
        for (std::size_t i = 0; i < map_.crates.size(); ++i) BuildCrate(map_.crates[i], i);
        for (std::size_t i = 0; i < map_.barrels.size(); ++i) BuildBarrel(map_.barrels[i], i);
        for (std::size_t i = 0; i < map_.breakableLights.size(); ++i)
            BuildLamp(map_.breakableLights[i], i);
        // Doors are built in their closed position and ahead of the navigation mesh, so a doorway
        // counts as blocked in it.
        for (const MapDoor& door : map_.doors) BuildDoor(door);
        // Numbered on from the crates and lamps that break: the names stay unique.
        for (std::size_t i = 0; i < map_.looseCrates.size(); ++i)
            BuildLooseCrate(map_.looseCrates[i], map_.crates.size() + i);
        for (std::size_t i = 0; i < map_.lamps.size(); ++i)
            BuildFlickeringLamp(map_.lamps[i], map_.breakableLights.size() + i);
        // Props and closed doors are in the mesh: agents walk around them, never through. A
        // scene without levels has nothing that walks it.
        if (map_.levels) out_.navigation = e_.System<NavMesh>().BuildFromStaticColliders();
        // Ladders come after the mesh: their trigger volumes and thin rails are not meant to shape
        // where agents walk. Lights and markers have no colliders, so their place is free.
        for (const MapLadder& ladder : map_.ladders) BuildLadder(ladder);
        for (const MapLight& light : map_.lights) BuildLight(light);
        BuildMarkers();
        return std::move(out_);
    }

  private:
    void BuildEnvironment() {
        auto& go = e_.CreateGameObject("Environment", root_);
        auto& env = go.AddComponent<RenderEnvironment>();
        env.skyTop = map_.sky.top;
        env.skyHorizon = map_.sky.horizon;
        env.ambient = map_.ambient;
        env.fog = map_.fog.enabled;
        env.fogColor = map_.fog.color;
        env.fogStart = map_.fog.start;
        env.fogEnd = map_.fog.end;
    }

    void BuildBox(const MapBox& box) {
        auto& go = Shape(e_, PrimitiveType::Cube, box.name, root_, box.center,
                         Quaternion::Euler(box.rotation), box.size);
        // The collider fits the unit cube and is stretched by the object's scale, so it matches
        // box.size without being given it.
        go.AddComponent<BoxCollider>();
        materials_.Apply(go, box.material);
    }

    void BuildDecoration(const MapDecoration& d) {
        PrimitiveType type = PrimitiveType::Cube;
        Vector3 scale = d.size;
        if (d.shape == MapShape::Cylinder) {
            type = PrimitiveType::Cylinder;
            scale.y *= 0.5f;  // the cylinder is 2 m tall
        } else if (d.shape == MapShape::Sphere) {
            type = PrimitiveType::Sphere;
        }
        auto& go = Shape(e_, type, d.name, root_, d.center, Quaternion::Euler(d.rotation), scale);
        materials_.Apply(go, d.material);
        // A decoration that is not solid ends here without a collider, so it blocks neither the
        // player nor the navigation mesh.
        if (!d.solid) return;
        if (d.shape == MapShape::Sphere) {
            go.AddComponent<SphereCollider>();
        } else if (d.shape == MapShape::Cylinder) {
            // The box is given in the cylinder's own space, where the mesh is 2 tall. For a size
            // of (1, 3, 1) the y scale is 1.5, and 2 * 1.5 gives back the height of 3. The corners
            // reach a little past the round side.
            go.AddComponent<BoxCollider>(Vector3{1, 2, 1});
        } else {
            go.AddComponent<BoxCollider>();
        }
    }

    void BuildCrate(const MapCrate& c, std::size_t index) {
        // The map gives the point on the floor, while a cube is placed by its centre. A crate of
        // size 1.2 is therefore raised by 0.6.
        auto& go = Shape(e_, PrimitiveType::Cube, "Crate" + std::to_string(index), root_,
                         c.position + Vector3(0, c.size * 0.5f, 0), Yaw(c.yaw),
                         Vector3(c.size, c.size, c.size));
        go.AddComponent<BoxCollider>();
        materials_.Apply(go, c.material);
        auto& prop = go.AddComponent<crate>();
        prop.hitpoints = c.hitpoints;
        prop.spawnobject = props_.crateDebris;
    }

    void BuildBarrel(const MapBarrel& b, std::size_t index) {
        // The cylinder mesh is 2 tall, so a y scale of 0.45 makes the barrel 0.9 high, and its
        // centre is lifted by the same 0.45 to stand on the floor.
        auto& go = Shape(e_, PrimitiveType::Cylinder, "Barrel" + std::to_string(index), root_,
                         b.position + Vector3(0, kBarrelHeight * 0.5f, 0), Quaternion::identity(),
                         Vector3(kBarrelDiameter, kBarrelHeight * 0.5f, kBarrelDiameter));
        go.AddComponent<BoxCollider>(Vector3{1, 2, 1});
        Tint(go, kBarrelRed);
        // Tint sets only the colour, so the surface has to be named here.
        go.SetTag("metal");
        auto& prop = go.AddComponent<explosive>();
        prop.hitpoints = b.hitpoints;
        // A barrel uses two prefabs: the blast and the sooty pieces left behind. A crate has only
        // its debris.
        prop.spawnobject = props_.barrelRemains;
        prop.explosion = props_.barrelExplosion;
    }

    void BuildLamp(const MapBreakableLight& l, std::size_t index) {
        const std::string name = "Lamp" + std::to_string(index);
        // A pole length of zero or less means a lamp without a post, such as one fixed to a wall.
        if (l.pole > 0) {
            // l.position is the lamp's centre, so the post hangs half a lamp plus half its own
            // length below it. With a 3 m pole that is 1.675 down, which puts the post's top at
            // 0.175, just touching the underside of the lamp.
            auto& post = Shape(e_, PrimitiveType::Cube, name + "Post", root_,
                               l.position - Vector3(0, 0.5f * l.pole + kLampSize * 0.5f, 0),
                               Quaternion::identity(), Vector3(kPostWidth, l.pole, kPostWidth));
            post.AddComponent<BoxCollider>();
            Tint(post, kPost);
            post.SetTag("metal");
        }
        // The lamp is a sibling of its post and not a child. Hit points and the breaking script
        // sit on the lamp alone, so the post remains when the lamp is shot.
        auto& lamp = Shape(e_, PrimitiveType::Sphere, name, root_, l.position,
                           Quaternion::identity(), Vector3(kLampSize, kLampSize, kLampSize));
        lamp.AddComponent<SphereCollider>();
        Tint(lamp, l.color);
        lamp.SetTag("glass");
        auto& light = lamp.AddComponent<Light>();
        light.type = LightType::Point;
        light.color = l.color;
        light.intensity = l.intensity;
        light.range = l.range;
        auto& prop = lamp.AddComponent<breakablelight>();
        prop.hitpoints = l.hitpoints;
        prop.brokenobject = props_.brokenLamp;
    }

    // Loose crates are pushed about: hard hits knock loudly (the body's ImpactAudio), every
    // contact of its shell scrapes softly (footsounds on the shell, which owns the collider).
    void BuildLooseCrate(const MapLooseCrate& c, std::size_t index) {
        // The body has the mesh and the Rigidbody but no collider; that is on the shell below. The
        // split gives each of the two sound scripts an object and an AudioSource of its own.
        auto& go = Shape(e_, PrimitiveType::Cube, "Crate" + std::to_string(index), root_,
                         c.position + Vector3(0, 0.5f * kLooseCrateSize, 0), Yaw(c.yaw),
                         Vector3::one() * kLooseCrateSize);
        Tint(go, kLooseCrateWood);
        go.AddComponent<Rigidbody>().mass = kLooseCrateMass;
        const AudioClipBank& clips = AudioClipBank::Shared();
        PositionalSource(go);
        go.AddComponent<ImpactAudio>().impactSounds = {
            clips.Clip("impact_wood"), clips.Clip("impact_metal"), clips.Clip("impact_concrete")};
        // The parent's scale applies to the shell, so its default box has the size of the crate.
        auto& shell = e_.CreateGameObject("CrateShell", &go.transform());
        shell.AddComponent<BoxCollider>();
        PositionalSource(shell);
        shell.AddComponent<footsounds>().Sounds = clips.Variants("footstep");
        // Comes last, when the sources on both the body and the shell exist.
        FollowSoundSetting(go);
    }

    // Has neither a collider nor hit points, so unlike BuildLamp's lamps it cannot be shot out.
    // The intensity is not set here, because the flicker script works on the light.
    void BuildFlickeringLamp(const MapLamp& l, std::size_t index) {
        auto& lamp = e_.CreateGameObject("Lamp" + std::to_string(index), root_);
        lamp.transform().SetPosition(l.position);
        auto& light = lamp.AddComponent<Light>();
        light.type = LightType::Point;
        light.color = l.color;
        light.range = l.range;
        lamp.AddComponent<Lightflicker>();
        // The position is in world space, so giving the lamp's own position puts the bulb at the
        // centre of its parent.
        auto& bulb = Shape(e_, PrimitiveType::Sphere, "Bulb", &lamp.transform(), l.position,
                           Quaternion::identity(), Vector3::one() * kBulbSize);
        Tint(bulb, l.color);
    }

    void BuildDoor(const MapDoor& d) {
        auto& root = e_.CreateGameObject(d.name, root_);
        root.transform().SetPositionAndRotation(d.center, Yaw(d.yaw));
        root.SetLayer(kLayerIgnoreRaycast);  // shots pass through the volume to the panel
        // The volume where "Action" works, reaching out on both sides of the panel.
        auto& volume = root.AddComponent<BoxCollider>(
            Vector3{d.size.x + 1.0f, d.size.y, d.size.z + 2 * kDoorReach});
        volume.isTrigger = true;
        auto& panel = CreatePrimitive(e_, PrimitiveType::Cube, d.name + "Panel");
        // The panel is placed locally and keeps a zero offset, so it takes the root's position and
        // yaw. The size goes on the panel and not on the root, as scaling the root would stretch
        // the trigger volume too.
        panel.transform().SetParent(&root.transform(), false);
        panel.transform().SetLocalScale(d.size);
        panel.AddComponent<BoxCollider>();
        materials_.Apply(panel, d.material);
        // The root, the panel and the opening values are handed on together; nothing here moves
        // the door.
        out_.doors.push_back({root, panel, d.openOffset, d.speed});
    }

    void BuildLadder(const MapLadder& l) {
        const Vector3 axis = l.top - l.bottom;
        const Vector3 middle = (l.top + l.bottom) * 0.5f;
        // The horizontal part of the climb: zero for an upright ladder, longer the more it leans.
        // It makes the volume deep enough to cover both ends.
        const Vector3 run(axis.x, 0, axis.z);
        // The climber faces along `yaw` and the ladder's forward points back at the climber.
        auto& root = e_.CreateGameObject(l.name, root_);
        root.transform().SetPositionAndRotation(middle, Yaw(l.yaw + 180));
        root.SetLayer(kLayerIgnoreRaycast);  // shots pass through the volume
        // A climb of 3 m gives a height of 4 m, with 0.2 below the bottom and 0.8 above the top.
        const float height = axis.y + kLadderReachBelow + kLadderReachAbove;
        // The volume is centred 0.3 above the ladder's middle because it reaches further up than
        // down. For the 3 m climb it runs from 1.7 below the middle to 2.3 above, which is 0.2 and
        // 0.8 past the ends.
        auto& volume = root.AddComponent<BoxCollider>(
            Vector3{l.width + 0.4f, height, run.magnitude() + kLadderDepth},
            Vector3{0, 0.5f * (kLadderReachAbove - kLadderReachBelow), 0});
        volume.isTrigger = true;
        auto& bottom = e_.CreateGameObject("LadderBottom", &root.transform());
        // Set in world space after parenting, so the root's half turn does not shift it. The same
        // holds for the top.
        bottom.transform().SetPosition(l.bottom);
        auto& top = e_.CreateGameObject("LadderTop", &root.transform());
        top.transform().SetPosition(l.top);
        auto& climb = root.AddComponent<Ladder>();
        climb.ladderBottom = bottom;
        climb.ladderTop = top;
        out_.ladders.emplace_back(climb);

        // Rails and rungs are only looked at: the volume is what the player meets.
        const Quaternion facing = Yaw(l.yaw);
        const Vector3 side = facing * Vector3::right() * (0.5f * l.width);
        // Points each rail's z axis along the ladder, which is why the length is the z scale
        // below. The second vector is horizontal because an upright ladder is parallel to world up
        // and would leave the roll undefined.
        const Quaternion along = Quaternion::LookRotation(axis, facing * Vector3::back());
        // Runs twice, with -1 and 1, for the rails on the two sides.
        for (int s = -1; s <= 1; s += 2) {
            auto& rail = Shape(e_, PrimitiveType::Cube, "LadderRail", &root.transform(),
                               middle + side * static_cast<float>(s), along,
                               Vector3(kRailWidth, kRailWidth, axis.magnitude()));
            materials_.Apply(rail, l.material);
        }
        // Rounds down: 3 m / 0.35 is 8.57, so 8 rungs. A ladder shorter than one spacing gets
        // rails but no rungs.
        const int rungs = static_cast<int>(axis.magnitude() / kRungSpacing);
        for (int i = 1; i <= rungs; ++i) {
            // Dividing by rungs + 1 leaves a gap at both ends: 8 rungs stand at 1/9 to 8/9 of the
            // way, 0.333 m apart on a 3 m ladder.
            const float t = static_cast<float>(i) / static_cast<float>(rungs + 1);
            auto& rung =
                Shape(e_, PrimitiveType::Cube, "LadderRung", &root.transform(), l.bottom + axis * t,
                      facing, Vector3(l.width, kRailWidth, kRailWidth));
            materials_.Apply(rung, l.material);
        }
    }

    void BuildLight(const MapLight& l) {
        auto& go = e_.CreateGameObject(l.name, root_);
        go.transform().SetPositionAndRotation(l.position, Quaternion::Euler(l.rotation));
        auto& light = go.AddComponent<Light>();
        light.type = l.type;
        light.color = l.color;
        light.intensity = l.intensity;
        light.range = l.range;
        light.spotAngle = l.spotAngle;
        light.shadows = l.shadows;
    }

    // Creates bare objects that only mark places and stores a handle to each in the result. They
    // are not parented to the map's root.
    void BuildMarkers() {
        for (std::size_t i = 0; i < map_.startMarkers.size(); ++i) {
            const MapPose& pose = map_.startMarkers[i];
            auto& marker = e_.CreateGameObject("StartMarker" + std::to_string(i));
            marker.transform().SetPositionAndRotation(pose.position, Yaw(pose.yaw));
            // A start marker is only read for its pose, so it stays switched off and is reached
            // through the stored handle.
            marker.SetActive(false);
            out_.startMarkers.emplace_back(marker);
        }
        // Two limits apply: the levels the map has, and the fixed number that the result has room
        // for. Levels beyond kMapLevels are ignored.
        for (std::size_t level = 0; level < map_.spawnPoints.size() && level < kMapLevels;
             ++level) {
            const auto& points = map_.spawnPoints[level];
            for (std::size_t i = 0; i < points.size(); ++i) {
                // Levels count from 0 in the lists but from 1 in names, while points count from 0
                // in both. The first point of the first level is "SpawnPoint1_0".
                auto& point = e_.CreateGameObject(
                    SpawnPointName(static_cast<int>(level) + 1, static_cast<int>(i)));
                point.transform().SetPositionAndRotation(points[i].position, Yaw(points[i].yaw));
                out_.spawnPoints.at(level).emplace_back(point.transform());
            }
        }
        for (std::size_t i = 0; i < map_.waypoints.size(); ++i) {
            auto& point = e_.CreateGameObject("Waypoint" + std::to_string(i));
            point.transform().SetPosition(map_.waypoints[i]);
            out_.waypoints.emplace_back(point.transform());
        }
        // Marks only where a pickup belongs and passes its map entry on with the place. No trigger
        // or model is made here.
        for (std::size_t i = 0; i < map_.pickups.size(); ++i) {
            auto& place = e_.CreateGameObject("Pickup" + std::to_string(i));
            place.transform().SetPosition(map_.pickups[i].position);
            out_.pickups.push_back({place.transform(), map_.pickups[i]});
        }
    }

    Engine& e_;
    // Held by reference, so the map must outlive the Builder. In BuildMap both are needed only for
    // that one call.
    const LevelMap& map_;
    MaterialSet materials_;
    PropTemplates props_;
    // Null until Build creates the root, so the other Build functions must not run before it.
    Transform* root_ = nullptr;
    BuiltMap out_;
};

}  // namespace

// The underscore keeps names apart that would otherwise be equal: level 1, point 11 gives "1_11"
// and level 11, point 1 gives "11_1".
std::string SpawnPointName(int level, int index) {
    return "SpawnPoint" + std::to_string(level) + "_" + std::to_string(index);
}

// The Builder is a temporary that ends with this statement; what lives on is the scene's objects
// and the returned handles.
BuiltMap BuildMap(Engine& e, const LevelMap& map) {
    return Builder(e, map).Build();
}

}  // namespace game
