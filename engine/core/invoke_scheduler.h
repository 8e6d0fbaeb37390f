#pragma once
// Delayed calls (Invoke, InvokeRepeating): a receiver taking nothing from the behaviour's
// message table, called once its game time is due. The receiver is found when the call is
// scheduled; calls scheduled while the due ones fire wait for the next frame at the earliest.

#include <vector>

#include "engine/core/messages.h"

namespace engine {

class Behaviour;
struct RemovedObjects;

class InvokeScheduler {
  public:
    void Schedule(Behaviour& b, MessageId method, double due, float repeat);
    // Every call of b, or only those of `method` when given.
    void Cancel(const Behaviour& b, const MessageId* method);
    bool Has(const Behaviour& b, MessageId method) const;

    // Fires the calls due by `now` (game time).
    void RunDue(double now);

    void Forget(const RemovedObjects& removed);
    void Clear() { invokes_.clear(); }

  private:
    struct Entry {
        // Valid while not cancelled: removing a behaviour cancels its calls (no handle to copy
        // per call).
        Behaviour* target = nullptr;
        MessageId method;
        const MessageTable::Entry* receiver = nullptr;  // null: nothing to call, logged when due
        double due = 0;
        float repeat = -1;
        bool cancelled = false;
    };

    std::vector<Entry> invokes_;
    bool running_ = false;  // RunDue is walking invokes_: cancel, do not erase
};

}  // namespace engine
