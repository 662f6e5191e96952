#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace spindl {

// The character sets a disc's texts come in: sheets (UTF-8, UTF-16 with a
// byte-order mark, or the Latin-1 of Windows) and CD-Text (ISO Latin-1).
enum class TextEncoding {
    utf8,
    latin1,        // ISO 8859-1: 0x80 to 0x9F are its C1 control codes
    windowsLatin1, // Windows-1252: Latin-1 with Windows' characters at 0x80 to 0x9F
    utf16le,
    utf16be,
};

// A byte-order mark at the start of a text: the encoding it names and its
// length in bytes.
struct ByteOrderMark {
    TextEncoding encoding;
    std::size_t length;
};

// The byte-order mark `bytes` begin with (UTF-8, UTF-16 LE or BE), if any.
std::optional<ByteOrderMark> byteOrderMarkOf(std::string_view bytes);

// True when `bytes` are well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool isUtf8(std::string_view bytes);

// `bytes` in `encoding`, as UTF-8. UTF-8 comes back as it is; in UTF-16 a
// lone surrogate or an odd last byte becomes U+FFFD; the five bytes that
// Windows-1252 leaves unassigned come out as the C1 codes Latin-1 has there.
std::string toUtf8(std::string_view bytes, TextEncoding encoding);

// How a text of no stated character set is most likely written: UTF-8
// where its bytes are UTF-8, else the Latin-1 of Windows.
TextEncoding likelyEncoding(std::string_view bytes);

// A UTF-8 text with its control characters (C0, DEL and C1, tabs and line
// breaks among them) as blanks, so that it stays one line wherever it is shown.
std::string printableLine(std::string utf8);

} // namespace spindl
