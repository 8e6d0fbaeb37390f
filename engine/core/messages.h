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
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Behaviour;

class MessageId {
  public:
    MessageId() = default;
    MessageId(std::string_view name);                                          // NOLINT: interns
    MessageId(const char* name);                                               // NOLINT
    MessageId(const std::string& name) : MessageId(std::string_view(name)) {}  // NOLINT
    std::uint32_t value() const { return value_; }
    const std::string& name() const;
    bool operator==(const MessageId&) const = default;

  private:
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
    struct Entry {
        MessageId id;
        MessageArg::Kind parameter = MessageArg::Kind::None;
        std::function<void(Behaviour&, const MessageArg&)> call;
    };

    MessageTable(const MessageTable* base, std::initializer_list<Entry> entries);

    const Entry* Find(MessageId id) const;

  private:
    std::vector<Entry> entries_;  // by id: a class has a handful, so a scan beats a hash
};

template <class T>
MessageTable::Entry Receiver(std::string_view name, void (T::*fn)()) {
    return {MessageId(name), MessageArg::Kind::None,
            [fn](Behaviour& b, const MessageArg&) { (static_cast<T&>(b).*fn)(); }};
}
template <class T>
MessageTable::Entry Receiver(std::string_view name, void (T::*fn)(float)) {
    return {MessageId(name), MessageArg::Kind::Float,
            [fn](Behaviour& b, const MessageArg& a) { (static_cast<T&>(b).*fn)(a.f); }};
}
template <class T>
MessageTable::Entry Receiver(std::string_view name, void (T::*fn)(int)) {
    return {MessageId(name), MessageArg::Kind::Int,
            [fn](Behaviour& b, const MessageArg& a) { (static_cast<T&>(b).*fn)(a.i); }};
}
template <class T>
MessageTable::Entry Receiver(std::string_view name, void (T::*fn)(Vector3)) {
    return {MessageId(name), MessageArg::Kind::Vector,
            [fn](Behaviour& b, const MessageArg& a) { (static_cast<T&>(b).*fn)(a.v); }};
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
