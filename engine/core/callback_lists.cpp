#include "engine/core/callback_lists.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/destruction_queue.h"
#include "engine/core/error_boundary.h"
#include "engine/core/game_object.h"

namespace engine {

void CallbackLists::Add(Behaviour& b) {
    waitingToStart_.push_back(&b);
    if (b.callbacks_ & kCallUpdate) update_.push_back(&b);
    if (b.callbacks_ & kCallLateUpdate) lateUpdate_.push_back(&b);
    if (b.callbacks_ & kCallFixedUpdate) fixedUpdate_.push_back(&b);
    if (b.callbacks_ & kCallOnGUI) gui_.push_back(&b);
}

void CallbackLists::RunStarts() {
    if (waitingToStart_.empty()) return;
    // Index loop: a Start may add behaviours, which start in this pass when they can.
    bool anyStarted = false;
    for (std::size_t i = 0; i < waitingToStart_.size(); ++i) {
        Behaviour* b = waitingToStart_[i];
        // Awake, enabled, on an active object and not being destroyed: only Start is missing.
        if (b->idle_ != Component::kUnstarted) continue;
        b->SetIdle(Component::kUnstarted, false);
        anyStarted = true;
        if (b->callbacks_ & kCallStart) Guard(b, "Start", [b] { b->Start(); });
    }
    if (anyStarted) std::erase_if(waitingToStart_, [](Behaviour* b) { return b->hasStarted(); });
}

template <void (Behaviour::*Hook)()>
void CallbackLists::Run(std::vector<Behaviour*>& list, const char* name) {
    // Index loop: a callback may add behaviours (they wait for Start).
    for (std::size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (b->idle_ != 0) continue;
        Guard(b, name, [b] { (b->*Hook)(); });
    }
}

void CallbackLists::RunFixedUpdates() {
    Run<&Behaviour::FixedUpdate>(fixedUpdate_, "FixedUpdate");
}
void CallbackLists::RunUpdates() {
    Run<&Behaviour::Update>(update_, "Update");
}
void CallbackLists::RunLateUpdates() {
    Run<&Behaviour::LateUpdate>(lateUpdate_, "LateUpdate");
}
void CallbackLists::RunGUI() {
    Run<&Behaviour::OnGUI>(gui_, "OnGUI");
}

void CallbackLists::Forget(const RemovedObjects& removed) {
    auto gone = [&](Behaviour* b) { return removed.Contains(b); };
    std::erase_if(waitingToStart_, gone);
    for (auto* list : {&update_, &lateUpdate_, &fixedUpdate_, &gui_}) std::erase_if(*list, gone);
}

}  // namespace engine
