#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace spindl {

// The user's own files (titles, settings, the lookup cache), kept whole:
// a file is written to a new file beside it and renamed over it, so a crash
// or a full disk leaves the old file as it was.

// Writes `content` to `path`, making its folders. False with `error` set to
// one line when it could not; the old file is then untouched. `beforeRename`
// runs once the new file is written in full (a test's crash).
bool replaceFile(const std::string& path, std::string_view content, std::string& error,
                 const std::function<void()>& beforeRename = {});

// The whole file; nullopt when there is none (`error` empty) or it cannot be
// read (`error` says why).
std::optional<std::string> readWholeFile(const std::string& path, std::string& error);

// Renames a file that does not read out of the way, to "PATH.unreadable"
// (or "PATH.unreadable-2" and so on, never over another), and returns the
// new path; empty when it could not.
std::string setAside(const std::string& path);

} // namespace spindl
