/*
 * Looks the sink's factory up by name at run time and passes ownership of what it makes to the
 * caller.
 */
#include "drive/audio/PulseSinkModule.h"

#include "platform/Module.h"

namespace spindl {

std::unique_ptr<AudioSink> loadPulseSink(std::string& error)
{
    std::string why;
    void* factory = moduleSymbol(pulseSinkLibrary, pulseSinkFactory, why);
    if (factory == nullptr) {
        error = "no sound output module (" + why + ")";
        return nullptr;
    }
    // decltype only names the entry point's type, so this needs no link to the module.
    std::unique_ptr<AudioSink> sink(reinterpret_cast<decltype(&spindl_new_pulse_sink)>(factory)());
    if (!sink)
        error = "no sound output: out of memory";
    return sink;
}

} // namespace spindl
