#include "engine/core/messages.h"

#include <cmath>
#include <deque>
#include <string>

namespace engine {
namespace {

struct NameRegistry {
    std::unordered_map<std::string, std::uint32_t> ids;
    // A deque keeps every name where it is as the registry grows: callers hold name()
    // references (the error boundary keeps the callback's name) while receivers intern more.
    std::deque<std::string> names{""};
};

NameRegistry& Registry() {
    static NameRegistry registry;
    return registry;
}

}  // namespace

MessageId::MessageId(std::string_view name) {
    NameRegistry& r = Registry();
    auto it = r.ids.find(std::string(name));
    if (it != r.ids.end()) {
        value_ = it->second;
        return;
    }
    value_ = static_cast<std::uint32_t>(r.names.size());
    r.names.emplace_back(name);
    r.ids.emplace(std::string(name), value_);
}

const std::string& MessageId::name() const {
    return Registry().names.at(value_);
}

MessageTable::MessageTable(const MessageTable* base, std::initializer_list<Entry> entries) {
    if (base != nullptr) entries_ = base->entries_;
    for (const Entry& e : entries) entries_[e.id.value()] = e;
}

const MessageTable::Entry* MessageTable::Find(MessageId id) const {
    auto it = entries_.find(id.value());
    return it == entries_.end() ? nullptr : &it->second;
}

bool AdaptMessageArg(MessageArg::Kind wanted, const MessageArg& sent, MessageArg& out) {
    using Kind = MessageArg::Kind;
    out = sent;
    switch (wanted) {
        case Kind::None:
            return true;
        case Kind::Float:
            if (sent.kind == Kind::Float) return true;
            if (sent.kind == Kind::Int) {
                out = MessageArg(static_cast<float>(sent.i));
                return true;
            }
            return false;
        case Kind::Int:
            if (sent.kind == Kind::Int) return true;
            if (sent.kind == Kind::Float && std::nearbyint(sent.f) == sent.f) {
                out = MessageArg(static_cast<int>(sent.f));
                return true;
            }
            return false;
        case Kind::Vector:
            return sent.kind == Kind::Vector;
    }
    return false;
}

}  // namespace engine
