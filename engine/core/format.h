#pragma once
// Number-to-text rules used by the game's texts and files.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The decimal separator of the device's number culture. Read from the environment
// (LC_ALL, LC_NUMERIC, LANG) on first use; tests and settings can set it.
class NumberCulture {
  public:
    static char DecimalSeparator();
    static void SetDecimalSeparator(char separator);
    // Forgets an explicit setting and reads the environment again.
    static void ResetFromEnvironment();
    // The separator a locale name such as "de_DE.UTF-8" uses ('.' when unknown).
    static char SeparatorForLocale(std::string_view localeName);
};

// Default float text: general format, at most 7 significant digits ("100", "87.5", "0.3333333",
// "1E-07"), with a '.' separator.
std::string FormatFloat(float value);
// The same in the current number culture (its decimal separator).
std::string FormatFloatCulture(float value);
// Fixed decimals, like "F2": FormatFixed(3.14159f, 2) == "3.14".
std::string FormatFixed(double value, int decimals);
std::string FormatInt(long long value);

// Parses a float written with either '.' or ',' as decimal separator; nullopt when the
// text is not a whole number (stray characters, empty, out of range).
std::optional<float> ParseFloat(std::string_view text);
// Parses a 32-bit signed decimal integer; nullopt when the text is not exactly one.
std::optional<int> ParseInt(std::string_view text);

}  // namespace engine
