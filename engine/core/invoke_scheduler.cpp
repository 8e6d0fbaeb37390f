#include "engine/core/invoke_scheduler.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/error_boundary.h"
#include "engine/core/log.h"

namespace engine {

void InvokeScheduler::Schedule(Behaviour& b, MessageId method, double due, float repeat) {
    // Tables are per class and live as long as the program, so the receiver is found once.
    const MessageTable* table = b.receivers();
    const MessageTable::Entry* receiver = table != nullptr ? table->Find(method) : nullptr;
    if (receiver != nullptr && receiver->parameter != MessageArg::Kind::None) receiver = nullptr;
    invokes_.push_back(Entry{&b, receiver, due, repeat, method, false});
    ++b.invokeCount_;
}

void InvokeScheduler::MarkCancelled(Entry& e) {
    if (e.cancelled) return;
    e.cancelled = true;
    --e.target->invokeCount_;
}

void InvokeScheduler::Cancel(const Behaviour& b, const MessageId* method) {
    if (b.invokeCount_ == 0) return;
    for (auto& e : invokes_) {
        if (e.target == &b && (method == nullptr || e.method == *method)) MarkCancelled(e);
    }
}

bool InvokeScheduler::Has(const Behaviour& b, MessageId method) const {
    if (b.invokeCount_ == 0) return false;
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
        const MessageTable::Entry* receiver = e.receiver;
        const MessageId method = e.method;
        if (e.repeat > 0) {
            e.due += e.repeat;
        } else {
            MarkCancelled(e);
            anyDone = true;
        }
        // `e` may move from here on: the call may schedule more.
        if (receiver == nullptr) {
            Log::Error("Trying to Invoke method: " + b->TypeName() + "." + method.name() +
                       " couldn't be called.");
            continue;
        }
        Guard(b, method, [&] { receiver->Call(*b, MessageArg{}); });
    }
    running_ = false;
    if (anyDone) DropCancelled();
}

void InvokeScheduler::DropCancelled() {
    if (running_) return;
    std::erase_if(invokes_, [](const Entry& e) { return e.cancelled; });
}

}  // namespace engine
