#include "engine/core/invoke_scheduler.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/error_boundary.h"
#include "engine/core/log.h"

namespace engine {

void InvokeScheduler::MarkCancelled(Entry& e) {
    if (e.cancelled()) return;
    --e.target->invokeCount_;
    e.target = nullptr;
}

void InvokeScheduler::Cancel(const Behaviour& b, const MessageId* method) {
    if (b.invokeCount_ == 0) return;
    for (auto& e : invokes_) {
        if (e.target == &b && (method == nullptr || e.method == *method)) MarkCancelled(e);
    }
}

bool InvokeScheduler::Has(const Behaviour& b, MessageId method) const {
    if (b.invokeCount_ == 0) return false;
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const Entry& e) { return e.target == &b && e.method == method; });
}

void InvokeScheduler::LogUncallable(const Behaviour& b, MessageId method) {
    Log::Error("Trying to Invoke method: " + b.TypeName() + "." + method.name() +
               " couldn't be called.");
}

void InvokeScheduler::RunDue(double now) {
    // One pass fires the due calls and closes the gaps of the finished ones. Calls scheduled
    // by the calls of this pass are due in a later frame at the earliest (an Invoke(name, 0)
    // that schedules itself again must not loop for ever): they are appended, and moved down
    // after the kept ones at the end.
    const std::size_t count = invokes_.size();
    std::size_t kept = 0;
    running_ = true;
    for (std::size_t i = 0; i < count; ++i) {
        if (invokes_[i].cancelled()) continue;
        if (invokes_[i].due <= now) {
            Entry& e = invokes_[i];
            Behaviour& b = *e.target;
            const MessageTable::Entry* receiver = e.receiver;
            const MessageId method = e.method;
            if (e.repeat > 0) {
                e.due += e.repeat;
            } else {
                MarkCancelled(e);
            }
            // The call may append to invokes_ (moving it) or cancel calls.
            if (receiver != nullptr) [[likely]] {
                Guard(&b, method, [&] { (b.*receiver->method.takesNothing)(); });
            } else {
                LogUncallable(b, method);
            }
            if (invokes_[i].cancelled()) continue;
        }
        if (kept != i) {
            invokes_[kept] = invokes_[i];
            invokes_[i].target = nullptr;  // the copy left behind is no call (and not counted)
        }
        ++kept;
    }
    if (kept != count) {
        auto appended = invokes_.begin() + static_cast<std::ptrdiff_t>(count);
        auto end = std::move(appended, invokes_.end(),
                             invokes_.begin() + static_cast<std::ptrdiff_t>(kept));
        invokes_.erase(end, invokes_.end());
    }
    running_ = false;
}

void InvokeScheduler::DropCancelled() {
    if (running_) return;
    std::erase_if(invokes_, [](const Entry& e) { return e.cancelled(); });
}

}  // namespace engine
