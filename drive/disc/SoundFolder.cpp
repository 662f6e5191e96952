/*
 * Sorts a folder's entries by name into sheets and sound files and turns them into a CueDisc. A
 * single sheet wins over the sound files beside it; without a sheet, the sound files become the
 * tracks in natural order. Reading the tracks and sheets is left to CueDisc, which also reports
 * its own errors.
 */
#include "drive/disc/SoundFolder.h"

#include "drive/AsciiText.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace spindl {

namespace {

bool endsWith(std::string_view name, std::string_view ending)
{
    // A name that is nothing but the ending does not count, so ".cue" alone is no sheet.
    if (name.size() <= ending.size()) return false;
    return ascii::sameLetters(name.substr(name.size() - ending.size()), ending);
}

// -1, 0 or 1 as `a` comes before, with or after `b` in natural order.
int naturalCompare(std::string_view a, std::string_view b)
{
    // `i` and `j` move separately, because equal numbers may be written with different lengths, as
    // in "007" and "7".
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (ascii::isDigit(a[i]) && ascii::isDigit(b[j])) {
            // Leading zeros aside, the longer run is the larger number.
            while (i + 1 < a.size() && a[i] == '0' && ascii::isDigit(a[i + 1])) ++i;
            while (j + 1 < b.size() && b[j] == '0' && ascii::isDigit(b[j + 1])) ++j;
            // The zero loops leave the last digit standing, so "00" still compares as 0.
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && ascii::isDigit(a[endA])) ++endA;
            while (endB < b.size() && ascii::isDigit(b[endB])) ++endB;
            // "2" against "10" is decided here, one digit against two. Comparing lengths and then
            // digits avoids converting to an integer, so a long run cannot overflow.
            if (endA - i != endB - j) return endA - i < endB - j ? -1 : 1;
            if (const int order = a.substr(i, endA - i).compare(b.substr(j, endB - j)); order != 0)
                return order < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        if (ascii::lower(a[i]) != ascii::lower(b[j])) return ascii::lower(a[i]) < ascii::lower(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // One name has run out; the one with characters left comes later.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

} // namespace

bool isSoundFileName(std::string_view name)
{
    constexpr std::array endings{".wav", ".wave", ".flac", ".aif", ".aiff", ".mp3"};
    return std::any_of(endings.begin(), endings.end(), [&](std::string_view ending) { return endsWith(name, ending); });
}

bool isSheetName(std::string_view name)
{
    return endsWith(name, ".cue");
}

bool naturalLess(std::string_view a, std::string_view b)
{
    const int order = naturalCompare(a, b);
    // Names equal in natural order fall back to their bytes, so "007" sorts before "7" and the
    // order does not depend on how the directory listed them.
    return order != 0 ? order < 0 : a < b;
}

FolderContents readFolder(const std::string& folder, std::string& why)
{
    namespace fs = std::filesystem;
    FolderContents contents;
    std::error_code failed;
    for (fs::directory_iterator entry(folder, failed), end; !failed && entry != end; entry.increment(failed)) {
        const std::string name = entry->path().filename().string();
        std::error_code notFolder;
        // The folder test has its own error code, so an entry whose type cannot be read does not
        // end the loop. Such an entry counts as no folder and is kept by name.
        if (name.starts_with('.') || entry->is_directory(notFolder)) continue;
        if (isSheetName(name)) contents.sheets.push_back(name);
        if (isSoundFileName(name)) contents.soundFiles.push_back(name);
    }
    // A failure partway discards the names already gathered, so a partial list is not taken for
    // the whole folder.
    if (failed) {
        why = failed.message();
        return {};
    }
    std::sort(contents.sheets.begin(), contents.sheets.end(), naturalLess);
    std::sort(contents.soundFiles.begin(), contents.soundFiles.end(), naturalLess);
    return contents;
}

std::unique_ptr<CueDisc> openFolderDisc(const std::string& folder, std::string& error,
                                        const SoundFileOpener& openSoundFile)
{
    std::string why;
    const FolderContents contents = readFolder(folder, why);
    // Sets `error` and yields null, so each refusal below is a single return.
    const auto refuse = [&](const std::string& what) {
        error = folder + ": " + what;
        return nullptr;
    };
    if (!why.empty()) return refuse("cannot read the folder: " + why);
    if (contents.sheets.size() == 1) {
        return CueDisc::open((std::filesystem::path(folder) / contents.sheets.front()).string(), error, openSoundFile);
    }
    if (contents.sheets.size() > 1) {
        std::string names;
        for (const std::string& sheet : contents.sheets) names += " " + cueQuoted(sheet);
        return refuse("several .cue sheets here; open one of them:" + names);
    }
    if (contents.soundFiles.empty()) return refuse("no .cue sheet and no sound file here");
    return CueDisc::openSoundFiles(folder, folder, contents.soundFiles, error, openSoundFile);
}

std::unique_ptr<CueDisc> openSoundFileDisc(const std::string& path, std::string& error,
                                           const SoundFileOpener& openSoundFile)
{
    const std::filesystem::path file(path);
    // "/music/a.wav" is split into the folder "/music" and the one-entry list "a.wav".
    return CueDisc::openSoundFiles(path, file.parent_path().string(), {file.filename().string()}, error, openSoundFile);
}

} // namespace spindl
