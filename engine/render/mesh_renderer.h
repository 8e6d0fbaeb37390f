#pragma once
// MeshRenderer draws a mesh with a Material; CreatePrimitive makes an object that has one.
// The engine only holds this data: the windowed program's renderer draws it.

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace engine {

class Engine;

struct Material {
    std::string name = "Default-Material";
    Color color = Color::white();
    // An image under assets/textures/ drawn over the mesh's own texture coordinates; empty: the
    // program picks a surface pattern from the material's and the object's names.
    std::string texture;

    Material() = default;
    Material(std::string n, Color c) : name(std::move(n)), color(c) {}
};

class MeshRenderer : public Behaviour {
  public:
    std::shared_ptr<const Mesh> mesh;
    bool castShadows = true;

    // The material as assigned; shared with every renderer it was given to.
    const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own material: the shared one is copied on first use (its name gains
    // " (Instance)"), so a colour change here touches no other renderer.
    Material& material();
    // Assigns a material as this renderer's own.
    void SetMaterial(std::shared_ptr<Material> material);

    // World-space box around the mesh.
    void WorldBounds(Vector3& min, Vector3& max) const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    std::shared_ptr<Material> material_;
    bool ownsMaterial_ = false;
};

// A shared default material (white).
std::shared_ptr<Material> DefaultMaterial();

// An object with a MeshRenderer showing the primitive, named after it unless a name is given.
GameObject& CreatePrimitive(PrimitiveType type, std::string name = "");
GameObject& CreatePrimitive(Engine& engine, PrimitiveType type, std::string name = "");

}  // namespace engine
