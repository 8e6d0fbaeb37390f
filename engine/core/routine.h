#pragma once
// Routines: C++20 coroutines stepped by the engine. A behaviour member returning Routine may
//   co_await NextFrame();          // resume next frame
//   co_await Seconds(1.5f);        // game time (stops while the time scale is 0)
//   co_await RealSeconds(3.0f);    // real time (ignores the time scale)
//   co_await Until([&]{ return op->isDone; });
//   co_await EndOfFrame();         // after rendering, before destructions and scene loads
//   co_await OtherRoutine();       // runs it to its end
// StartCoroutine runs the routine up to its first wait at once.
// GCC 12 destroys a lambda written inside a co_await expression one time too many, so a
// predicate that captures by value something with a destructor (a shared_ptr, a string) frees
// it early. Capture by reference or pointer, or name the lambda first:
//   auto done = [op] { return op->isDone; };
//   co_await Until(done);

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, Until, EndOfFrame };

struct RoutineState;

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> parent;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume();
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{handle_}; }
    ChildAwaiter operator co_await() & noexcept { return ChildAwaiter{handle_}; }

    Handle handle() const { return handle_; }
    Handle Release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_;
};

// What the innermost routine of a chain is waiting for; owned by the engine's scheduler.
// What each frame's pass reads comes first.
struct RoutineState {
    Routine::Handle current;
    // An Until wait's test: `test(testContext)`, set by that wait alone. The context is the
    // predicate inside the awaiter, which lives in the suspended routine's frame, or
    // keptPredicate below.
    bool (*test)(void*) = nullptr;
    void* testContext = nullptr;
    // A timed wait's seconds as the routine suspends; once it has, the scheduler makes it the
    // game or real time at which the wait ends (and notes the frame: waits end no earlier
    // than the next one).
    double until = 0;
    std::uint64_t sinceFrame = 0;
    WaitKind wait = WaitKind::None;
    bool finished = false;
    std::exception_ptr error;
    // A predicate with a destructor is moved here: GCC 12 may destroy a co_await temporary
    // twice, and a moved-from one has nothing left to free. Freed when its wait is over.
    std::function<bool()> keptPredicate;
};

// Notes the wait in the routine's state; null for a routine awaited outside the scheduler
// (it never resumes).
inline RoutineState* BeginWait(Routine::Handle h, WaitKind kind, double seconds) {
    RoutineState* s = h.promise().state;
    if (s == nullptr) return nullptr;
    s->current = h;
    s->wait = kind;
    s->until = seconds;
    return s;
}

struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { BeginWait(h, kind, seconds); }
    void await_resume() const noexcept {}
};

template <class Predicate>
struct UntilAwaiter {
    Predicate predicate;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        RoutineState* s = BeginWait(h, WaitKind::Until, 0);
        if (s == nullptr) return;
        s->test = nullptr;
        s->testContext = nullptr;
        if constexpr (std::is_trivially_destructible_v<Predicate>) {
            s->test = &Test<Predicate>;
            s->testContext = &predicate;
        } else {
            s->keptPredicate = std::move(predicate);
            if (!s->keptPredicate) return;  // an empty function: the wait is over
            s->test = &Test<std::function<bool()>>;
            s->testContext = &s->keptPredicate;
        }
    }
    void await_resume() const noexcept {}

    template <class P>
    static bool Test(void* p) {
        return static_cast<bool>((*static_cast<P*>(p))());
    }
};

inline WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame, 0};
}
inline WaitAwaiter Seconds(double s) {
    return {WaitKind::GameSeconds, s};
}
inline WaitAwaiter RealSeconds(double s) {
    return {WaitKind::RealSeconds, s};
}
template <class Predicate>
UntilAwaiter<std::decay_t<Predicate>> Until(Predicate&& predicate) {
    return {std::forward<Predicate>(predicate)};
}
inline WaitAwaiter EndOfFrame() {
    return {WaitKind::EndOfFrame, 0};
}

}  // namespace engine
