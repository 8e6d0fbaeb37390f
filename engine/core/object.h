#pragma once
// Object identity and Ref<T>, the weak handle every link between objects goes through.

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

class Object;

// Thrown when a Ref to a destroyed or never-set object is dereferenced. The engine's error
// boundary catches it, logs it with the behaviour and callback, and goes on with the frame.
class MissingReferenceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ObjectLife {
    Object* object = nullptr;
    bool alive = true;
};

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }
    // True from the moment it is removed (end of the frame it was destroyed in).
    bool isRemoved() const { return !life_->alive; }
    const std::shared_ptr<ObjectLife>& life() const { return life_; }
    // Short class name for logs ("DamageManager").
    std::string TypeName() const;

  private:
    friend class Engine;
    std::shared_ptr<ObjectLife> life_;
    int instanceId_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {  // NOLINT: a raw object converts to a handle on purpose
        if (object != nullptr) {
            life_ = static_cast<const Object*>(object)->life();
            ptr_ = object;
        }
    }
    Ref(T& object) : Ref(&object) {}  // NOLINT
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) {  // NOLINT
        if (U* p = other.get()) {
            life_ = other.life();
            ptr_ = p;
        }
    }

    explicit operator bool() const { return life_ && life_->alive; }
    // Null when empty or destroyed.
    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }
    void Reset() {
        life_.reset();
        ptr_ = nullptr;
    }
    const std::shared_ptr<ObjectLife>& life() const { return life_; }

    template <class U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const void*>(get()) == static_cast<const void*>(o.get());
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

  private:
    T& Checked() const {
        if (!(life_ && life_->alive)) {
            throw MissingReferenceError(life_ ? "The object of type " + TypeLabel() +
                                                    " has been destroyed but is still accessed"
                                              : "A reference of type " + TypeLabel() +
                                                    " has not been assigned");
        }
        return *ptr_;
    }
    static std::string TypeLabel();

    std::shared_ptr<ObjectLife> life_;
    T* ptr_ = nullptr;
};

std::string DemangledShortName(const char* mangled);

template <class T>
std::string Ref<T>::TypeLabel() {
    return DemangledShortName(typeid(T).name());
}

}  // namespace engine
