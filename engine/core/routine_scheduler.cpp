#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/error_boundary.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

RoutineScheduler::Record& RoutineScheduler::Acquire() {
    if (free_.empty()) return pool_.emplace_back();
    Record* r = free_.back();
    free_.pop_back();
    return *r;
}

void RoutineScheduler::Release(Record& r) {
    r.top = Routine{};  // ends the coroutine frames, if still there
    r.ownerRef.Reset();
    r.state = RoutineState{};
    r.owner = nullptr;
    free_.push_back(&r);
}

void RoutineScheduler::MarkStopped(Record& r) {
    if (r.stopped) return;
    r.stopped = true;
    --r.owner->routineCount_;
}

std::uint64_t RoutineScheduler::Start(Behaviour& b, Routine routine) {
    if (!b.gameObject().activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the the game object '" + b.name() +
                   "' is inactive!");
        return 0;
    }
    if (!routine.handle()) return 0;
    Record& r = Acquire();
    r.stopped = false;
    r.running = false;
    r.id = nextId_++;
    r.owner = &b;
    r.ownerRef = Ref<Behaviour>(&b);
    r.top = std::move(routine);
    r.state.current = r.top.handle();
    r.top.handle().promise().state = &r.state;
    ++b.routineCount_;
    live_.push_back(&r);
    if (OwnerGoing(b)) checkOwners_ = true;  // started on a behaviour being destroyed
    Resume(r, time_.frameCount, true);
    return r.id;
}

void RoutineScheduler::Stop(const Behaviour& b, std::uint64_t id) {
    if (b.routineCount_ == 0) return;
    for (Record* r : live_) {
        if (!r->stopped && r->id == id && r->owner == &b) MarkStopped(*r);
    }
}

void RoutineScheduler::StopAll(const Behaviour& b) {
    if (b.routineCount_ == 0) return;
    for (Record* r : live_) {
        if (!r->stopped && r->owner == &b) MarkStopped(*r);
    }
}

std::size_t RoutineScheduler::runningCount() const {
    return static_cast<std::size_t>(std::count_if(live_.begin(), live_.end(), [](const Record* r) {
        return !r->stopped && !r->state.finished;
    }));
}

bool RoutineScheduler::WaitOver(Record& r) {
    RoutineState& s = r.state;
    if (s.wait == WaitKind::EndOfFrame || time_.frameCount <= s.sinceFrame) return false;
    switch (s.wait) {
        case WaitKind::NextFrame:
        case WaitKind::None:
            return true;
        case WaitKind::GameSeconds:
            return time_.time + 1e-9 >= s.until;
        case WaitKind::RealSeconds:
            return time_.unscaledTime + 1e-9 >= s.until;
        case WaitKind::Until: {
            if (s.test == nullptr) return true;
            bool over = false;
            Guard(r.owner, "routine wait", [&] { over = s.test(s.testContext); });
            if (over && s.testContext == &s.keptPredicate) s.keptPredicate = nullptr;
            return over;
        }
        case WaitKind::EndOfFrame:
            return false;
    }
    return false;
}

bool RoutineScheduler::OwnerGoing(const Behaviour& b) {
    return (b.idle_ & (Component::kDestroying | Component::kObjectInactive)) != 0;
}

bool RoutineScheduler::OwnerGone(Record& r) {
    if (!OwnerGoing(*r.owner)) return false;
    MarkStopped(r);
    return true;
}

inline void RoutineScheduler::Resume(Record& r, std::uint64_t frame, bool justStarted) {
    RoutineState& s = r.state;
    r.running = true;
    s.wait = WaitKind::None;
    // No error boundary needed: a routine's exception ends in its promise, reported below.
    s.current.resume();
    r.running = false;
    if (s.finished) [[unlikely]]
        return Finish(r);
    s.sinceFrame = frame;
    if (s.wait != WaitKind::NextFrame) [[unlikely]]
        NoteWait(r, justStarted);
}

void RoutineScheduler::Finish(Record& r) {
    if (r.state.error) ReportException(r.ownerRef.get(), "routine", r.state.error);
    MarkStopped(r);
}

void RoutineScheduler::NoteWait(Record& r, bool justStarted) {
    RoutineState& s = r.state;
    switch (s.wait) {
        case WaitKind::GameSeconds:
            s.until += time_.time;
            break;
        case WaitKind::RealSeconds:
            s.until += time_.unscaledTime;
            break;
        case WaitKind::EndOfFrame:
            // One started during the end-of-frame pass is resumed in it once.
            (inEndOfFramePass_ && justStarted ? endOfFramePass_ : endOfFrame_)
                .push_back(Waiting{r.id, &r});
            break;
        default:
            break;
    }
}

void RoutineScheduler::ResumeDue(bool endOfFrame) {
    if (endOfFrame) return ResumeEndOfFrame();
    // A resumed routine may stop others (dropped when the pass reaches them, or on the next)
    // or start routines: they are appended, and none is due before the next frame (their
    // first wait began in this one), so the pass stops at those it started with and moves the
    // appended ones down after the kept ones.
    const std::uint64_t frame = time_.frameCount;
    const std::size_t count = live_.size();
    std::size_t kept = 0;
    // Owners are looked at only when one may have gone before this pass, or goes during it
    // (then the next pass looks too: it may have started routines).
    const bool ownerWentBefore = std::exchange(checkOwners_, false);
    for (std::size_t i = 0; i < count; ++i) {
        Record& r = *live_[i];
        if (!r.stopped && !((ownerWentBefore || checkOwners_) && OwnerGone(r))) {
            const RoutineState& s = r.state;
            // The common wait first, without a call.
            bool over = s.wait == WaitKind::NextFrame ? frame > s.sinceFrame : WaitOver(r);
            if (over) Resume(r, frame);
        }
        if (r.stopped && !r.running) [[unlikely]] {
            Release(r);
            continue;
        }
        if (kept != i) live_[kept] = &r;
        ++kept;
    }
    if (kept == count) return;
    auto appended = live_.begin() + static_cast<std::ptrdiff_t>(count);
    auto end = std::copy(appended, live_.end(), live_.begin() + static_cast<std::ptrdiff_t>(kept));
    live_.erase(end, live_.end());
}

void RoutineScheduler::ResumeEndOfFrame() {
    if (endOfFrame_.empty()) return;
    // Waits begun in this pass end with the next frame, unless their routine started in it.
    endOfFramePass_.swap(endOfFrame_);
    std::sort(endOfFramePass_.begin(), endOfFramePass_.end(),
              [](const Waiting& a, const Waiting& b) { return a.id < b.id; });  // start order
    inEndOfFramePass_ = true;
    for (std::size_t i = 0; i < endOfFramePass_.size(); ++i) {
        Record& r = *endOfFramePass_[i].record;
        if (r.id != endOfFramePass_[i].id || r.stopped || r.state.wait != WaitKind::EndOfFrame)
            continue;
        if (!OwnerGone(r)) Resume(r, time_.frameCount);
    }
    inEndOfFramePass_ = false;
    endOfFramePass_.clear();
}

void RoutineScheduler::EndStopped() {
    for (Record* r : live_) {
        if (!r->stopped || r->running) continue;
        r->top = Routine{};
        r->state.keptPredicate = nullptr;
    }
}

void RoutineScheduler::Clear() {
    for (Record* r : live_) {
        r->stopped = true;
        r->top = Routine{};
    }
    live_.clear();
    endOfFrame_.clear();
    free_.clear();
    pool_.clear();
}

}  // namespace engine
