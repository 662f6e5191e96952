#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace spindl::app {

// file:// URIs, as file managers, desktop entries (%U) and MPRIS OpenUri
// hand files over: "file:///music/caf%E9.cue", "file://localhost/music/a.cue",
// "file:/music/a.cue".

// Whether `text` is a URI of the file scheme (any case).
bool isFileUri(std::string_view text);

// The local file `uri` names: the bytes of its path with the percent-escapes
// decoded, whatever encoding the name is in (Latin-1 names stay Latin-1).
// A query or fragment is no part of the path. nullopt with `error` set to
// one line that quotes the whole URI when it names no local file: another
// host, a path that is not absolute, a broken escape, or a NUL in the name.
std::optional<std::string> localPathOfUri(std::string_view uri, std::string& error);

// The file URI of an absolute path, its bytes percent-escaped where they are
// not unreserved characters or '/'.
std::string fileUriOf(std::string_view absolutePath);

// `text` as a path: a file URI decoded (nullopt, `error` set, when it names
// no local file), the cdda:// URI the desktop names an audio CD by as its
// drive's node ("cdda://sr0" is /dev/sr0), anything else as it is.
std::optional<std::string> pathNamed(std::string_view text, std::string& error);

} // namespace spindl::app
