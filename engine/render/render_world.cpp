/*
 * Keeps one list per kind of render component; the Add and Remove overloads forward to two shared
 * templates that keep a list free of duplicates and in order of instance id.
 */
#include "engine/render/render_world.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_environment.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// Adding an item twice has no effect. With ids 3 and 7 listed, 5 goes in before 7, so a component
// enabled again returns to its old place.
template <class T>
void Insert(std::vector<Ref<T>>& list, T& item) {
    for (const auto& r : list) {
        if (r.get() == &item) return;
    }
    // Instance ids grow with creation, so ordering by them keeps creation order.
    auto at = list.begin();
    while (at != list.end() && (!*at || (*at)->GetInstanceID() < item.GetInstanceID())) ++at;
    list.insert(at, Ref<T>(&item));
}

// An item that is not listed is no error; entries that have become empty are dropped along the
// way.
template <class T>
void Erase(std::vector<Ref<T>>& list, T& item) {
    std::erase_if(list, [&](const Ref<T>& r) { return !r || r.get() == &item; });
}

}  // namespace

void RenderWorld::Add(Camera& c) {
    Insert(cameras_, c);
}
void RenderWorld::Remove(Camera& c) {
    Erase(cameras_, c);
}
void RenderWorld::Add(MeshRenderer& r) {
    Insert(renderers_, r);
}
void RenderWorld::Remove(MeshRenderer& r) {
    Erase(renderers_, r);
}
void RenderWorld::Add(Light& l) {
    Insert(lights_, l);
}
void RenderWorld::Remove(Light& l) {
    Erase(lights_, l);
}

void RenderWorld::Add(RenderEnvironment& env) {
    Insert(environments_, env);
}
void RenderWorld::Remove(RenderEnvironment& env) {
    Erase(environments_, env);
}

void RenderWorld::Add(TextMesh& text) {
    Insert(textMeshes_, text);
}
void RenderWorld::Remove(TextMesh& text) {
    Erase(textMeshes_, text);
}

}  // namespace engine
