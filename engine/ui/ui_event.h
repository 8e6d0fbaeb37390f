#pragma once
// UiEvent: the list of handlers a widget calls back (a button's onClick, a slider's
// onValueChanged). Each handler runs as one unit behind the engine's error boundary, so a
// throwing handler is logged and the others still run.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

template <class... Args>
class UiEvent {
  public:
    using Listener = std::function<void(Args...)>;

    // The widget that owns the event and the name its handler errors are logged under.
    void BindOwner(const Object* owner, const char* callbackName) {
        owner_ = owner;
        callbackName_ = callbackName;
    }

    // Returns an id for RemoveListener.
    int AddListener(Listener listener) {
        auto next = std::make_shared<List>(listeners_ ? *listeners_ : List{});
        next->emplace_back(nextId_, std::move(listener));
        listeners_ = std::move(next);
        return nextId_++;
    }
    void RemoveListener(int id) {
        if (!listeners_) return;
        auto next = std::make_shared<List>(*listeners_);
        std::erase_if(*next, [id](const auto& entry) { return entry.first == id; });
        listeners_ = std::move(next);
    }
    void RemoveAllListeners() { listeners_.reset(); }
    int listenerCount() const { return listeners_ ? static_cast<int>(listeners_->size()) : 0; }

    // Calls every handler in the order added. Handlers may add or remove handlers; the
    // change applies from the next call (the list is copied on write, never on call).
    void Invoke(Args... args) const {
        std::shared_ptr<const List> snapshot = listeners_;
        if (!snapshot) return;
        Engine* engine = Engine::Current();
        for (const auto& entry : *snapshot) {
            // A named reference, not a structured binding: clang 14 cannot capture those.
            const Listener& listener = entry.second;
            if (engine != nullptr) {
                engine->Guard(owner_, callbackName_, [&] { listener(args...); });
            } else {
                listener(args...);
            }
        }
    }

  private:
    using List = std::vector<std::pair<int, Listener>>;
    std::shared_ptr<const List> listeners_;
    int nextId_ = 1;
    const Object* owner_ = nullptr;
    const char* callbackName_ = "event handler";
};

}  // namespace engine
