/*
 * Turns the module's entry point into an owned sink; a failed load and a failed allocation both
 * give null.
 */
#include "drive/audio/PulseSinkModule.h"

namespace spindl {

std::unique_ptr<AudioSink> loadPulseSink(std::string& error)
{
    auto* newSink = loadModule(pulseSinkModule, error);
    if (newSink == nullptr) return nullptr;
    std::unique_ptr<AudioSink> sink(newSink());
    if (!sink) error = "no sound output: out of memory";
    return sink;
}

} // namespace spindl
