/*
 * Keeps one table of layer names, shared by the whole program and built on first use with the
 * built-in names filled in. Lookups go both ways, and only user layers can be renamed. A name
 * given to two layers is found at the lower one.
 */
#include "engine/physics/layers.h"

#include <array>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr int kFirstUserLayer = 8;

std::array<std::string, kLayerCount>& LayerNames() {
    static std::array<std::string, kLayerCount> names = [] {
        std::array<std::string, kLayerCount> n;
        n[kLayerDefault] = "Default";
        n[kLayerTransparentFX] = "TransparentFX";
        n[kLayerIgnoreRaycast] = "Ignore Raycast";
        n[kLayerWater] = "Water";
        n[kLayerUI] = "UI";
        return n;
    }();
    return names;
}

}  // namespace

int LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
    int mask = 0;
    for (std::string_view name : layerNames) {
        int layer = NameToLayer(name);
        // Unknown names are passed over without an error, so a list of nothing but unknown names
        // gives mask 0.
        if (layer >= 0) mask |= 1 << layer;
    }
    return mask;
}

int LayerMask::NameToLayer(std::string_view layerName) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (layerName.empty()) return -1;
    const auto& names = LayerNames();
    for (int i = 0; i < kLayerCount; ++i) {
        if (names[static_cast<std::size_t>(i)] == layerName) return i;
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayerCount) return {};
    return LayerNames()[static_cast<std::size_t>(layer)];
}

bool LayerMask::SetLayerName(int layer, std::string_view layerName) {
    if (layer < kFirstUserLayer || layer >= kLayerCount) {
        Log::Error("Layer " + std::to_string(layer) + " cannot be named: user layers are 8 to 31");
        return false;
    }
    LayerNames()[static_cast<std::size_t>(layer)] = std::string(layerName);
    return true;
}

}  // namespace engine
