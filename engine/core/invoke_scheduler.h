#pragma once
// Delayed calls (Invoke, InvokeRepeating): a receiver taking nothing from the behaviour's
// message table, called once its game time is due. The receiver is found when the call is
// scheduled; calls scheduled while the due ones fire wait for the next frame at the earliest.
// Removing a behaviour cancels its calls (with its routines), so an entry's target is valid
// for as long as the entry is not cancelled.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/messages.h"

namespace engine {

class InvokeScheduler {
  public:
    void Schedule(Behaviour& b, MessageId method, double due, float repeat) {
        // Tables are per class and live as long as the program, so the receiver is found once.
        const MessageTable* table = b.receivers();
        const MessageTable::Entry* receiver = table != nullptr ? table->Find(method) : nullptr;
        if (receiver != nullptr && receiver->parameter != MessageArg::Kind::None)
            receiver = nullptr;
        invokes_.push_back(Entry{&b, receiver, due, repeat, method});
        ++b.invokeCount_;
    }
    // Every call of b, or only those of `method` when given.
    void Cancel(const Behaviour& b, const MessageId* method);
    bool Has(const Behaviour& b, MessageId method) const;

    // Fires the calls due by `now` (game time).
    void RunDue(double now);

    // Lets go of cancelled calls (not while RunDue walks them).
    void DropCancelled();
    void Clear() { invokes_.clear(); }

  private:
    // Two to a cache line.
    struct Entry {
        Behaviour* target = nullptr;  // null once cancelled
        // Takes nothing (see Schedule); null: nothing to call, logged when due.
        const MessageTable::Entry* receiver = nullptr;
        double due = 0;
        float repeat = -1;
        MessageId method;

        bool cancelled() const { return target == nullptr; }
    };
    static void MarkCancelled(Entry& e);
    [[gnu::cold]] static void LogUncallable(const Behaviour& b, MessageId method);

    std::vector<Entry> invokes_;
    bool running_ = false;  // RunDue is walking invokes_: cancel, do not erase
};

}  // namespace engine
