#include "drive/disc/UdevWatchModule.h"

namespace spindl {

std::unique_ptr<CdromWatch> watchThroughUdev(const std::string& path, std::function<void(CdromEvent)> onEvent)
{
    // A player built without libudev has no module: its drives are polled.
    std::string error;
    auto* watch = loadModule(udevWatchModule, error);
    if (watch == nullptr) return nullptr;
    return std::unique_ptr<CdromWatch>(watch(path.c_str(), &onEvent));
}

} // namespace spindl
