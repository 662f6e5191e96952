#pragma once

#include <algorithm>
#include <string_view>

// Letter case and digits of plain ASCII, whatever the locale: the words of
// the drive's commands, the names a sheet gives its files, file endings.
namespace spindl::ascii {

constexpr char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether `a` and `b` are the same but for the case of their letters.
constexpr bool sameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

} // namespace spindl::ascii
