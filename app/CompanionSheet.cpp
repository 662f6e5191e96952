#include "app/CompanionSheet.h"

#include "drive/disc/CueSheet.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace spindl::app {

namespace {

namespace fs = std::filesystem;

std::string lowerExtension(const fs::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension;
}

// Sheets are small; a file much larger is no sheet.
constexpr std::uintmax_t largestSheet = 1 << 20;

bool namesFile(const fs::path& sheet, const fs::path& file)
{
    std::error_code failed;
    if (fs::file_size(sheet, failed) > largestSheet || failed) return false;
    std::ifstream in(sheet, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    const auto parsed = parseCueSheet(sheet.string(), text, error);
    if (!parsed) return false;
    return std::any_of(parsed->files.begin(), parsed->files.end(), [&](const CueFile& entry) {
        std::error_code differs;
        return fs::equivalent(sheet.parent_path() / entry.name, file, differs);
    });
}

} // namespace

bool isImageData(const std::string& path)
{
    const std::string extension = lowerExtension(path);
    return extension == ".bin" || extension == ".wav" || extension == ".flac";
}

std::optional<std::string> sheetNaming(const std::string& dataFile, std::string& error)
{
    std::error_code failed;
    const fs::path file = fs::absolute(dataFile, failed);
    std::vector<std::string> naming;
    for (fs::directory_iterator entry(file.parent_path(), failed), end; !failed && entry != end;
         entry.increment(failed)) {
        if (lowerExtension(entry->path()) == ".cue" && namesFile(entry->path(), file))
            naming.push_back(entry->path().string());
    }
    std::sort(naming.begin(), naming.end());
    if (naming.size() == 1) return naming.front();
    const std::string name = file.filename().string();
    if (naming.empty()) {
        error = "'" + dataFile + "' is the sound of a disc image, and no .cue sheet beside it names it; open the " +
                "sheet that describes it";
    } else {
        error = "'" + dataFile + "' is named by several sheets; open one of them:";
        for (const std::string& sheet : naming) error += " '" + sheet + "'";
    }
    return std::nullopt;
}

} // namespace spindl::app
