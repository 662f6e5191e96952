#include "app/CoverLookup.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace spindl::app {

namespace {

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

} // namespace

std::string findCover(const std::string& sheetPath)
{
    namespace fs = std::filesystem;
    constexpr std::array<std::string_view, 6> names{"cover.jpg",  "cover.png", "folder.jpg",
                                                    "folder.png", "front.jpg", "front.png"};
    std::error_code failed;
    const fs::path folder = fs::absolute(fs::path(sheetPath), failed).parent_path();
    if (failed) return {};
    std::string found;
    std::size_t rank = names.size();
    for (fs::directory_iterator entry(folder, failed), end; !failed && entry != end; entry.increment(failed)) {
        const auto name = std::find(names.begin(), names.end(), lowerCase(entry->path().filename().string()));
        const auto at = static_cast<std::size_t>(name - names.begin());
        if (at >= rank || !entry->is_regular_file(failed)) continue;
        rank = at;
        found = entry->path().string();
    }
    return found;
}

} // namespace spindl::app
