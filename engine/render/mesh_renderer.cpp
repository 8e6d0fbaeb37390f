/*
 * Holds a renderer's mesh and material, registers it with the RenderWorld while enabled, and
 * creates ready-made primitive objects. A material is either shared, so that edits show on other
 * renderers too, or owned. ownsMaterial_ tells which, and the first material() call turns a shared
 * one into an owned copy.
 */
#include "engine/render/mesh_renderer.h"

#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/render/render_world.h"

namespace engine {

std::shared_ptr<Material> DefaultMaterial() {
    static const std::shared_ptr<Material> material = std::make_shared<Material>();
    return material;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    ownsMaterial_ = false;
}

// Copies the assigned material, or the default when none is set, unless this renderer already owns
// one. Afterwards sharedMaterial() returns the copy too.
Material& MeshRenderer::material() {
    if (!ownsMaterial_) {
        const Material& from = material_ ? *material_ : *DefaultMaterial();
        auto own = std::make_shared<Material>(from);
        own->name = from.name + " (Instance)";
        material_ = std::move(own);
        ownsMaterial_ = true;
    }
    return *material_;
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    // Null does not count as owned, so the next material() call copies the default instead of
    // dereferencing null.
    ownsMaterial_ = material_ != nullptr;
}

void MeshRenderer::WorldBounds(Vector3& min, Vector3& max) const {
    if (!mesh) {
        min = max = transform().position();
        return;
    }
    const Vector3 lo = mesh->boundsMin;
    const Vector3 hi = mesh->boundsMax;
    bool first = true;
    // All eight corners are transformed, since rotation can make any of them an extreme. The bits
    // of corner pick hi or lo per axis: 5 (binary 101) is hi.x, lo.y, hi.z.
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 local{(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                            (corner & 4) ? hi.z : lo.z};
        const Vector3 p = transform().TransformPoint(local);
        min = first ? p : Vector3::Min(min, p);
        max = first ? p : Vector3::Max(max, p);
        first = false;
    }
}

void MeshRenderer::OnEnable() {
    engine().System<RenderWorld>().Add(*this);
}

void MeshRenderer::OnDisable() {
    if (auto* world = engine().FindSystem<RenderWorld>()) world->Remove(*this);
}

GameObject& CreatePrimitive(Engine& engine, PrimitiveType type, std::string name) {
    GameObject& go = engine.CreateGameObject(name.empty() ? PrimitiveName(type) : std::move(name));
    MeshRenderer& r = go.AddComponent<MeshRenderer>();
    r.mesh = Mesh::Primitive(type);
    r.SetSharedMaterial(DefaultMaterial());
    return go;
}

GameObject& CreatePrimitive(PrimitiveType type, std::string name) {
    Engine* e = Engine::Current();
    if (e == nullptr) throw std::logic_error("CreatePrimitive needs an engine");
    return CreatePrimitive(*e, type, std::move(name));
}

}  // namespace engine
