#include "drive/disc/UdevWatchModule.h"

#include "platform/Module.h"

namespace spindl {

std::unique_ptr<CdromWatch> watchThroughUdev(const std::string& path, std::function<void(CdromEvent)> onEvent)
{
    // A player built without libudev has no module: its drives are polled.
    std::string why;
    void* factory = moduleSymbol(udevWatchLibrary, udevWatchFactory, why);
    if (factory == nullptr) return nullptr;
    return std::unique_ptr<CdromWatch>(
        reinterpret_cast<decltype(&spindl_watch_cdrom)>(factory)(path.c_str(), &onEvent));
}

} // namespace spindl
