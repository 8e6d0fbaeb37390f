#pragma once
// Routines started by behaviours: each frame resumes those whose wait is over, and at the end
// of the frame those waiting for it. Deactivating or destroying the owner's object stops its
// routines, so a routine may use its behaviour freely.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Behaviour;
struct RemovedObjects;
struct TimeState;

class RoutineScheduler {
  public:
    explicit RoutineScheduler(const TimeState& time) : time_(time) {}

    // Runs the routine up to its first wait; 0 (and an error in the log) on an inactive object.
    std::uint64_t Start(Behaviour& b, Routine routine);
    void Stop(const Behaviour& b, std::uint64_t id);
    void StopAll(const Behaviour& b);
    std::size_t runningCount() const;

    // Resumes the routines whose wait is over (endOfFrame: those waiting for the frame's end).
    void ResumeDue(bool endOfFrame);

    void Forget(const RemovedObjects& removed);
    // Engine shutdown: every routine ends without another resume.
    void Clear();

  private:
    struct Record {
        // What each frame's pass reads comes first.
        bool stopped = false;
        bool running = false;
        // Valid while not stopped: removing a behaviour stops its routines first.
        Behaviour* ownerWhileRunning = nullptr;
        RoutineState state;
        std::uint64_t id = 0;
        Ref<Behaviour> owner;
        Routine top;
    };
    bool WaitOver(const Record& r, bool endOfFrame) const;
    void Resume(Record& r);

    const TimeState& time_;
    std::vector<std::unique_ptr<Record>> routines_;
    std::uint64_t nextId_ = 1;
    bool stopped_ = false;  // some record may be erased
};

}  // namespace engine
