#pragma once

#include "drive/disc/CdromSystem.h"
#include "platform/Module.h"

#include <functional>
#include <memory>
#include <string>

// The module's one entry point: a running watch of the block device at
// `path` that calls `onEvent` (moved from) from a thread of its own, or null.
extern "C" spindl::CdromWatch* spindl_watch_cdrom(const char* path,
                                                  std::function<void(spindl::CdromEvent)>* onEvent) noexcept;

namespace spindl {

// The watch on udev's media events is a module of its own
// (libspindl-udev.so), so that a run that never opens a CD drive does not
// load libudev. It is built only where libudev is there.
inline constexpr Module<decltype(spindl_watch_cdrom)> udevWatchModule{"libspindl-udev.so", "spindl_watch_cdrom",
                                                                      "media event"};

// CdromSystem::watch() through the module, loaded on first use: null when
// there are no events to be had (no module, no udev running, not a block
// device), and the caller then asks the drive itself.
std::unique_ptr<CdromWatch> watchThroughUdev(const std::string& path, std::function<void(CdromEvent)> onEvent);

} // namespace spindl
