/*
 * Parses numbers and pieces out of reply text and formats numbers as text, with odd input giving a
 * defined result instead of an exception.
 */
#include "device/ReplyReading.h"

#include <limits>

namespace spindl {

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

int readNumber(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;

    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }

    constexpr long long limit = std::numeric_limits<int>::max();
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // Once past the limit the value stops growing, so long digit runs cannot overflow it; the
        // remaining digits are still skipped.
        if (value <= limit) value = value * 10 + (text[at] - '0');
    }
    // The negative range reaches one further: "3000000000" gives 2147483647, with a minus sign
    // -2147483648.
    if (value > limit) value = negative ? limit + 1 : limit;
    return static_cast<int>(negative ? -value : value);
}

std::string slice(std::string_view text, int position, int count)
{
    if (position < 1 || count <= 0) return {};
    const auto start = static_cast<std::size_t>(position - 1);
    // substr throws when the start lies beyond the end, so this check must come first.
    if (start >= text.size()) return {};
    return std::string(text.substr(start, static_cast<std::size_t>(count)));
}

std::string decimal(long long number)
{
    return std::to_string(number);
}

std::string twoDigits(long long number)
{
    return number < 10 ? "0" + decimal(number) : decimal(number);
}

} // namespace spindl
