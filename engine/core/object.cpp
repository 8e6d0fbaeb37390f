/*
 * Gives each object a running id and a shared life record, and turns type names into short ones
 * for logs. Refs share the record, so they can still ask whether the object is alive after its
 * memory is gone.
 */
#include "engine/core/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <typeinfo>
#include <unordered_map>

namespace engine {
namespace {
int g_nextInstanceId = 1;
}

Object::Object() : life_(std::make_shared<ObjectLife>()), instanceId_(g_nextInstanceId++) {
    life_->object = this;
}

Object::~Object() {
    life_->alive = false;
    life_->object = nullptr;
}

std::string DemangledShortName(const char* mangled) {
    // Keyed by the pointer, not the text, so the mangled name must stay in place for the whole
    // run, as typeid names do.
    static std::unordered_map<const char*, std::string> cache;
    auto it = cache.find(mangled);
    if (it != cache.end()) return it->second;
    int status = 0;
    char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && out != nullptr) ? out : mangled;
    std::free(out);
    // Keep the last component of a qualified name, but not inside template arguments.
    int depth = 0;
    // "engine::Foo<a::B>" gives start 8 and so "Foo<a::B>".
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':')
            start = i + 2;
    }
    std::string shortName = name.substr(start);
    cache.emplace(mangled, shortName);
    return shortName;
}

std::string Object::TypeName() const {
    return DemangledShortName(typeid(*this).name());
}

}  // namespace engine
