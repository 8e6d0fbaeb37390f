/*
 * Checks calendar validation, ordering and day arithmetic of DateTime on plain values, then the
 * clock that can be pinned to one moment. Make returns an optional that is empty for an impossible
 * date or time, so the tests dereference it directly only for dates known to be valid.
 */
#include "engine/services/date_time.h"

#include <gtest/gtest.h>

namespace {

using engine::DateTime;

TEST(DateTime, CalendarDatesAreValidatedIncludingLeapYears) {
    struct Case {
        int y, m, d;
        bool valid;
    };
    // Covers the century rule: 1900 divides by 100 but not by 400, so it has no 29 February, while
    // 2000 does. Years run from 1 to 9999, with both ends accepted and 0 and 10000 refused.
    const Case cases[] = {{2024, 2, 29, true},  {2023, 2, 29, false}, {1900, 2, 29, false},
                          {2000, 2, 29, true},  {2024, 4, 31, false}, {2024, 13, 1, false},
                          {2024, 0, 10, false}, {2024, 1, 0, false},  {0, 1, 1, false},
                          {1, 1, 1, true},      {9999, 12, 31, true}, {10000, 1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        EXPECT_EQ(DateTime::Make(c.y, c.m, c.d).has_value(), c.valid);
    }
    // Hours end at 23 and minutes at 59; 24:00 is refused, not rolled over into the next day.
    EXPECT_FALSE(DateTime::Make(2024, 1, 1, 24, 0, 0));
    EXPECT_FALSE(DateTime::Make(2024, 1, 1, 0, 60, 0));
}

TEST(DateTime, OrdersByDateThenTimeAndTheZeroDateComesFirst) {
    DateTime midnight = *DateTime::Make(2024, 5, 10);
    DateTime noon = *DateTime::Make(2024, 5, 10, 12);
    EXPECT_LT(midnight, noon);
    EXPECT_LE(midnight, *DateTime::Make(2024, 5, 10));
    EXPECT_LT(noon, *DateTime::Make(2024, 5, 11));
    // A default DateTime is midnight on 1 January of year 1, so even one second later on that day
    // sorts after it.
    EXPECT_LT(DateTime{}, *DateTime::Make(1, 1, 1, 0, 0, 1));
    EXPECT_EQ(DateTime{}.ToIsoString(), "0001-01-01T00:00:00");
    EXPECT_EQ(noon.ToIsoString(), "2024-05-10T12:00:00");
}

TEST(DateTime, AddDaysCrossesMonthsYearsAndLeapDays) {
    struct Case {
        DateTime from;
        int days;
        DateTime to;
    };
    // 2024 is a leap year: two days after 28 February is 1 March, and 366 days after 1 January is
    // the next 1 January. The time of day is carried over unchanged, and negative counts go
    // backwards.
    const Case cases[] = {
        {*DateTime::Make(2024, 2, 28), 1, *DateTime::Make(2024, 2, 29)},
        {*DateTime::Make(2024, 2, 28), 2, *DateTime::Make(2024, 3, 1)},
        {*DateTime::Make(2023, 2, 28), 1, *DateTime::Make(2023, 3, 1)},
        {*DateTime::Make(2023, 12, 31, 8, 30), 1, *DateTime::Make(2024, 1, 1, 8, 30)},
        {*DateTime::Make(2024, 3, 1), -1, *DateTime::Make(2024, 2, 29)},
        {*DateTime::Make(2024, 1, 1), 366, *DateTime::Make(2025, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.ToIsoString() + " + " + std::to_string(c.days));
        EXPECT_EQ(c.from.AddDays(c.days), c.to);
    }
}

TEST(LocalClock, FixedMomentUntilToldToUseTheSystemTime) {
    engine::LocalClock clock;
    DateTime fixed = *DateTime::Make(2031, 7, 4, 9, 15);
    clock.SetFixed(fixed);
    EXPECT_EQ(clock.LocalNow(), fixed);
    clock.UseSystemTime();
    EXPECT_FALSE(clock.isFixed());
    DateTime now = clock.LocalNow();
    // The system time varies, so its fields are only checked to form a valid date and time when
    // passed back through Make.
    EXPECT_TRUE(DateTime::Make(now.year, now.month, now.day, now.hour, now.minute, now.second));
    // Depends on the machine's clock being set to 2024 or later.
    EXPECT_GE(now.year, 2024);
}

}  // namespace
