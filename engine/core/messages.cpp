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
    static NameRegistry registry;
    return registry;
}

// Game code sends by literal ("Damage"), so the same pointer comes back again and again: a
// small cache by address saves the hash, and the text is compared in case the pointer is a
// buffer that now holds another name.
struct LiteralSlot {
    const char* text = nullptr;
    const std::string* name = nullptr;
    std::uint32_t id = 0;
};
constexpr std::size_t kLiteralSlots = 256;

// Stops at the first difference, so it never reads past the end of a shorter text.
bool SameText(const char* text, const std::string& name) {
    for (char c : name) {
        if (*text++ != c) return false;
    }
    return *text == '\0';
}

LiteralSlot& SlotFor(const char* text) {
    static LiteralSlot slots[kLiteralSlots];
    auto address = reinterpret_cast<std::uintptr_t>(text);
    return slots[(address ^ (address >> 9)) % kLiteralSlots];
}

std::uint32_t Intern(std::string_view name) {
    NameRegistry& r = Registry();
    auto it = r.ids.find(name);
    if (it != r.ids.end()) return it->second;
    auto id = static_cast<std::uint32_t>(r.names.size());
    r.names.emplace_back(name);
    r.ids.emplace(std::string(name), id);
    return id;
}

}  // namespace

MessageId::MessageId(std::string_view name) : value_(Intern(name)) {}

MessageId::MessageId(const char* name) {
    if (name == nullptr) return;  // the empty name
    LiteralSlot& slot = SlotFor(name);
    if (slot.text == name && SameText(name, *slot.name)) {
        value_ = slot.id;
        return;
    }
    value_ = Intern(name);
    slot = {name, &Registry().names[value_], value_};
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

const MessageTable::Entry* MessageTable::Find(MessageId id) const {
    for (const Entry& e : entries_) {
        if (e.id == id) return &e;
    }
    return nullptr;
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
