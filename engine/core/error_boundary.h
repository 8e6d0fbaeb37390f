#pragma once
// The error boundary around every call the engine makes into game code: an exception is caught,
// logged as an error naming the component, its object and the callback, and the frame goes on.

#include <exception>

#include "engine/core/messages.h"

namespace engine {

class Object;

// The callback's name for the log: a text, or a message name that is looked up only when the
// call throws (delayed calls and messages pay nothing for it otherwise).
class CallbackName {
  public:
    CallbackName(const char* text) : text_(text) {}      // NOLINT: names convert on purpose
    CallbackName(MessageId method) : method_(method) {}  // NOLINT
    const char* c_str() const;

  private:
    const char* text_ = nullptr;
    MessageId method_;
};

void ReportException(const Object* who, CallbackName callback, std::exception_ptr error);

// Runs fn as one unit.
template <class Fn>
void Guard(const Object* who, CallbackName callback, Fn&& fn) {
    try {
        fn();
    } catch (...) {
        ReportException(who, callback, std::current_exception());
    }
}

}  // namespace engine
