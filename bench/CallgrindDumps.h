#pragma once

#include <map>
#include <string>

namespace spindl::bench {

// The dumps of one callgrind run that wrote to --callgrind-out-file=`outFile`
// (the last dump in `outFile`, the earlier ones in `outFile`.1, .2, ...):
// the instructions of each, by its trigger, which for a client request is
// the name given to CALLGRIND_DUMP_STATS_AT ("Program termination" for the
// last). A name dumped more than once adds up.
std::map<std::string, long long> readCallgrindDumps(const std::string& outFile);

} // namespace spindl::bench
