/*
 * Replaces, reads and moves aside whole files through POSIX calls and streams, reporting failure
 * by return value and, but for setAside, a one-line `error`. A replacement goes through a
 * temporary file that is filled, synced and closed before a rename puts it at the path. The
 * functions share no state.
 */
#include "platform/UserFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spindl {

namespace {

std::string reason(int number)
{
    return std::strerror(number);
}

// write() may take only part of the data, so the loop drops what was taken and goes on; a signal
// that interrupts it just repeats the call.
bool writeAll(int descriptor, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t written = ::write(descriptor, content.data(), content.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

bool replaceFile(const std::string& path, std::string_view content, std::string& error,
                 const std::function<void()>& beforeRename)
{
    const std::filesystem::path target(path);
    std::error_code made;
    // `made` is not checked: if the folder could not be made, mkstemp below fails and its errno
    // gives the error line.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), made);
    std::string temporary = path + ".XXXXXX";
    // mkstemp overwrites the X's in place, so `temporary` then holds the real name. Being beside
    // the target keeps the rename within one folder.
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        error = "cannot write '" + path + "': " + reason(errno);
        return false;
    }
    ::fchmod(descriptor, 0644);
    // The sync comes before the rename, so the new name does not reach the disk ahead of the
    // content.
    const bool written = writeAll(descriptor, content) && ::fsync(descriptor) == 0;
    // Saved here because close() may overwrite errno.
    const int writeError = errno;
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed) {
        error = "cannot write '" + path + "': " + reason(written ? errno : writeError);
        ::unlink(temporary.c_str());
        return false;
    }
    if (beforeRename) beforeRename();
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write '" + path + "': " + reason(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> readWholeFile(const std::string& path, std::string& error)
{
    error.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (errno != ENOENT) error = "cannot read '" + path + "': " + reason(errno);
        return std::nullopt;
    }
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) {
        error = "cannot read '" + path + "'";
        return std::nullopt;
    }
    return content.str();
}

std::string setAside(const std::string& path)
{
    // Tries "PATH.unreadable", then "-2" up to "-99"; only a name already taken leads to the next
    // try.
    for (int attempt = 1; attempt < 100; ++attempt) {
        const std::string aside = path + ".unreadable" + (attempt > 1 ? "-" + std::to_string(attempt) : "");
        // link() never replaces a file that is there, as rename() would.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            return aside;
        }
        if (errno != EEXIST) break;
    }
    return {};
}

} // namespace spindl
