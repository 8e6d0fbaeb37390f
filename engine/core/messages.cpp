/*
 * Turns message names into small integer ids and builds the receiver tables that a send searches.
 * Intern gives a name its id from one registry shared by the whole process; InternAt also fills
 * the address cache, so the next MessageId made from the same literal can skip the registry. A
 * table starts from its base class's entries, and AdaptMessageArg fits a sent argument to a
 * receiver's parameter.
 */
#include "engine/core/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>

namespace engine {
namespace {

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(s);
    }
};

struct NameRegistry {
    std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> ids;
    // A deque keeps every name where it is as the registry grows: callers hold name()
    // references (the error boundary keeps the callback's name) while receivers intern more.
    std::deque<std::string> names{""};
};

NameRegistry& Registry() {
    // Built on first use, so ids made while other files' statics initialise still find it.
    static NameRegistry registry;
    return registry;
}

std::uint32_t Intern(std::string_view name) {
    NameRegistry& r = Registry();
    auto it = r.ids.find(name);
    if (it != r.ids.end()) return it->second;
    // The id is the index the name is about to take, so the size is read before the push. The
    // empty name holds index 0, so the first id given out is 1.
    auto id = static_cast<std::uint32_t>(r.names.size());
    r.names.emplace_back(name);
    r.ids.emplace(std::string(name), id);
    return id;
}

}  // namespace

MessageId::MessageId(std::string_view name) : value_(Intern(name)) {}

std::uint32_t MessageId::InternAt(const char* address, std::string_view name) {
    std::uint32_t id = Intern(name);
    const std::string& interned = Registry().names[id];
    // The size counts the terminator to match a literal's array size: 7 for "Damage".
    detail::LiteralSlotFor(address) = {address, interned.c_str(), interned.size() + 1, id};
    return id;
}

const std::string& MessageId::name() const {
    return Registry().names.at(value_);
}

MessageTable::MessageTable(const MessageTable* base, std::initializer_list<Entry> entries) {
    if (base != nullptr) entries_ = base->entries_;
    for (const Entry& e : entries) {
        auto same = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& have) { return have.id == e.id; });
        if (same != entries_.end()) {
            *same = e;  // the subclass's receiver replaces the base's
        } else {
            entries_.push_back(e);
        }
    }
}

bool AdaptMessageArg(MessageArg::Kind wanted, const MessageArg& sent, MessageArg& out) {
    using Kind = MessageArg::Kind;
    // Copied first, so a matching kind needs no more work; on false, out holds the argument as
    // sent.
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
            // Only whole floats pass: 3.0 becomes 3, 2.5 is refused.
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
