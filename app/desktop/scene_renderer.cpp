#include "app/desktop/scene_renderer.h"

#include <algorithm>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_environment.h"
#include "engine/render/render_world.h"

namespace app {

using engine::Color;
using engine::Vector3;

namespace {

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormal;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormal * aNormal;
    gl_Position = uViewProjection * world;
}
)";

// Lighting in engine world space. Position w: 0 directional (xyz towards the light),
// 1 point, 2 spot. Colour a: range.
const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uCamera;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFogRange;  // start, end; no fog when end <= start
uniform int uLightCount;
uniform vec4 uLightPosition[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightSpot[8];
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toCamera = normalize(uCamera - vWorld);
    if (dot(n, toCamera) < 0.0) n = -n;
    vec3 light = uAmbient;
    for (int i = 0; i < uLightCount; ++i) {
        vec4 p = uLightPosition[i];
        vec3 l;
        float attenuation = 1.0;
        if (p.w == 0.0) {
            l = normalize(p.xyz);
        } else {
            vec3 d = p.xyz - vWorld;
            float distance = length(d);
            l = d / max(distance, 1e-4);
            float reach = clamp(1.0 - distance / max(uLightColor[i].a, 1e-3), 0.0, 1.0);
            attenuation = reach * reach;
            if (p.w == 2.0) {
                float cosAngle = dot(-l, normalize(uLightSpot[i].xyz));
                attenuation *= smoothstep(uLightSpot[i].w, mix(uLightSpot[i].w, 1.0, 0.2), cosAngle);
            }
        }
        light += uLightColor[i].rgb * attenuation * max(dot(n, l), 0.0);
    }
    vec3 c = pow(uColor.rgb * light, vec3(1.0 / 1.15));
    if (uFogRange.y > uFogRange.x) {
        float fog = clamp((length(uCamera - vWorld) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
        c = mix(c, uFogColor, fog);
    }
    fragColor = vec4(c, uColor.a);
}
)";

const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* kParticleFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vUv * 2.0 - 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.55, 1.0, r)));
}
)";

constexpr engine::PrimitiveType kPrimitives[] = {
    engine::PrimitiveType::Sphere, engine::PrimitiveType::Capsule, engine::PrimitiveType::Cylinder,
    engine::PrimitiveType::Cube,   engine::PrimitiveType::Plane,   engine::PrimitiveType::Quad,
};

bool Drawn(const engine::Camera& camera, const engine::GameObject& go) {
    int layer = go.layer();
    return layer < 0 || layer > 31 || (camera.cullingMask & (1 << layer)) != 0;
}

}  // namespace

bool SceneRenderer::Init(std::string& error) {
    if (!lit_.Build(kLitVertex, kLitFragment, error)) return false;
    if (!particles_.Build(kParticleVertex, kParticleFragment, error)) return false;
    litUniforms_ = {lit_.Uniform("uModel"),          lit_.Uniform("uNormal"),
                    lit_.Uniform("uViewProjection"), lit_.Uniform("uColor"),
                    lit_.Uniform("uCamera"),         lit_.Uniform("uAmbient"),
                    lit_.Uniform("uLightCount"),     lit_.Uniform("uLightPosition"),
                    lit_.Uniform("uLightColor"),     lit_.Uniform("uLightSpot"),
                    lit_.Uniform("uFogColor"),       lit_.Uniform("uFogRange")};
    particleViewProjection_ = particles_.Uniform("uViewProjection");
    // Every primitive shape goes to the GPU once, up front.
    for (engine::PrimitiveType type : kPrimitives) MeshFor(engine::Mesh::Primitive(type));

    particleBuffer_.Create();
    const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(5 * sizeof(float)));
    glBindVertexArray(0);
    particleVertices_.reserve(6 * 1024);
    return true;
}

const GpuMesh* SceneRenderer::MeshFor(const std::shared_ptr<const engine::Mesh>& mesh) {
    if (!mesh) return nullptr;
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end() && it->second.source.lock() == mesh) return &it->second.gpu;
    // New, or a different mesh at the address of one that has gone.
    CachedMesh& entry = meshes_[mesh.get()];
    entry.source = mesh;
    entry.gpu.Upload(*mesh);
    return &entry.gpu;
}

