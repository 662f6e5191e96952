#pragma once

#include <link.h>

#include <filesystem>
#include <string>

namespace spindl::test {

// Whether a library of that file name ("libudev.so.1") is loaded into this
// process.
inline bool libraryLoaded(const std::string& fileName)
{
    auto matches = [](dl_phdr_info* info, std::size_t, void* name) {
        return std::filesystem::path(info->dlpi_name).filename() == *static_cast<const std::string*>(name) ? 1 : 0;
    };
    std::string name = fileName;
    return dl_iterate_phdr(matches, &name) != 0;
}

} // namespace spindl::test
