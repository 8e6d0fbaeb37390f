/*
 * Turns numbers into text and back, with the decimal separator as the part that varies by culture.
 * FormatFloat writes '.', and FormatFloatCulture swaps in the separator that NumberCulture keeps
 * in one process-wide state, read from the environment when first needed. ParseFloat accepts
 * either separator whatever the culture is, and both parsers return an empty optional for text
 * they refuse.
 */
#include "engine/core/format.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {
namespace {

struct CultureState {
    bool known = false;
    char separator = '.';
};

CultureState& Culture() {
    static CultureState state;
    return state;
}

// The first variable that is set and not empty wins, so LC_ALL overrides LANG. "C" matches no
// comma language and so leads to '.'.
std::string EnvironmentLocale() {
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return "C";
}

}  // namespace

char NumberCulture::SeparatorForLocale(std::string_view locale) {
    // Languages whose usual decimal separator is a comma.
    static constexpr const char* kCommaLanguages[] = {
        "de", "fr", "es", "it", "pt", "ru", "nl", "pl", "tr", "sv", "da", "fi", "nb", "nn",
        "no", "cs", "sk", "hu", "ro", "bg", "uk", "el", "hr", "sl", "sr", "lt", "lv", "et",
        "id", "vi", "be", "ca", "gl", "eu", "is", "az", "kk", "mk", "sq", "bs"};
    // "de_DE.UTF-8" is cut to "de" and gets ','. The "_CH" test has to come before the list, or
    // "de_CH" would match "de" as well.
    std::string_view lang = locale.substr(0, locale.find_first_of("_.@-"));
    if (locale.find("_CH") != std::string_view::npos) return '.';  // Swiss use a dot
    for (const char* comma : kCommaLanguages) {
        if (lang == comma) return ',';
    }
    return '.';
}

char NumberCulture::DecimalSeparator() {
    CultureState& c = Culture();
    if (!c.known) {
        c.separator = SeparatorForLocale(EnvironmentLocale());
        c.known = true;
    }
    return c.separator;
}

void NumberCulture::SetDecimalSeparator(char separator) {
    Culture().separator = separator;
    Culture().known = true;
}

// Only clears the flag; the environment is read at the next DecimalSeparator call.
void NumberCulture::ResetFromEnvironment() {
    Culture().known = false;
}

std::string FormatFloat(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0f) return std::signbit(value) ? "-0" : "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
    std::string text = buf;
    // Split mantissa and exponent, then drop trailing zeros of the mantissa.
    std::string exponent;
    auto e = text.find('E');
    if (e != std::string::npos) {
        // The exponent is set aside first, or trimming zeros would turn "1.5E+10" into "1.5E+1".
        exponent = text.substr(e);
        text = text.substr(0, e);
    }
    // Without a '.' the zeros carry value: "100" must stay "100".
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    if (!exponent.empty()) {
        // "E-07" stays; "E+07" stays: two digits at least, as the general format writes it.
        char sign = exponent[1];
        std::string digits = exponent.substr(2);
        while (digits.size() > 2 && digits.front() == '0') digits.erase(digits.begin());
        text += "E";
        text += sign;
        text += digits;
    }
    return text;
}

std::string FormatFloatCulture(float value) {
    std::string text = FormatFloat(value);
    char sep = NumberCulture::DecimalSeparator();
    if (sep != '.') {
        for (char& ch : text) {
            if (ch == '.') ch = sep;
        }
    }
    return text;
}

std::string FormatFixed(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

std::string FormatInt(long long value) {
    return std::to_string(value);
}

std::optional<float> ParseFloat(std::string_view text) {
    if (text.empty() || text.size() > 64) return std::nullopt;
    std::string copy(text);
    // A comma is a decimal separator here, not grouping: "1,234" gives 1.234, while "1,234.5"
    // becomes "1.234.5", where strtof stops at the second dot, and is refused.
    for (char& ch : copy) {
        if (ch == ',') ch = '.';
    }
    if (copy == "Infinity") return INFINITY;
    if (copy == "-Infinity") return -INFINITY;
    if (copy == "NaN") return NAN;
    // strtof is locale-dependent; the program never changes LC_NUMERIC, so '.' is the separator.
    const char* begin = copy.c_str();
    // strtof would skip leading white space by itself, so it is refused beforehand.
    if (std::isspace(static_cast<unsigned char>(*begin))) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    float value = std::strtof(begin, &end);
    if (end == begin || *end != '\0') return std::nullopt;
    // Overflow is refused but underflow is not: "1e50" gives nullopt, "1e-50" gives 0.
    if (errno == ERANGE && std::isinf(value)) return std::nullopt;
    // strtof also reads hexadecimal; without this "0x10" would come back as 16.
    if (std::strchr(begin, 'x') != nullptr || std::strchr(begin, 'X') != nullptr)
        return std::nullopt;
    return value;
}

std::optional<int> ParseInt(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars takes a leading '-' but no '+'. A lone "+" leaves an empty range, which it
    // reports as an error.
    if (*begin == '+') ++begin;
    int value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace engine
