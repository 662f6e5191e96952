/*
 * Loads a library and looks up one symbol in it, turning a failure of either step into null and an
 * error text.
 */
#include "platform/Module.h"

#include <dlfcn.h>

namespace spindl {

void* moduleSymbol(const char* library, const char* symbol, std::string& error)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : std::string("cannot load ") + library;
        return nullptr;
    }
    // Clears any earlier error, so the text read after a failed lookup belongs to it.
    dlerror();
    void* address = dlsym(handle, symbol);
    if (address == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : std::string(symbol) + " not found in " + library;
    }
    return address;
}

} // namespace spindl
