/*
 * Searches one folder, without descending into others, for a cover picture, and keeps the best
 * match by its place in a fixed list of names.
 */
#include "app/CoverLookup.h"

#include "drive/AsciiText.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace spindl::app {

std::string findCover(const std::string& imagePath)
{
    namespace fs = std::filesystem;
    constexpr std::array<std::string_view, 6> names{"cover.jpg",  "cover.png", "folder.jpg",
                                                    "folder.png", "front.jpg", "front.png"};
    std::error_code failed;
    const fs::path image = fs::absolute(fs::path(imagePath), failed);
    if (failed) return {};
    const fs::path folder = fs::is_directory(image, failed) ? image : image.parent_path();
    std::string found;
    // The place of the best match so far; lower is better, and one past the list means none. With
    // folder.jpg (2) found first, cover.png (1) replaces it, while front.jpg (4) is passed over. A
    // name outside the list gets 6 and can never win.
    std::size_t rank = names.size();
    for (fs::directory_iterator entry(folder, failed), end; !failed && entry != end; entry.increment(failed)) {
        const std::string file = entry->path().filename().string();
        const auto name = std::find_if(names.begin(), names.end(),
                                       [&file](std::string_view wanted) { return ascii::sameLetters(wanted, file); });
        const auto at = static_cast<std::size_t>(name - names.begin());
        if (at >= rank || !entry->is_regular_file(failed)) continue;
        rank = at;
        found = entry->path().string();
    }
    return found;
}

} // namespace spindl::app
