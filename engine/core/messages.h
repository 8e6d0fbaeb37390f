#pragma once
// Messages by name. A behaviour class declares its receivers once, in a table:
//
//   MESSAGE_TABLE(DamageManager, Behaviour,
//                 Receiver("Damage", &DamageManager::Damage),
//                 Receiver("Explode", &DamageManager::Explode))
//
// Receivers take nothing, a float, an int or a Vector3. Names are interned ids, so a send is
// a hash lookup. Delayed calls (Invoke) use the same table (receivers taking nothing).

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Behaviour;

namespace detail {
// Game code names messages by literal ("Damage"), so the same address comes back again and
// again: a small cache by address saves hashing the text. The text is still compared, since
// the address may now be a buffer or stack array holding another name.
struct LiteralSlot {
    const char* text = nullptr;  // the address last seen in this slot
    const char* name = nullptr;  // its interned name, with the terminator
    std::size_t size = 0;        // of the name, terminator included
    std::uint32_t id = 0;
};
inline LiteralSlot literalSlots[256];
inline LiteralSlot& LiteralSlotFor(const char* text) {
    auto address = reinterpret_cast<std::uintptr_t>(text);
    return literalSlots[(address ^ (address >> 9)) % std::size(literalSlots)];
}
// Stops at the first difference, so it never reads past the end of a shorter text.
inline bool SameText(const char* text, const char* name) {
    for (; *name != '\0'; ++text, ++name) {
        if (*text != *name) return false;
    }
    return *text == '\0';
}
}  // namespace detail

class MessageId {
  public:
    MessageId() = default;
    MessageId(std::string_view name);                                          // NOLINT: interns
    MessageId(const std::string& name) : MessageId(std::string_view(name)) {}  // NOLINT
    // A literal or other array: its size is known, so the check is a fixed-size compare.
    template <std::size_t N>
    MessageId(const char (&text)[N]) {  // NOLINT
        const detail::LiteralSlot& slot = detail::LiteralSlotFor(text);
        if (slot.text == text && slot.size == N && std::memcmp(text, slot.name, N) == 0) {
            value_ = slot.id;
        } else {
            value_ = InternAt(text, std::string_view(text, ::strnlen(text, N)));
        }
    }
    // A plain pointer (null: the empty name).
    template <class Text>
    requires std::is_same_v<Text, const char*> || std::is_same_v<Text, char*> MessageId(
        Text text) {  // NOLINT
        if (text == nullptr) return;
        const detail::LiteralSlot& slot = detail::LiteralSlotFor(text);
        if (slot.text == text && detail::SameText(text, slot.name)) {
            value_ = slot.id;
        } else {
            value_ = InternAt(text, std::string_view(text));
        }
    }
    std::uint32_t value() const { return value_; }
    const std::string& name() const;
    bool operator==(const MessageId&) const = default;

  private:
    // Interns the name and notes it in the address's slot.
    static std::uint32_t InternAt(const char* address, std::string_view name);

    std::uint32_t value_ = 0;
};

enum class SendMessageOptions { DontRequireReceiver, RequireReceiver };

struct MessageArg {
    enum class Kind { None, Float, Int, Vector };
    Kind kind = Kind::None;
    float f = 0;
    int i = 0;
    Vector3 v;

    MessageArg() = default;
    MessageArg(float value) : kind(Kind::Float), f(value) {}             // NOLINT
    MessageArg(double value) : MessageArg(static_cast<float>(value)) {}  // NOLINT
    MessageArg(int value) : kind(Kind::Int), i(value) {}                 // NOLINT
    MessageArg(Vector3 value) : kind(Kind::Vector), v(value) {}          // NOLINT
};

class MessageTable {
  public:
    // The receiver as a member of Behaviour (the table's class derives from it), so a call is
    // one indirect call, with no wrapper object in between.
    union Method {
        void (Behaviour::*takesNothing)() = nullptr;
        void (Behaviour::*takesFloat)(float);
        void (Behaviour::*takesInt)(int);
        void (Behaviour::*takesVector)(Vector3);
    };
    struct Entry {
        MessageId id;
        MessageArg::Kind parameter = MessageArg::Kind::None;
        Method method;
        // `arg` holds what the receiver takes (see AdaptMessageArg).
        inline void Call(Behaviour& b, const MessageArg& arg) const;
    };

    MessageTable(const MessageTable* base, std::initializer_list<Entry> entries);

    const Entry* Find(MessageId id) const {
        for (const Entry& e : entries_) {
            if (e.id == id) return &e;
        }
        return nullptr;
    }

  private:
    std::vector<Entry> entries_;  // by id: a class has a handful, so a scan beats a hash
};

// A receiver of class T. T derives from Behaviour, so its member converts to a Behaviour member
// that is only ever called on a T (the table is T's).
template <class T>
MessageTable::Entry Receiver(std::string_view name, void (T::*fn)()) {
    MessageTable::Entry e{MessageId(name), MessageArg::Kind::None, {}};
    e.method.takesNothing = static_cast<void (Behaviour::*)()>(fn);
    return e;
}
template <class T>
MessageTable::Entry Receiver(std::string_view name, void (T::*fn)(float)) {
    MessageTable::Entry e{MessageId(name), MessageArg::Kind::Float, {}};
    e.method.takesFloat = static_cast<void (Behaviour::*)(float)>(fn);
    return e;
}
template <class T>
MessageTable::Entry Receiver(std::string_view name, void (T::*fn)(int)) {
    MessageTable::Entry e{MessageId(name), MessageArg::Kind::Int, {}};
    e.method.takesInt = static_cast<void (Behaviour::*)(int)>(fn);
    return e;
}
template <class T>
MessageTable::Entry Receiver(std::string_view name, void (T::*fn)(Vector3)) {
    MessageTable::Entry e{MessageId(name), MessageArg::Kind::Vector, {}};
    e.method.takesVector = static_cast<void (Behaviour::*)(Vector3)>(fn);
    return e;
}

// Converts the sent argument to what the receiver takes. False (and the receiver is skipped)
// when they cannot meet: a vector to a float receiver, or nothing to one that needs a value.
bool AdaptMessageArg(MessageArg::Kind wanted, const MessageArg& sent, MessageArg& out);

}  // namespace engine

template <>
struct std::hash<engine::MessageId> {
    std::size_t operator()(const engine::MessageId& id) const noexcept { return id.value(); }
};

#define MESSAGE_TABLE(Class, Base, ...)                                                 \
    const ::engine::MessageTable* messageTable() const override {                       \
        using ::engine::Receiver;                                                       \
        static const ::engine::MessageTable table(Base::messageTable(), {__VA_ARGS__}); \
        return &table;                                                                  \
    }
