#pragma once
// Trimming the lines of the program's own text files (scenario scripts, the desktop settings).

#include <string_view>

namespace app {

// The text without the spaces and tabs around it, nor a carriage return at its end (a file
// written on Windows).
constexpr std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

}  // namespace app
