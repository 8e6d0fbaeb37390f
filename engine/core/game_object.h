#pragma once
// GameObject: name, tag, layer, active flag, a Transform and an ordered list of components.

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class GameObject : public Object {
  public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    Engine& engine() const { return *engine_; }
    // True once Destroy has been asked for it (it stays usable until the end of that frame).
    bool isDestroying() const { return destroying_; }
    bool survivesSceneLoads() const { return dontDestroyOnLoad_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args);

    template <class T>
    Ref<T> GetComponent() const;
    template <class T>
    std::vector<Ref<T>> GetComponents() const;
    template <class T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    Ref<T> GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The first component of exactly type T (no subclass), or null: cheaper than GetComponent
    // for what layout and drawing ask of every node.
    template <class T>
    T* ComponentOfExactType() const {
        // Component 0 is always the object's Transform.
        for (std::size_t i = 1; i < components_.size(); ++i) {
            if (typeid(*components_[i]) == typeid(T)) return static_cast<T*>(components_[i].get());
        }
        return nullptr;
    }

    void SendMessage(MessageId name, MessageArg arg = {},
                     SendMessageOptions o = SendMessageOptions::DontRequireReceiver) {
        if (Deliver(name, arg) == 0 && o == SendMessageOptions::RequireReceiver)
            LogMissingReceiver(name);
    }
    void SendMessageUpwards(MessageId name, MessageArg arg = {},
                            SendMessageOptions o = SendMessageOptions::DontRequireReceiver);
    void BroadcastMessage(MessageId name, MessageArg arg = {},
                          SendMessageOptions o = SendMessageOptions::DontRequireReceiver);

    // Lookups in the current engine; active objects only.
    static Ref<GameObject> Find(std::string_view name);
    static Ref<GameObject> FindWithTag(std::string_view tag);
    static std::vector<Ref<GameObject>> FindGameObjectsWithTag(std::string_view tag);

  private:
    friend class Engine;
    friend class Transform;
    friend class DestructionQueue;
    // raw must refer to the object that component owns; it is used after ownership has moved into
    // the list.
    void Attach(std::unique_ptr<Component> component, Component& raw);
    // Delivers the message to this object's receivers; returns how many took it.
    int Deliver(MessageId name, const MessageArg& arg);
    void LogMissingReceiver(MessageId name) const;
    void RefreshActivation();

    // Not owned. It is set from a reference and used without a null check.
    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    // Stored result of activeSelf_ combined with the parent's state, so reading it needs no walk
    // up the tree. It starts true to match activeSelf_, as the constructor sets no parent.
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool dontDestroyOnLoad_ = false;
    // Points at the Transform that components_ owns. The constructor sets it, which is why
    // transform() can dereference it unchecked.
    Transform* transform_ = nullptr;
    // The order here is the order in which Deliver calls receivers. Each component is held by
    // pointer, so its address stays the same when the list grows during a delivery.
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine

#include "engine/core/game_object_impl.h"
