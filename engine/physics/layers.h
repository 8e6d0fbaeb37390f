#pragma once
// Object layers (0-31) and the masks that queries and the collision matrix use. The engine names
// its built-in layers; the game names its own, from 8 up, once at start-up.

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

inline constexpr int kLayerDefault = 0;
inline constexpr int kLayerTransparentFX = 1;
inline constexpr int kLayerIgnoreRaycast = 2;
inline constexpr int kLayerWater = 4;
inline constexpr int kLayerUI = 5;
inline constexpr int kLayerCount = 32;

inline constexpr int kAllLayers = ~0;
// Every layer but "Ignore Raycast": sensor triggers live there so that shots pass through them.
inline constexpr int kDefaultRaycastLayers = ~(1 << kLayerIgnoreRaycast);

// Collision groups sort colliders for the broadphase by what they are. Two colliders are paired
// (and can touch or report anything) only when each one's group is in the other's mask, so a
// crowd of things that never care about each other costs nothing. The engine puts every
// collider in its group; `Collider::contactGroups` narrows what one collider meets.
inline constexpr int kGroupStatic = 1 << 0;      // no rigid body: the scenery
inline constexpr int kGroupDynamic = 1 << 1;     // moved by the simulation
inline constexpr int kGroupKinematic = 1 << 2;   // moved by its transform (walkers, doors)
inline constexpr int kGroupController = 1 << 3;  // character controllers
inline constexpr int kGroupTrigger = 1 << 4;     // triggers, static or riding on a body
inline constexpr int kAllGroups = ~0;

// A set of layers as bits. Converts to and from the plain int the queries take.
struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}    // NOLINT: masks are ints in scene data
    constexpr operator int() const { return value; }  // NOLINT
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (value & (1 << layer)) != 0;
    }

    // The mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> layerNames);
    template <class... Names>
    static int GetMask(const Names&... layerNames) {
        return GetMask({std::string_view(layerNames)...});
    }
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view layerName);
    // "" for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // Names a layer for NameToLayer/GetMask. Built-in layers (below 8) keep their names.
    static bool SetLayerName(int layer, std::string_view layerName);
};

}  // namespace engine
