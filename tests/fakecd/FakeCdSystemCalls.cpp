// The system-call stand-ins: open(), close() and ioctl() of this process
// come here first (the test binary defines them, so they win over the C
// library's for every caller); calls on a fake node's path or descriptor go
// to the node, all others to the next definition (the sanitizer's, or the C
// library's). A node's descriptor is a real one, open on /dev/null, so that
// whatever else is done with it (poll, fstat) stays harmless.
//
// The stand-ins are named by their symbols, so that a header redirecting
// open to open64 changes nothing here.
#include "tests/fakecd/FakeCdNode.h"
#include "tests/fakecd/FakeCdRegistry.h"

#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>

namespace spindl::fakecd {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, Node*, std::less<>> byPath;
    struct Open {
        Node* node;
        int flags;
    };
    std::map<int, Open> byDescriptor;
};

// Never destroyed: threads may make system calls while the process ends.
Registry& registry()
{
    static auto* shared = new Registry;
    return *shared;
}

using OpenCall = int (*)(const char*, int, ...);
using OpenAtCall = int (*)(int, const char*, int, ...);
using CloseCall = int (*)(int);
using IoctlCall = int (*)(int, unsigned long, ...);

template <typename Call>
Call next(const char* name)
{
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

bool takesMode(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// Opens the node at `path`, if there is one: true with `result` the
// descriptor, or -1 with errno set.
bool openNode(const char* path, int flags, int& result)
{
    if (path == nullptr) return false;
    Node* node = nullptr;
    {
        std::lock_guard lock(registry().mutex);
        const auto found = registry().byPath.find(path);
        if (found == registry().byPath.end()) return false;
        node = found->second;
    }
    if (const int error = node->open(flags); error != 0) {
        errno = error;
        result = -1;
        return true;
    }
    static const auto realOpen = next<OpenCall>("open");
    result = realOpen("/dev/null", O_RDONLY | (flags & O_CLOEXEC));
    if (result < 0) {
        const int error = errno;
        node->close(flags);
        errno = error;
        return true;
    }
    std::lock_guard lock(registry().mutex);
    registry().byDescriptor[result] = {node, flags};
    return true;
}

mode_t modeOf(int flags, va_list arguments)
{
    return takesMode(flags) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// A node's path opens the node; any other goes to `real`.
int openFile(OpenCall real, const char* path, int flags, mode_t mode)
{
    if (int result; openNode(path, flags, result)) return result;
    return real(path, flags, mode);
}

// The same, relative to a directory: only a path from the root or the
// working directory can be a node's.
int openFileAt(OpenAtCall real, int directory, const char* path, int flags, mode_t mode)
{
    const bool mayBeNode = directory == AT_FDCWD || (path && path[0] == '/');
    if (int result; mayBeNode && openNode(path, flags, result)) return result;
    return real(directory, path, flags, mode);
}

} // namespace

void registerNode(const std::string& path, Node* node)
{
    std::lock_guard lock(registry().mutex);
    registry().byPath[path] = node;
}

void unregisterNode(Node* node)
{
    std::lock_guard lock(registry().mutex);
    auto& r = registry();
    std::erase_if(r.byPath, [node](const auto& entry) { return entry.second == node; });
    std::erase_if(r.byDescriptor, [node](const auto& entry) { return entry.second.node == node; });
}

} // namespace spindl::fakecd

using namespace spindl::fakecd;

extern "C" {

int spindl_fake_open(const char* path, int flags, ...) __asm__("open");
int spindl_fake_open64(const char* path, int flags, ...) __asm__("open64");
int spindl_fake_open_2(const char* path, int flags) __asm__("__open_2");
int spindl_fake_open64_2(const char* path, int flags) __asm__("__open64_2");
int spindl_fake_openat(int directory, const char* path, int flags, ...) __asm__("openat");
int spindl_fake_openat64(int directory, const char* path, int flags, ...) __asm__("openat64");
int spindl_fake_close(int descriptor) __asm__("close");
int spindl_fake_ioctl(int descriptor, unsigned long request, ...) __asm__("ioctl");

int spindl_fake_open(const char* path, int flags, ...)
{
    static const auto real = next<OpenCall>("open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openFile(real, path, flags, mode);
}

int spindl_fake_open64(const char* path, int flags, ...)
{
    static const auto real = next<OpenCall>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openFile(real, path, flags, mode);
}

int spindl_fake_open_2(const char* path, int flags)
{
    static const auto real = next<OpenCall>("open");
    return openFile(real, path, flags, 0);
}

int spindl_fake_open64_2(const char* path, int flags)
{
    static const auto real = next<OpenCall>("open64");
    return openFile(real, path, flags, 0);
}

int spindl_fake_openat(int directory, const char* path, int flags, ...)
{
    static const auto real = next<OpenAtCall>("openat");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openFileAt(real, directory, path, flags, mode);
}

int spindl_fake_openat64(int directory, const char* path, int flags, ...)
{
    static const auto real = next<OpenAtCall>("openat64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openFileAt(real, directory, path, flags, mode);
}

int spindl_fake_close(int descriptor)
{
    Registry::Open open{nullptr, 0};
    {
        std::lock_guard lock(registry().mutex);
        const auto found = registry().byDescriptor.find(descriptor);
        if (found != registry().byDescriptor.end()) {
            open = found->second;
            registry().byDescriptor.erase(found);
        }
    }
    if (open.node) open.node->close(open.flags);
    static const auto real = next<CloseCall>("close");
    return real(descriptor);
}

int spindl_fake_ioctl(int descriptor, unsigned long request, ...)
{
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    Registry::Open open{nullptr, 0};
    {
        std::lock_guard lock(registry().mutex);
        const auto found = registry().byDescriptor.find(descriptor);
        if (found != registry().byDescriptor.end()) open = found->second;
    }
    if (!open.node) {
        static const auto real = next<IoctlCall>("ioctl");
        return real(descriptor, request, argument);
    }
    int result = 0;
    if (const int error = open.node->ioctl(open.flags, request, argument, result); error != 0) {
        errno = error;
        return -1;
    }
    return result;
}

} // extern "C"
