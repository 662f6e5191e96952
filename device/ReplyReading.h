#pragma once

#include <string>
#include <string_view>

// How the player reads device replies and writes numbers into commands.
namespace spindl {

// True when `part` occurs anywhere in `text`; case-sensitive.
bool contains(std::string_view text, std::string_view part);

// The number at the start of `text`: leading blanks are skipped, then an
// optional sign and the longest run of decimal digits are read; a decimal
// point and whatever follows are ignored, so only the whole part counts.
// A text without a leading number reads as 0. Values beyond the range of a
// 32-bit integer are held at its limits.
int readNumber(std::string_view text);

// The `count` characters starting at 1-based `position` of `text`; fewer when
// the text is shorter, empty when `position` lies past its end.
std::string slice(std::string_view text, int position, int count);

// `number` in plain decimal: no blank, no leading zeros, a minus sign when
// negative.
std::string decimal(long long number);

// `number` in decimal with a "0" before it when it is below 10, so that
// minutes and seconds show two digits.
std::string twoDigits(long long number);

} // namespace spindl
