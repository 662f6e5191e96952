#include "platform/Module.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace spindl {

namespace {

// Opens `library` from the directories the dynamic loader searches for the
// program's own libraries (its run path with $ORIGIN expanded, then
// LD_LIBRARY_PATH and the system's). A plain dlopen() searches the run path
// of its caller, which is not the program when a sanitizer wraps dlopen().
void* openFromProgramSearchPath(const char* library)
{
    void* program = dlopen(nullptr, RTLD_LAZY);
    Dl_serinfo size;
    if (program == nullptr || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0)
        return nullptr;
    const std::unique_ptr<Dl_serinfo, decltype(&std::free)> paths(static_cast<Dl_serinfo*>(std::malloc(size.dls_size)),
                                                                  &std::free);
    if (!paths)
        return nullptr;
    paths->dls_size = size.dls_size;
    paths->dls_cnt = size.dls_cnt;
    if (dlinfo(program, RTLD_DI_SERINFO, paths.get()) != 0)
        return nullptr;
    for (unsigned int i = 0; i < paths->dls_cnt; ++i) {
        const std::string path = std::string(paths->dls_serpath[i].dls_name) + "/" + library;
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
            return handle;
    }
    return nullptr;
}

} // namespace

void* moduleSymbol(const char* library, const char* symbol, std::string& error)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        const std::string failure = why != nullptr ? why : std::string("cannot load ") + library;
        if (std::strchr(library, '/') == nullptr)
            handle = openFromProgramSearchPath(library);
        if (handle == nullptr) {
            error = failure;
            return nullptr;
        }
    }
    dlerror();
    void* address = dlsym(handle, symbol);
    if (address == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : std::string(symbol) + " not found in " + library;
    }
    return address;
}

} // namespace spindl
