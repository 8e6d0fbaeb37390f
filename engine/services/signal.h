#pragma once
// Signal: the event a platform service raises (an ad loaded, a reward earned). Handlers run on
// the main thread when the service delivers the event; one that throws is logged and the others
// still run.

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine {

template <class... Args>
class Signal {
  public:
    using Handler = std::function<void(Args...)>;

    // Returns an id for Disconnect; ids are never 0.
    int Connect(Handler handler) {
        int id = nextId_++;
        slots_.push_back(std::make_shared<Slot>(Slot{id, std::move(handler), true}));
        return id;
    }

    void Disconnect(int id) {
        std::erase_if(slots_, [id](const std::shared_ptr<Slot>& s) {
            if (s->id != id) return false;
            s->connected = false;
            return true;
        });
    }

    void DisconnectAll() {
        for (auto& s : slots_) s->connected = false;
        slots_.clear();
    }

    std::size_t handlerCount() const { return slots_.size(); }

    // Calls the handlers connected when the emission starts and still connected when reached.
    void Emit(Args... args) const {
        auto slots = slots_;  // a handler may connect or disconnect others
        for (const auto& s : slots) {
            if (!s->connected || !s->handler) continue;
            try {
                s->handler(args...);
            } catch (const std::exception& e) {
                Log::Error(std::string("Exception in a service event handler: ") + e.what());
            } catch (...) {
                Log::Error("Exception in a service event handler");
            }
        }
    }

  private:
    struct Slot {
        int id;
        Handler handler;
        bool connected;
    };
    std::vector<std::shared_ptr<Slot>> slots_;
    int nextId_ = 1;
};

}  // namespace engine
