#pragma once
// The 3-D pass: for one camera, the clear (sky, colour or depth), every enabled MeshRenderer
// with its material colour under the scene's lights, and the particles as camera-facing quads.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/desktop/gl_resources.h"
#include "app/desktop/view_math.h"
#include "engine/render/camera.h"

namespace engine {
class Engine;
}

namespace app {

class SceneRenderer {
  public:
    bool Init(std::string& error);
    // Draws what the camera sees into the current viewport, whose width / height is `aspect`.
    // `fieldOfViewScale` widens or narrows the camera's own field of view (the desktop setting).
    void DrawCamera(engine::Engine& engine, engine::Camera& camera, float aspect,
                    float fieldOfViewScale = 1);

    static constexpr int kMaxLights = 8;

  private:
    struct CachedMesh {
        std::weak_ptr<const engine::Mesh> source;
        GpuMesh gpu;
    };
    struct ParticleVertex {
        float x, y, z, u, v, r, g, b, a;
    };
    const GpuMesh* MeshFor(const std::shared_ptr<const engine::Mesh>& mesh);
    void Clear(const engine::Camera& camera);
    void SetLights(engine::Engine& engine, engine::Vector3 cameraPosition);
    void DrawRenderers(engine::Engine& engine, const engine::Camera& camera, bool transparent);
    void DrawParticles(engine::Engine& engine, const engine::Camera& camera,
                       const Mat4& viewProjection);
    void PushQuad(engine::Vector3 centre, engine::Vector3 right, engine::Vector3 up,
                  engine::Color c);

    ShaderProgram lit_;
    ShaderProgram particles_;
    std::unordered_map<const engine::Mesh*, CachedMesh> meshes_;
    StreamBuffer particleBuffer_;
    std::vector<ParticleVertex> particleVertices_;
    struct {
        GLint model, normal, viewProjection, color, camera, ambient, lightCount, lightPosition,
            lightColor, lightSpot, fogColor, fogRange;
    } litUniforms_{};
    GLint particleViewProjection_ = -1;
    float lightPosition_[kMaxLights * 4] = {};
    float lightColor_[kMaxLights * 4] = {};
    float lightSpot_[kMaxLights * 4] = {};
    int lightCount_ = 0;
};

}  // namespace app
