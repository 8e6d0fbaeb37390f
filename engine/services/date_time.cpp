/*
 * Calendar dates are checked and shifted here, and the system's local time is read. AddDays turns
 * a date into a day count with DayNumber, adds, and walks back to year, month and day, with both
 * directions using the same leap-year rule. Make refuses impossible dates, while a DateTime filled
 * in directly is not checked.
 */
#include "engine/services/date_time.h"

#include <cstdio>
#include <ctime>

namespace engine {
namespace {

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days since 0001-01-01 (proleptic Gregorian), and back.
long DayNumber(int year, int month, int day) {
    long n = 0;
    long y = year - 1;
    // Leap days of the full years before this one. For 2024-03-01, y is 2023 and n is 738395 + 505
    // - 20 + 5 = 738885; January and February add 60, giving 738945.
    n = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m) n += DateTime::DaysInMonth(year, m);
    return n + day - 1;
}

}  // namespace

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && IsLeapYear(year)) return 29;
    return kDays[month - 1];
}

bool DateTime::IsCalendarDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

std::optional<DateTime> DateTime::Make(int year, int month, int day, int hour, int minute,
                                       int second) {
    if (!IsCalendarDate(year, month, day)) return std::nullopt;
    // Second 60 is refused, which is why LocalNow folds it to 59.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    return DateTime{year, month, day, hour, minute, second};
}

// Results are held between 0001-01-01 and 9999-12-31, and the time of day is kept even then. For
// 2024-01-31 plus 30 days, the target within 2024 is 60; taking off 31 and 29 leaves 0, which is
// March 1.
DateTime DateTime::AddDays(int days) const {
    long target = DayNumber(year, month, day) + days;
    if (target < 0) target = 0;
    DateTime out = *this;
    out.year = 1;
    while (true) {
        long inYear = IsLeapYear(out.year) ? 366 : 365;
        if (target < inYear || out.year == 9999) break;
        target -= inYear;
        ++out.year;
    }
    out.month = 1;
    while (out.month < 12 && target >= DaysInMonth(out.year, out.month)) {
        target -= DaysInMonth(out.year, out.month);
        ++out.month;
    }
    out.day = static_cast<int>(target) + 1;
    // Matters only past the end of year 9999, where the loops stop with days left over.
    if (out.day > DaysInMonth(out.year, out.month)) out.day = DaysInMonth(out.year, out.month);
    return out;
}

std::string DateTime::ToIsoString() const {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour,
                  minute, second);
    return text;
}

DateTime LocalClock::LocalNow() const {
    if (fixed_) return *fixed_;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 4 become May 2024.
    localtime_r(&now, &local);
    // A leap second (60) is folded into the minute's last second.
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec > 59 ? 59 : local.tm_sec};
}

}  // namespace engine
