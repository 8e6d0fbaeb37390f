#include "engine/core/invoke_scheduler.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/destruction_queue.h"
#include "engine/core/error_boundary.h"
#include "engine/core/log.h"

namespace engine {

void InvokeScheduler::Schedule(Behaviour& b, MessageId method, double due, float repeat) {
    // Tables are per class and live as long as the program, so the receiver is found once.
    const MessageTable* table = b.receivers();
    const MessageTable::Entry* receiver = table != nullptr ? table->Find(method) : nullptr;
    if (receiver != nullptr && receiver->parameter != MessageArg::Kind::None) receiver = nullptr;
    invokes_.push_back(Entry{&b, method, receiver, due, repeat, false});
}

void InvokeScheduler::Cancel(const Behaviour& b, const MessageId* method) {
    for (auto& e : invokes_) {
        if (e.target == &b && (method == nullptr || e.method == *method)) e.cancelled = true;
    }
}

bool InvokeScheduler::Has(const Behaviour& b, MessageId method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const Entry& e) {
        return !e.cancelled && e.target == &b && e.method == method;
    });
}

void InvokeScheduler::RunDue(double now) {
    bool anyDone = false;
    // Calls scheduled by the calls of this pass are due in a later frame at the earliest: an
    // Invoke(name, 0) that schedules itself again must not loop for ever.
    const std::size_t count = invokes_.size();
    running_ = true;
    for (std::size_t i = 0; i < count && i < invokes_.size(); ++i) {
        Entry& e = invokes_[i];
        if (e.cancelled) {
            anyDone = true;
            continue;
        }
        if (e.due > now) continue;
        Behaviour* b = e.target;
        MessageId method = e.method;
        const MessageTable::Entry* receiver = e.receiver;
        if (e.repeat > 0) {
            e.due += e.repeat;
        } else {
            e.cancelled = true;
            anyDone = true;
        }
        if (receiver == nullptr) {
            Log::Error("Trying to Invoke method: " + b->TypeName() + "." + method.name() +
                       " couldn't be called.");
            continue;
        }
        Guard(b, method, [&] { receiver->Call(*b, MessageArg{}); });
    }
    running_ = false;
    if (anyDone) std::erase_if(invokes_, [](const Entry& e) { return e.cancelled; });
}

void InvokeScheduler::Forget(const RemovedObjects& removed) {
    for (Entry& e : invokes_) {
        if (!e.cancelled && removed.Contains(e.target)) e.cancelled = true;
    }
    if (!running_) std::erase_if(invokes_, [](const Entry& e) { return e.cancelled; });
}

}  // namespace engine
