#pragma once

#include "drive/audio/AudioSink.h"
#include "platform/Module.h"

#include <memory>
#include <string>

// The module's one entry point: a new PulseSink, or null when out of memory.
extern "C" spindl::AudioSink* spindl_new_pulse_sink() noexcept;

namespace spindl {

// The PulseAudio sink is a module of its own (libspindl-pulse.so), so that a
// run that never plays does not load the sound server's client library.
inline constexpr Module<decltype(spindl_new_pulse_sink)> pulseSinkModule{"libspindl-pulse.so", "spindl_new_pulse_sink",
                                                                         "sound output"};

// Loads the module on first use and makes a new, not yet started sink. Null,
// with `error` set to "no sound output module (WHY)", WHY being the loader's
// line, when the module cannot be loaded.
std::unique_ptr<AudioSink> loadPulseSink(std::string& error);

} // namespace spindl
