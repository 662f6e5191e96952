/*
 * Finds the CUE sheet that belongs to a data file, so that opening the data file can open the
 * sheet instead. discOfFile() decides from the number of sheets that sheetsNaming() returns, and
 * that list comes from reading each sheet in the data file's folder and comparing its entries with
 * the file.
 */
#include "app/CompanionSheet.h"

#include "drive/AsciiText.h"
#include "drive/disc/CueDisc.h"
#include "drive/disc/SoundFolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace spindl::app {

namespace {

namespace fs = std::filesystem;

bool namesFile(const fs::path& sheet, const fs::path& file)
{
    std::string error;
    const auto parsed = readCueSheet(sheet.string(), error);
    if (!parsed) return false;
    // Compares the files themselves, not their names, so a link or another spelling of the path
    // still matches. An entry whose file is missing counts as no match.
    return std::any_of(parsed->files.begin(), parsed->files.end(), [&](const CueFile& entry) {
        std::error_code differs;
        return fs::equivalent(sheet.parent_path() / entry.name, file, differs);
    });
}

} // namespace

bool isImageData(const std::string& path)
{
    return ascii::sameLetters(fs::path(path).extension().string(), ".bin") || isSoundFileName(path);
}

std::vector<std::string> sheetsNaming(const std::string& dataFile)
{
    std::error_code failed;
    // Made absolute because a bare "album.bin" has an empty parent path, which could not be
    // listed.
    const fs::path file = fs::absolute(dataFile, failed);
    std::vector<std::string> naming;
    for (fs::directory_iterator entry(file.parent_path(), failed), end; !failed && entry != end;
         entry.increment(failed)) {
        if (isSheetName(entry->path().filename().string()) && namesFile(entry->path(), file))
            naming.push_back(entry->path().string());
    }
    // Directory order is unspecified; sorting keeps the list in the error message stable.
    std::sort(naming.begin(), naming.end());
    return naming;
}

std::optional<std::string> discOfFile(const std::string& dataFile, std::string& error)
{
    std::error_code failed;
    if (!fs::exists(dataFile, failed)) {
        error = "'" + dataFile + "': no such file";
        return std::nullopt;
    }
    const std::vector<std::string> naming = sheetsNaming(dataFile);
    if (naming.size() == 1) return naming.front();
    if (naming.size() > 1) {
        error = "'" + dataFile + "' is named by several sheets; open one of them:";
        for (const std::string& sheet : naming) error += " '" + sheet + "'";
        return std::nullopt;
    }
    if (isSoundFileName(dataFile)) return dataFile;
    error = "'" + dataFile + "' is the sound of a disc image, and no .cue sheet beside it names it; open the " +
            "sheet that describes it";
    return std::nullopt;
}

} // namespace spindl::app
