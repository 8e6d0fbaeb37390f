/*
 * Turns an exception caught at the boundary into one error line in the log. ReportException throws
 * the stored exception again so that its type picks the text; a thrown value that matches neither
 * typed handler is logged as "unknown exception".
 */
#include "engine/core/error_boundary.h"

#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace engine {

const char* CallbackName::c_str() const {
    return text_ != nullptr ? text_ : method_.name().c_str();
}

void ReportException(const Object* who, CallbackName callback, std::exception_ptr error) {
    std::string where = who != nullptr ? who->TypeName() : std::string("?");
    if (auto* c = dynamic_cast<const Component*>(who)) where += " on '" + c->name() + "'";
    std::string what = "unknown exception";
    try {
        std::rethrow_exception(error);
    } catch (const MissingReferenceError& e) {
        what = std::string("MissingReferenceException: ") + e.what();
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Error("Exception in " + where + " " + callback.c_str() + ": " + what);
}

}  // namespace engine
