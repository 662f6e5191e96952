// The watch on udev's media events comes from a module, so a player that
// never opens a CD drive does not load libudev.

#include "drive/disc/UdevWatchModule.h"
#include "support/LoadedLibraries.h"

#include <gtest/gtest.h>

namespace spindl {
namespace {

using test::libraryLoaded;

TEST(UdevModule, LoadsLibudevOnlyWhenADriveIsWatched)
{
    ASSERT_FALSE(libraryLoaded("libudev.so.1"));
    ASSERT_FALSE(libraryLoaded(udevWatchModule.library));

    // Not a block device: no watch, and the caller polls the drive.
    EXPECT_EQ(linuxCdromSystem().watch("/dev/null", [](CdromEvent) {}), nullptr);
#if SPINDL_HAVE_UDEV_MODULE
    EXPECT_TRUE(libraryLoaded(udevWatchModule.library));
    EXPECT_TRUE(libraryLoaded("libudev.so.1"));
#else
    EXPECT_FALSE(libraryLoaded(udevWatchModule.library));
#endif
}

} // namespace
} // namespace spindl