void SceneRenderer::Clear(const engine::Camera& camera) {
    using engine::CameraClearFlags;
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox: {
            // A sky gradient: the horizon colour below, deeper blue overhead, unless the scene
            // has its own.
            Color top(0.30f, 0.48f, 0.78f), bottom(0.72f, 0.80f, 0.88f);
            if (auto env = engine::RenderEnvironment::Current()) {
                top = env->skyTop;
                bottom = env->skyHorizon;
            }
            glClearColor(bottom.r, bottom.g, bottom.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            particleVertices_.clear();
            auto vertex = [&](float x, float y, Color c) {
                particleVertices_.push_back({x, y, 0.999f, 0.5f, 0.5f, c.r, c.g, c.b, 1});
            };
            vertex(-1, -1, bottom), vertex(1, -1, bottom), vertex(1, 1, top);
            vertex(-1, -1, bottom), vertex(1, 1, top), vertex(-1, 1, top);
            particles_.Use();
            glUniformMatrix4fv(particleViewProjection_, 1, GL_FALSE, Mat4::Identity().data());
            particleBuffer_.Fill(particleVertices_.data(),
                                 particleVertices_.size() * sizeof(ParticleVertex));
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            glDrawArrays(GL_TRIANGLES, 0, 6);
            glDepthMask(GL_TRUE);
            break;
        }
        case CameraClearFlags::SolidColor: {
            Color c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
}

void SceneRenderer::SetLights(engine::Engine& engine, Vector3 cameraPosition) {
    // With more lights than the shader takes, the sun and the lamps nearest the camera win.
    const engine::Light* chosen[kMaxLights] = {};
    float closeness[kMaxLights] = {};
    int chosenCount = 0;
    auto* world = engine.FindSystem<engine::RenderWorld>();
    if (world != nullptr) {
        for (const auto& ref : world->lights()) {
            if (!ref) continue;
            const engine::Light& light = *ref;
            const float score =
                light.type == engine::LightType::Directional
                    ? -engine::Mathf::Infinity
                    : Vector3::Distance(light.transform().position(), cameraPosition) - light.range;
            int at = chosenCount < kMaxLights ? chosenCount++ : kMaxLights;
            if (at == kMaxLights) {
                if (score >= closeness[kMaxLights - 1]) continue;
                at = kMaxLights - 1;
            }
            // Insertion keeps the list ordered, nearest first; ties keep creation order.
            while (at > 0 && closeness[at - 1] > score) {
                chosen[at] = chosen[at - 1];
                closeness[at] = closeness[at - 1];
                --at;
            }
            chosen[at] = &light;
            closeness[at] = score;
        }
    }
    lightCount_ = 0;
    for (int n = 0; n < chosenCount; ++n) {
        const engine::Light& light = *chosen[n];
        const int i = lightCount_++;
        const engine::Transform& t = light.transform();
        Vector3 p = light.type == engine::LightType::Directional ? -t.forward() : t.position();
        float kind = light.type == engine::LightType::Directional ? 0.0f
                     : light.type == engine::LightType::Point     ? 1.0f
                                                                  : 2.0f;
        Vector3 f = t.forward();
        float halfCone = std::cos(light.spotAngle * 0.5f * engine::Mathf::Deg2Rad);
        const float position[4] = {p.x, p.y, p.z, kind};
        const float colour[4] = {light.color.r * light.intensity, light.color.g * light.intensity,
                                 light.color.b * light.intensity, light.range};
        const float spot[4] = {f.x, f.y, f.z, halfCone};
        for (int k = 0; k < 4; ++k) {
            lightPosition_[i * 4 + k] = position[k];
            lightColor_[i * 4 + k] = colour[k];
            lightSpot_[i * 4 + k] = spot[k];
        }
    }
    // A scene without lights still shows its shapes: a soft light from above and behind.
    const bool unlit = lightCount_ == 0;
    if (unlit) {
        const float position[4] = {0.35f, 0.85f, -0.4f, 0};
        const float colour[4] = {0.75f, 0.75f, 0.72f, 0};
        for (int k = 0; k < 4; ++k) lightPosition_[k] = position[k], lightColor_[k] = colour[k];
        lightCount_ = 1;
    }
    glUniform1i(litUniforms_.lightCount, lightCount_);
    glUniform4fv(litUniforms_.lightPosition, lightCount_, lightPosition_);
    glUniform4fv(litUniforms_.lightColor, lightCount_, lightColor_);
    glUniform4fv(litUniforms_.lightSpot, lightCount_, lightSpot_);
    Color ambient(0.38f, 0.40f, 0.44f);
    Color fogColor;
    float fogStart = 0, fogEnd = 0;  // no fog
    if (auto env = engine::RenderEnvironment::Current()) {
        ambient = env->ambient;
        if (env->fog) fogColor = env->fogColor, fogStart = env->fogStart, fogEnd = env->fogEnd;
    }
    glUniform3f(litUniforms_.ambient, ambient.r, ambient.g, ambient.b);
    glUniform3f(litUniforms_.fogColor, fogColor.r, fogColor.g, fogColor.b);
    glUniform2f(litUniforms_.fogRange, fogStart, fogEnd);
}

void SceneRenderer::DrawRenderers(engine::Engine& engine, const engine::Camera& camera,
                                  bool transparent) {
    auto* world = engine.FindSystem<engine::RenderWorld>();
    if (world == nullptr) return;
    for (const auto& ref : world->renderers()) {
        if (!ref) continue;
        engine::MeshRenderer& renderer = *ref;
        if (!Drawn(camera, renderer.gameObject())) continue;
        const auto& material = renderer.sharedMaterial();
        Color c = material ? material->color : Color::white();
        if ((c.a < 0.999f) != transparent || c.a <= 0.001f) continue;
        const GpuMesh* mesh = MeshFor(renderer.mesh);
        if (mesh == nullptr || mesh->empty()) continue;
        const engine::Transform& t = renderer.transform();
        const Vector3 scale = t.lossyScale();
        const Mat4 model = ModelMatrix(t.position(), t.rotation(), scale);
        const auto normal = NormalMatrix(t.rotation(), scale);
        glUniformMatrix4fv(litUniforms_.model, 1, GL_FALSE, model.data());
        glUniformMatrix3fv(litUniforms_.normal, 1, GL_FALSE, normal.data());
        glUniform4f(litUniforms_.color, c.r, c.g, c.b, c.a);
        mesh->Draw();
    }
}

void SceneRenderer::PushQuad(Vector3 c, Vector3 right, Vector3 up, Color colour) {
    auto vertex = [&](Vector3 p, float u, float v) {
        particleVertices_.push_back({p.x, p.y, p.z, u, v, colour.r, colour.g, colour.b, colour.a});
    };
    const Vector3 a = c - right - up, b = c + right - up, d = c + right + up, e = c - right + up;
    vertex(a, 0, 0), vertex(b, 1, 0), vertex(d, 1, 1);
    vertex(a, 0, 0), vertex(d, 1, 1), vertex(e, 0, 1);
}

void SceneRenderer::DrawParticles(engine::Engine& engine, const engine::Camera& camera,
                                  const Mat4& viewProjection) {
    auto* systems = engine.FindSystem<engine::ParticleSystems>();
    if (systems == nullptr) return;
    particleVertices_.clear();
    const Vector3 right = camera.transform().right(), up = camera.transform().up();
    for (const auto& ref : systems->systems()) {
        if (!ref || !Drawn(camera, ref->gameObject())) continue;
        const engine::ParticleSystem& system = *ref;
        for (const engine::Particle& p : system.particles()) {
            Color c = p.color;
            // Particles fade out over the last third of their life.
            float life = p.startLifetime > 0 ? p.remainingLifetime / p.startLifetime : 1.0f;
            c.a *= engine::Mathf::Clamp01(life * 3.0f);
            float half = p.size * 0.5f;
            PushQuad(system.WorldPosition(p), right * half, up * half, c);
        }
    }
    if (particleVertices_.empty()) return;
    particles_.Use();
    glUniformMatrix4fv(particleViewProjection_, 1, GL_FALSE, viewProjection.data());
    particleBuffer_.Fill(particleVertices_.data(),
                         particleVertices_.size() * sizeof(ParticleVertex));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVertices_.size()));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::DrawCamera(engine::Engine& engine, engine::Camera& camera, float aspect,
                               float fieldOfViewScale) {
    camera.aspect = aspect;
    Clear(camera);
    const engine::Transform& t = camera.transform();
    const float nearPlane = std::max(camera.nearClipPlane, 1e-3f);
    const float farPlane = std::max(camera.farClipPlane, nearPlane + 1e-2f);
    const Mat4 viewProjection =
        PerspectiveMatrix(std::clamp(camera.fieldOfView * fieldOfViewScale, 1.0f, 170.0f), aspect,
                          nearPlane, farPlane) *
        ViewMatrix(t.position(), t.rotation());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    lit_.Use();
    glUniformMatrix4fv(litUniforms_.viewProjection, 1, GL_FALSE, viewProjection.data());
    const Vector3 eye = t.position();
    glUniform3f(litUniforms_.camera, eye.x, eye.y, eye.z);
    SetLights(engine, eye);
    DrawRenderers(engine, camera, false);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawRenderers(engine, camera, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    DrawParticles(engine, camera, viewProjection);
    glBindVertexArray(0);
}

}  // namespace app
