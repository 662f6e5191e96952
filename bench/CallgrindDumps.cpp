/*
 * Adds up callgrind's instruction totals by trigger name: the folder of the output file is walked,
 * and each matching file puts its first summary line into one shared map.
 */
#include "bench/CallgrindDumps.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace spindl::bench {

namespace {

void readDump(const std::filesystem::path& file, std::map<std::string, long long>& dumps)
{
    static const std::string clientRequest = "desc: Trigger: Client Request: ";
    static const std::string trigger = "desc: Trigger: ";
    static const std::string summary = "summary: ";
    std::ifstream in(file);
    std::string line, name;
    while (std::getline(in, line)) {
        // This prefix also begins with the plain trigger prefix, so it is tested first; the other
        // order would leave "Client Request: " in the name.
        if (line.rfind(clientRequest, 0) == 0)
            name = line.substr(clientRequest.size());
        else if (line.rfind(trigger, 0) == 0)
            name = line.substr(trigger.size());
        else if (line.rfind(summary, 0) == 0) {
            dumps[name] += std::atoll(line.c_str() + summary.size());
            return;
        }
    }
}

} // namespace

std::map<std::string, long long> readCallgrindDumps(const std::string& outFile)
{
    std::map<std::string, long long> dumps;
    const std::filesystem::path out(outFile);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(out.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        const std::string base = out.filename().string();
        // The dot keeps out names that only start alike: for pass.out, pass.out.1 is read and
        // pass.output is not.
        if (name == base || name.rfind(base + ".", 0) == 0) readDump(entry.path(), dumps);
    }
    return dumps;
}

} // namespace spindl::bench
