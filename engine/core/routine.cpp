/*
 * Hands control between routines that await one another. Awaiting a child resumes it directly, and
 * its end resumes the parent; only a routine without a parent marks the shared state finished.
 */
#include "engine/core/routine.h"

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(o.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        // The parent becomes the one the scheduler resumes, as the child's frame may soon be
        // destroyed.
        if (p.state != nullptr) p.state->current = Handle::from_address(p.parent.address());
        return p.parent;
    }
    if (p.state != nullptr) {
        p.state->finished = true;
        p.state->error = p.error;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    promise_type& cp = child.promise();
    cp.state = parent.promise().state;
    cp.parent = parent;
    if (cp.state != nullptr) cp.state->current = child;
    return child;
}

void Routine::ChildAwaiter::await_resume() {
    // Rethrows inside the parent, which may catch it or let it climb further up the chain.
    if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

}  // namespace engine
