// A run of the soak counts what the list of known failures does not say,
// and a listed failure that no longer happens as listed.
#include "tools/soak/Soak.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace spindl::soak {
namespace {

TEST(SoakRun, AListedFailureThatDoesNotHappenAsListedFailsTheRun)
{
    SoakOptions options;
    options.sessions = 1;
    options.seed = 3;
    options.shrink = false;
    options.known = {{3, "no-such-check"}};
    std::ostringstream out;
    EXPECT_EQ(runSoak(options, out), 1);
    EXPECT_NE(out.str().find("seed 3: listed as failing no-such-check, and now"), std::string::npos) << out.str();
}

TEST(SoakRun, TheListReadsSeedAndCheckALine)
{
    std::istringstream list("# why these fail\n\n12 wait-bound   # the search wait\n7 watchdog\n");
    EXPECT_EQ(readKnownFailures(list), (std::map<std::uint64_t, std::string>{{7, "watchdog"}, {12, "wait-bound"}}));
    for (const char* bad : {"12\n", "twelve wait-bound\n"}) {
        std::istringstream badList(bad);
        EXPECT_THROW(readKnownFailures(badList), std::runtime_error) << bad;
    }
}

} // namespace
} // namespace spindl::soak
