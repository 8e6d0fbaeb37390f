/*
 * Turns the map's pickup entries into objects in the scene, each a trigger box with a small model
 * and the component that makes it a pickup. PlacePickups chooses a branch by kind, and each branch
 * runs in the same order: Volume makes the root, a model helper hangs its pieces on it, then the
 * pickup component is added to it. The root carries the collider and the behaviour, so the pieces
 * are only there to be seen.
 */
#include "game/scenes/level_pickups.h"

#include <string>

#include "engine/physics/colliders.h"
#include "engine/physics/layers.h"
#include "engine/render/mesh_renderer.h"
#include "game/player/weapon_inventory.h"
#include "game/scenes/scene_kit.h"

namespace game {

using namespace engine;

namespace {

// The volume the player walks into, standing on the floor at `position`.
GameObject& Volume(Engine& e, const std::string& name, Vector3 position) {
    auto& root = e.CreateGameObject(name);
    root.transform().SetPosition(position);
    root.SetLayer(kLayerIgnoreRaycast);  // shots pass through it
    // The centre is raised by half the height, so the box spans 0 to 1.2 above the floor instead
    // of sinking halfway into it.
    auto& box = root.AddComponent<BoxCollider>(Vector3(1, 1.2f, 1), Vector3(0, 0.6f, 0));
    box.isTrigger = true;
    return root;
}

void AmmoBox(Engine& e, GameObject& root) {
    AddPiece(e, PrimitiveType::Cube, "AmmoBoxCrate", root, {0, 0.15f, 0}, {0.5f, 0.3f, 0.35f},
             Color(0.3f, 0.36f, 0.2f), {}, PieceShadow::None);
    // The band is 0.02 wider and deeper than the crate, so it stands 0.01 out on each side and its
    // faces do not flicker against the crate's.
    AddPiece(e, PrimitiveType::Cube, "AmmoBoxBand", root, {0, 0.2f, 0}, {0.52f, 0.06f, 0.37f},
             Color(0.85f, 0.7f, 0.2f), {}, PieceShadow::None);
}

void GrenadeCrate(Engine& e, GameObject& root) {
    AddPiece(e, PrimitiveType::Cube, "GrenadeCrateBase", root, {0, 0.08f, 0}, {0.4f, 0.16f, 0.4f},
             Color(0.35f, 0.25f, 0.15f), {}, PieceShadow::None);
    AddPiece(e, PrimitiveType::Sphere, "GrenadeCrateGrenade", root, {0, 0.25f, 0},
             {0.16f, 0.16f, 0.16f}, Color(0.2f, 0.3f, 0.15f), {}, PieceShadow::None);
}

void WeaponRack(Engine& e, GameObject& root) {
    AddPiece(e, PrimitiveType::Cube, "WeaponRackStand", root, {0, 0.3f, 0}, {0.1f, 0.6f, 0.1f},
             Color(0.25f, 0.25f, 0.27f), {}, PieceShadow::None);
    AddPiece(e, PrimitiveType::Cylinder, "WeaponRackGun", root, {0, 0.7f, 0}, {0.1f, 0.4f, 0.1f},
             Color(0.45f, 0.3f, 0.15f), {}, PieceShadow::None);
}

}  // namespace

void PlacePickups(Engine& e, const std::vector<MapPickup>& pickups) {
    int index = 0;
    for (const MapPickup& p : pickups) {
        // One counter runs across the kinds, so the number is the entry's place in the list and
        // not a count per kind.
        const std::string suffix = std::to_string(index++);
        switch (p.kind) {
            case PickupKind::Ammunition: {
                auto& root = Volume(e, "AmmoPickup" + suffix, p.position);
                AmmoBox(e, root);
                auto& pickup = root.AddComponent<TriggerClip>();
                pickup.weaponNumber = p.weaponNumber;
                pickup.ammo = p.ammo;
                break;
            }
            case PickupKind::Grenade: {
                auto& root = Volume(e, "GrenadePickup" + suffix, p.position);
                GrenadeCrate(e, root);
                root.AddComponent<grenadepickup>();
                break;
            }
            case PickupKind::Weapon: {
                auto& root = Volume(e, "WeaponPickup" + suffix, p.position);
                WeaponRack(e, root);
                root.AddComponent<TriggerWeapon>().weaponNumber = p.weaponNumber;
                break;
            }
        }
    }
}

}  // namespace game
