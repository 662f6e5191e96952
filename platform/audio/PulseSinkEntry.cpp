// The entry point of the module libspindl-pulse.so.

#include "platform/audio/PulseSink.h"
#include "platform/audio/PulseSinkModule.h"

#include <new>

extern "C" __attribute__((visibility("default"))) spindl::AudioSink* spindl_new_pulse_sink() noexcept
{
    return new (std::nothrow) spindl::PulseSink();
}
