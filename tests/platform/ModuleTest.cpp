// The one loader of the optional modules: an entry point found, or one line
// naming what the module gives and why it could not be had.
#include "platform/Module.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace spindl {
namespace {

using Cosine = double(double);

TEST(Module, GivesTheEntryPointOfALoadedLibrary)
{
    std::string error;
    Cosine* cosine = loadModule(Module<Cosine>{"libm.so.6", "cos", "cosine"}, error);
    ASSERT_NE(cosine, nullptr) << error;
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(error, "");
}

TEST(Module, SaysWhatIsMissing)
{
    struct Case {
        Module<Cosine> module;
        const char* named; // what the loader's line names
    };
    const Case cases[] = {
        {{"libspindl-no-such-module.so", "cos", "cosine"}, "libspindl-no-such-module.so"},
        {{"libm.so.6", "spindl_no_such_entry", "cosine"}, "spindl_no_such_entry"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(loadModule(c.module, error), nullptr) << c.named;
        EXPECT_EQ(error.rfind("no cosine module (", 0), 0u) << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_EQ(error.back(), ')') << error;
    }
}

} // namespace
} // namespace spindl
