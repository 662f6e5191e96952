// The entry point of the module libspindl-pulse.so.

#include "drive/audio/PulseSink.h"
#include "drive/audio/PulseSinkModule.h"

#include <new>

SPINDL_MODULE_ENTRY spindl::AudioSink* spindl_new_pulse_sink() noexcept
{
    return new (std::nothrow) spindl::PulseSink();
}
