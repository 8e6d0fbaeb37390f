#pragma once
// Routines started by behaviours: each frame resumes those whose wait is over, and at the end
// of the frame those waiting for it. Deactivating or destroying the owner's object stops its
// routines, so a routine may use its behaviour freely.
//
// Records come from a pool and are used again, so starting a routine allocates nothing but
// the coroutine's own frame; the frame's pass walks the live records in start order and drops
// the stopped ones as it goes.

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Behaviour;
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
    // A behaviour is being destroyed, or an object deactivated (in a build its routines are
    // not stopped at once): until then the frame's pass reads no owner, from then on it stops
    // the routines of those going.
    void CheckOwners() { checkOwners_ = true; }

    // Ends the stopped routines' frames now (before their behaviours are freed); the records
    // go on the next pass.
    void EndStopped();
    // Engine shutdown: every routine ends without another resume.
    void Clear();

  private:
    // What a frame's pass reads of a waiting routine fills the first cache line.
    struct alignas(64) Record {
        Behaviour* owner = nullptr;  // valid while not stopped: removal stops the routines first
        bool stopped = false;
        bool running = false;
        RoutineState state;
        std::uint64_t id = 0;
        Ref<Behaviour> ownerRef;  // names the owner in a report after a resume
        Routine top;
    };
    struct Waiting {
        std::uint64_t id;  // the record may have been used again by another routine since
        Record* record;
    };
    Record& Acquire();
    void Release(Record& r);
    void MarkStopped(Record& r);
    bool WaitOver(Record& r);
    static bool OwnerGoing(const Behaviour& b);
    bool OwnerGone(Record& r);
    // `frame` is this frame's number.
    void Resume(Record& r, std::uint64_t frame, bool justStarted = false);
    // After a resume: the routine's end, or a wait other than the next frame.
    void Finish(Record& r);
    void NoteWait(Record& r, bool justStarted);
    void ResumeEndOfFrame();

    const TimeState& time_;
    std::deque<Record> pool_;    // stable addresses: routines point at their state
    std::vector<Record*> free_;  // pool records not in use
    std::vector<Record*> live_;  // start order
    // Those waiting for the end of this frame (this frame's pass walks endOfFramePass_).
    std::vector<Waiting> endOfFrame_, endOfFramePass_;
    bool inEndOfFramePass_ = false;
    bool checkOwners_ = false;  // see CheckOwners
    std::uint64_t nextId_ = 1;
};

}  // namespace engine
