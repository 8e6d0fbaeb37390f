#include "engine/core/routine_scheduler.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/destruction_queue.h"
#include "engine/core/error_boundary.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

std::uint64_t RoutineScheduler::Start(Behaviour& b, Routine routine) {
    if (!b.gameObject().activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the the game object '" + b.name() +
                   "' is inactive!");
        return 0;
    }
    if (!routine.handle()) return 0;
    auto record = std::make_unique<Record>();
    record->id = nextId_++;
    record->owner = Ref<Behaviour>(&b);
    record->ownerWhileRunning = &b;
    record->top = std::move(routine);
    record->state.current = record->top.handle();
    record->top.handle().promise().state = &record->state;
    Record& r = *record;
    routines_.push_back(std::move(record));
    Resume(r);
    return r.id;
}

void RoutineScheduler::Stop(const Behaviour& b, std::uint64_t id) {
    for (auto& r : routines_) {
        if (!r->stopped && r->id == id && r->ownerWhileRunning == &b) r->stopped = stopped_ = true;
    }
}

void RoutineScheduler::StopAll(const Behaviour& b) {
    for (auto& r : routines_) {
        if (!r->stopped && r->ownerWhileRunning == &b) r->stopped = stopped_ = true;
    }
}

std::size_t RoutineScheduler::runningCount() const {
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& r) {
        return !r->stopped && !r->state.finished;
    }));
}

bool RoutineScheduler::WaitOver(const Record& r, bool endOfFrame) const {
    const RoutineState& s = r.state;
    if (endOfFrame) return s.wait == WaitKind::EndOfFrame;
    if (s.wait == WaitKind::EndOfFrame || time_.frameCount <= s.sinceFrame) return false;
    switch (s.wait) {
        case WaitKind::NextFrame:
        case WaitKind::None:
            return true;
        case WaitKind::GameSeconds:
            return time_.time + 1e-9 >= s.until;
        case WaitKind::RealSeconds:
            return time_.unscaledTime + 1e-9 >= s.until;
        case WaitKind::Until:
            return !s.predicate || s.predicate();
        case WaitKind::EndOfFrame:
            return false;
    }
    return false;
}

void RoutineScheduler::Resume(Record& r) {
    r.running = true;
    r.state.wait = WaitKind::None;
    Routine::Handle h = r.state.current;
    Guard(r.owner.get(), "routine", [&] { h.resume(); });
    r.running = false;
    if (r.state.finished) {
        if (r.state.error) ReportException(r.owner.get(), "routine", r.state.error);
        r.stopped = stopped_ = true;
    }
}

void RoutineScheduler::ResumeDue(bool endOfFrame) {
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        Record& r = *routines_[i];
        if (r.stopped || r.running) continue;
        if (endOfFrame && r.state.wait != WaitKind::EndOfFrame) continue;
        Behaviour* owner = r.ownerWhileRunning;
        if (owner == nullptr || owner->destroying_ || !owner->objectActive_) {
            r.stopped = stopped_ = true;
            continue;
        }
        bool over = false;
        Guard(owner, "routine wait", [&] { over = WaitOver(r, endOfFrame); });
        if (over) Resume(r);
    }
    if (!stopped_) return;
    std::erase_if(routines_, [](const auto& r) { return r->stopped && !r->running; });
    // A routine stopped while it runs (its own StopCoroutine) goes on a later pass.
    stopped_ =
        std::any_of(routines_.begin(), routines_.end(), [](const auto& r) { return r->stopped; });
}

void RoutineScheduler::Forget(const RemovedObjects& removed) {
    std::erase_if(routines_, [&](const auto& r) {
        return !r->running && (r->owner.get() == nullptr || removed.Contains(r->owner.get()));
    });
}

void RoutineScheduler::Clear() {
    for (auto& r : routines_) r->stopped = true;
    routines_.clear();
}

}  // namespace engine
