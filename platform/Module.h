#pragma once

#include <string>

namespace spindl {

// A part of the player built as a shared library of its own and loaded only
// when it is first needed, so that a run that never plays sound, reads a
// sound file or opens a CD drive loads neither the sound server's client,
// nor the file library, nor libudev.
//
// The library is looked up by its file name ("libspindl-pulse.so") the way
// the dynamic loader looks up the player's own libraries (its run path: the
// build tree, or lib/spindl beside the installed binary). It has one entry
// point, an extern "C" function of type Entry declared beside the Module.
template <typename Entry>
struct Module {
    const char* library; // "libspindl-pulse.so"
    const char* entry;   // "spindl_new_pulse_sink"
    const char* gives;   // what it gives, for the error line: "sound output"
};

// The address of `symbol` in `library`, or null with `error` set to one line
// saying what failed. A library once loaded stays loaded.
void* moduleSymbol(const char* library, const char* symbol, std::string& error);

// The module's entry point, its library loaded on first use; null with
// `error` set to "no GIVES module (WHY)", WHY being the loader's line.
template <typename Entry>
Entry* loadModule(const Module<Entry>& module, std::string& error)
{
    std::string why;
    void* address = moduleSymbol(module.library, module.entry, why);
    if (address == nullptr) {
        error = std::string("no ") + module.gives + " module (" + why + ")";
        return nullptr;
    }
    return reinterpret_cast<Entry*>(address);
}

} // namespace spindl

// Marks a module's entry point: the one symbol its library exports.
#define SPINDL_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
