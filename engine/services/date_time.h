#pragma once
// The device's local date and time, injectable so tests can stand on a fixed day.

#include <compare>
#include <optional>
#include <string>

namespace engine {

// A local calendar date and time of day. The default value is the zero date: 0001-01-01 00:00:00,
// earlier than every other date.
struct DateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // Null when the fields do not name a real moment (years 1 to 9999).
    static std::optional<DateTime> Make(int year, int month, int day, int hour = 0, int minute = 0,
                                        int second = 0);
    static bool IsCalendarDate(int year, int month, int day);
    static int DaysInMonth(int year, int month);

    // The same time of day, the given number of days later (or earlier when negative).
    DateTime AddDays(int days) const;
    // "2024-05-10T12:00:00"
    std::string ToIsoString() const;

    auto operator<=>(const DateTime&) const = default;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual DateTime LocalNow() const = 0;
};

// The system's local time, or a fixed moment once one is set.
class LocalClock final : public Clock {
  public:
    DateTime LocalNow() const override;
    void SetFixed(DateTime now) { fixed_ = now; }
    void UseSystemTime() { fixed_.reset(); }
    bool isFixed() const { return fixed_.has_value(); }

  private:
    std::optional<DateTime> fixed_;
};

}  // namespace engine
