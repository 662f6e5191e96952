/*
 * Converts between local paths and file URIs byte by byte, so that a name in any encoding survives
 * the round trip. pathNamed() takes text of unknown kind: it sends file URIs to localPathOfUri(),
 * maps audio CD URIs to a device node and passes the rest through.
 */
#include "app/FileUri.h"

#include "drive/AsciiText.h"

#include <array>

#include <unistd.h>

namespace spindl::app {

namespace {

constexpr std::string_view scheme = "file:";

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

// The host names that mean this machine.
bool isThisMachine(std::string_view host)
{
    if (host.empty() || ascii::sameLetters(host, "localhost")) return true;
    // gethostname() may leave a cut name unterminated; passing one byte less than the zeroed array
    // keeps a terminator at the end.
    std::array<char, 256> name{};
    return ::gethostname(name.data(), name.size() - 1) == 0 && ascii::sameLetters(host, name.data());
}

} // namespace

bool isFileUri(std::string_view text)
{
    return text.size() >= scheme.size() && ascii::sameLetters(text.substr(0, scheme.size()), scheme);
}

std::optional<std::string> localPathOfUri(std::string_view uri, std::string& error)
{
    const auto refuse = [&](const char* why) -> std::optional<std::string> {
        error = "'" + std::string(uri) + "' " + why;
        return std::nullopt;
    };
    if (!isFileUri(uri)) return refuse("is not a file URI");
    std::string_view rest = uri.substr(scheme.size());
    // Cut before decoding, so that an escaped %3F or %23 stays part of the file name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        // The host runs up to the next slash: "//localhost/music/a.cue" leaves "/music/a.cue".
        // Without a slash everything is host, and the empty rest is refused below.
        const auto slash = rest.find('/');
        if (!isThisMachine(rest.substr(0, slash))) return refuse("names a file on another machine");
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    if (rest.empty() || rest.front() != '/') return refuse("names no absolute path");
    std::string path;
    path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // Both digits must lie inside the text, or the escape is refused. "%E9" gives 14 and 9, so
        // 14 * 16 + 9 = 233, the single byte 0xE9.
        const int high = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(rest[i + 2]) : -1;
        if (low < 0) return refuse("holds a '%' that starts no escape");
        if (high == 0 && low == 0) return refuse("names a file with a NUL in its name, which no file has");
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

std::string fileUriOf(std::string_view absolutePath)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri(scheme);
    uri += "//";
    for (const char c : absolutePath) {
        // Unsigned, because a negative char would give a negative index into `hex` after the
        // shift.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 0xF];
        }
    }
    return uri;
}

std::optional<std::string> pathNamed(std::string_view text, std::string& error)
{
    if (isFileUri(text)) return localPathOfUri(text, error);
    constexpr std::string_view audioCd = "cdda://";
    if (text.size() > audioCd.size() && ascii::sameLetters(text.substr(0, audioCd.size()), audioCd)) {
        const std::string_view drive = text.substr(audioCd.size(), text.find('/', audioCd.size()) - audioCd.size());
        if (!drive.empty()) return "/dev/" + std::string(drive);
    }
    return std::string(text);
}

} // namespace spindl::app
