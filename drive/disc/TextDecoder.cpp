/*
 * Turns text bytes of several encodings into UTF-8 and guesses the encoding when none is known.
 * byteOrderMarkOf() and likelyEncoding() choose a TextEncoding and toUtf8() converts by it. Units
 * that cannot be decoded in UTF-16 become U+FFFD, so conversion does not fail. printableLine()
 * works on the UTF-8 result.
 */
#include "drive/disc/TextDecoder.h"

#include <array>
#include <cstdint>

namespace spindl {

namespace {

constexpr char32_t replacement = U'\uFFFD';

// The characters Windows puts at 0x80 to 0x9F, where Latin-1 has control
// codes: sheets written on Windows use them (’ “ ” – €). 0: unassigned.
constexpr std::array<char16_t, 32> windowsHigh{
    u'\u20AC', 0,         u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', 0,         u'\u017D', 0,
    0,         u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', 0,         u'\u017E', u'\u0178',
};

// Splits the code point into groups of six bits below a lead byte that tells the length. U+2019
// becomes E2 80 99. Surrogates are not checked for, so callers must replace them first.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string fromLatin1(std::string_view bytes, bool windows)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const char16_t high = windows && byte >= 0x80 && byte < 0xA0 ? windowsHigh[byte - 0x80] : 0;
        // An unassigned Windows position holds 0 and keeps its byte value, so 0x81 becomes U+0081.
        // Byte 0x92 becomes U+2019, the curly apostrophe.
        appendUtf8(out, high != 0 ? high : byte);
    }
    return out;
}

std::string fromUtf16(std::string_view bytes, bool bigEndian)
{
    const auto unit = [&](std::size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    const auto isHigh = [](char16_t u) { return u >= 0xD800 && u <= 0xDBFF; };
    const auto isLow = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    for (; at + 1 < bytes.size(); at += 2) {
        const char16_t u = unit(at);
        // A pair needs four whole bytes, which `at + 3` checks before the second unit is read.
        if (isHigh(u) && at + 3 < bytes.size() && isLow(unit(at + 2))) {
            // Ten bits come from each half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            // The extra step of 2 then skips the second half.
            appendUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (char32_t{unit(at + 2)} - 0xDC00));
            at += 2;
        } else {
            // A surrogate without its partner has no valid UTF-8 form.
            appendUtf8(out, isHigh(u) || isLow(u) ? replacement : char32_t{u});
        }
    }
    // An odd byte left at the end is half a unit and is marked rather than dropped.
    if (at < bytes.size()) appendUtf8(out, replacement);
    return out;
}

} // namespace

std::optional<ByteOrderMark> byteOrderMarkOf(std::string_view bytes)
{
    // The number is the mark's length in bytes. toUtf8() does not strip a mark, so one left in the
    // input is decoded as text.
    if (bytes.starts_with("\xEF\xBB\xBF")) return ByteOrderMark{TextEncoding::utf8, 3};
    if (bytes.starts_with("\xFF\xFE")) return ByteOrderMark{TextEncoding::utf16le, 2};
    if (bytes.starts_with("\xFE\xFF")) return ByteOrderMark{TextEncoding::utf16be, 2};
    return std::nullopt;
}

// Checks strictly, since a pass decides the encoding in likelyEncoding(). Empty and plain ASCII
// text pass.
bool isUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int more = 0;
        // Bounds for the second byte, narrowed below for four lead bytes: E0 and F0 to refuse
        // overlong forms, ED to refuse surrogates, F4 to stop at U+10FFFF. So ED A0 80 fails,
        // because A0 is above 9F.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            // Stray continuation bytes, the overlong leads C0 and C1, and F5 and up end here.
            return false;
        }
        // A sequence cut off by the end of the text fails before its missing bytes are read.
        if (text.size() - i <= static_cast<std::size_t>(more)) return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
        }
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

std::string toUtf8(std::string_view bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::utf8: return std::string(bytes);
    case TextEncoding::latin1: return fromLatin1(bytes, false);
    case TextEncoding::windowsLatin1: return fromLatin1(bytes, true);
    case TextEncoding::utf16le: return fromUtf16(bytes, false);
    case TextEncoding::utf16be: return fromUtf16(bytes, true);
    }
    return std::string(bytes);
}

TextEncoding likelyEncoding(std::string_view bytes)
{
    // Windows text with accents rarely forms valid UTF-8: a lone E9 before a space fails the check
    // and is read as "é".
    return isUtf8(bytes) ? TextEncoding::utf8 : TextEncoding::windowsLatin1;
}

// Expects UTF-8, where C2 can only be a lead byte, so the two-byte test cannot hit the middle of
// another character. Tabs and line breaks become spaces too: "A\tB" turns into "A B".
std::string printableLine(std::string text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            text[i] = ' ';
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            text.replace(i, 2, " "); // a C1 control code, U+0080 to U+009F
        }
    }
    return text;
}

} // namespace spindl
