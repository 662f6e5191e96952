#pragma once

// What disc sources' reads come to, as the tests write and print them.

#include "drive/disc/DiscSource.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace spindl {

inline void PrintTo(const Unreadable& run, std::ostream* out)
{
    *out << "{sectors " << run.first << " +" << run.count << (run.concealed ? ", concealed}" : ", silent}");
}

inline void PrintTo(const ReadResult& result, std::ostream* out)
{
    if (result.noDisc) *out << "no disc ";
    *out << "[";
    for (const Unreadable& run : result.unreadable) PrintTo(run, out);
    *out << "]";
}

namespace test {

// Every sector read as the disc holds it.
inline const ReadResult allRead{};
// The tray holds no disc.
inline const ReadResult gone = ReadResult::withoutDisc();

// These runs could not be read.
inline ReadResult unreadable(std::vector<Unreadable> runs)
{
    return {false, std::move(runs), std::nullopt};
}
// `count` sectors from `first`, silent.
inline ReadResult silentAt(std::int64_t first, std::int64_t count)
{
    return unreadable({{first, count, false}});
}

} // namespace test
} // namespace spindl
