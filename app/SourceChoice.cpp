/*
 * Turns the text that names what to play into an opened source, in two steps. readSourceChoice
 * sorts the text into automatic, built-in, drive or images, looking at the file system but opening
 * no drive or disc image. openSource then opens what was chosen: a drive directly, images and
 * built-in discs inside an ImageChanger. Failures come back as an empty result with a line in
 * `error`, except that the automatic choice falls back to the built-in discs instead of failing.
 */
#include "app/SourceChoice.h"

#include "app/CompanionSheet.h"
#include "app/FileUri.h"
#include "drive/disc/BuiltInDisc.h"
#include "drive/disc/CdromDiscovery.h"
#include "drive/disc/CdromSystem.h"
#include "drive/disc/ImageChanger.h"
#include "drive/disc/SoundFolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace spindl::app {

namespace {

// The parts of a disc set joined by ':'. A part that is only the scheme of
// a file URI belongs to the part after it: "file:///a.cue:file:///b.cue" is
// two sheets.
std::vector<std::string> splitAtColons(std::string_view text)
{
    // The example splits into "file", "///a.cue", "file" and "///b.cue"; each "file" is four
    // characters long and takes the next piece back with its colon. Empty pieces are kept, so
    // "a::b" gives three parts and an empty text gives one.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto colon = text.find(':', start);
        const std::string_view piece = text.substr(start, colon == std::string_view::npos ? text.npos : colon - start);
        const bool scheme = !parts.empty() && parts.back().size() == 4 && isFileUri(parts.back() + ":");
        if (scheme)
            parts.back() += ":" + std::string(piece);
        else
            parts.emplace_back(piece);
        if (colon == std::string_view::npos) return parts;
        start = colon + 1;
    }
}

// The disc image that plays when `path` is given: a folder or a sheet as it
// is, a disc image's data as discOfFile finds it.
std::optional<std::string> discImageOf(const std::string& path, std::string& error)
{
    std::error_code failed;
    // The error_code form keeps a failing lookup from throwing; it then counts as no folder. A
    // sheet is judged by its name alone, so a missing one passes here and is refused only when it
    // is opened.
    if (std::filesystem::is_directory(path, failed) || isSheetName(path)) return path;
    if (isImageData(path)) return discOfFile(path, error);
    error = "'" + path + "' is not a disc image: open a .cue sheet, a folder or a sound file";
    return std::nullopt;
}

void takeBuiltInDiscs(OpenedSource& opened, Clock& clock)
{
    auto changer = std::make_unique<ImageChanger>(clock, builtInImages());
    // The plain pointer is taken before the move; it stays good for as long as `source` owns the
    // changer, since moving a unique_ptr leaves the object where it is.
    opened.changer = changer.get();
    opened.source = std::move(changer);
}

} // namespace

// The order of the tests decides: the two keywords, then something that exists, then missing image
// data, then sheets joined by colons, and last a drive. A folder named "auto" therefore has to be
// given with more of its path, such as "./auto".
std::optional<SourceChoice> readSourceChoice(std::string_view text, std::string& error)
{
    SourceChoice choice;
    if (text == "auto") return choice;
    if (text == "virtual") {
        choice.kind = SourceChoice::Kind::builtIn;
        return choice;
    }
    if (text.empty()) {
        error = "no source named (auto, virtual, a CD drive such as /dev/sr0, a .cue sheet, a folder or a sound file)";
        return std::nullopt;
    }
    // A file or folder that is there is that, colons and all; a disc image's
    // data plays through the sheet beside it that names it.
    std::string uriError;
    const auto whole = pathNamed(text, uriError);
    std::error_code failed;
    // When the text names no path, the default file_status is neither a folder, a regular file nor
    // existing, so the tests below pass it by without touching `whole`.
    const auto status = whole ? std::filesystem::status(*whole, failed) : std::filesystem::file_status();
    if (std::filesystem::is_directory(status) ||
        (std::filesystem::is_regular_file(status) && (isSheetName(*whole) || isImageData(*whole)))) {
        const auto disc = discImageOf(*whole, error);
        if (!disc) return std::nullopt;
        choice.kind = SourceChoice::Kind::images;
        choice.images = {*disc};
        return choice;
    }
    // Without this a mistyped sound file would fall through to the end and be taken for a drive.
    if (whole && !std::filesystem::exists(status) && isImageData(*whole)) {
        error = "'" + *whole + "': no such file";
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (const std::string& part : splitAtColons(text)) {
        auto path = pathNamed(part, error);
        if (!path) return std::nullopt;
        paths.push_back(std::move(*path));
    }
    // One sheet among the parts makes the text a disc set, and then every part must be a sheet:
    // "a.cue:/dev/sr0" is refused for its second part. A single sheet that does not exist also
    // comes through here, as a set of one.
    if (std::any_of(paths.begin(), paths.end(), [](const std::string& path) { return isSheetName(path); })) {
        for (const std::string& path : paths) {
            if (!isSheetName(path)) {
                error = "'" + path + "' is not a .cue sheet; a disc set is .cue sheets joined by ':'";
                return std::nullopt;
            }
        }
        choice.kind = SourceChoice::Kind::images;
        choice.images = std::move(paths);
        return choice;
    }
    if (!whole) {
        error = uriError;
        return std::nullopt;
    }
    // The drive's path is not checked here; openSource finds out whether it opens.
    choice.kind = SourceChoice::Kind::drive;
    choice.drive = *whole;
    return choice;
}

std::optional<SourceChoice> readSourceChoice(const std::vector<std::string>& texts, std::string& error)
{
    // Keywords, drive paths and sheets joined by colons are understood only when the text stands
    // alone. In a longer list each text must be one disc image, and the first that is not refuses
    // the whole list.
    if (texts.size() == 1) return readSourceChoice(texts.front(), error);
    SourceChoice choice;
    if (texts.empty()) return choice;
    choice.kind = SourceChoice::Kind::images;
    for (const std::string& text : texts) {
        const auto path = pathNamed(text, error);
        const auto image = path ? discImageOf(*path, error) : std::nullopt;
        if (!image) return std::nullopt;
        choice.images.push_back(*image);
    }
    return choice;
}

std::unique_ptr<CueDisc> openDiscImage(const std::string& image, std::string& error,
                                       const SoundFileOpener& openSoundFile)
{
    std::error_code failed;
    // The folder test comes before the name test, so a folder whose name ends in ".cue" opens as a
    // folder.
    if (std::filesystem::is_directory(image, failed)) return openFolderDisc(image, error, openSoundFile);
    if (isSheetName(image)) return CueDisc::open(image, error, openSoundFile);
    return openSoundFileDisc(image, error, openSoundFile);
}

std::optional<OpenedSource> openSource(const SourceChoice& choice, Clock& clock, std::string& error,
                                       CdromSystem& system)
{
    OpenedSource opened;
    switch (choice.kind) {
    case SourceChoice::Kind::automatic: {
        std::string why;
        if (!choice.drive.empty()) {
            // A last drive that does not open is no error: its reason is dropped and the search
            // below goes on.
            if (auto drive = openCdromDrive(system, choice.drive, clock, why)) {
                opened.said = "playing the CD drive " + drive->path() + ", chosen last";
                opened.source = std::move(drive);
                return opened;
            }
        }
        if (auto drive = findCdromDrive(system, clock, why)) {
            opened.said = "playing the CD drive " + drive->path();
            opened.source = std::move(drive);
        } else {
            opened.said = why + "; playing the built-in discs";
            takeBuiltInDiscs(opened, clock);
        }
        return opened;
    }
    case SourceChoice::Kind::builtIn: takeBuiltInDiscs(opened, clock); return opened;
    case SourceChoice::Kind::drive:
        opened.source = openCdromDrive(system, choice.drive, clock, error);
        if (!opened.source) return std::nullopt;
        return opened;
    case SourceChoice::Kind::images: {
        std::vector<std::unique_ptr<DiscImage>> discs;
        for (const std::string& image : choice.images) {
            auto disc = openDiscImage(image, error);
            // One image that cannot be opened refuses the whole set; the discs opened before it
            // are released with the vector.
            if (!disc) return std::nullopt;
            opened.warnings.insert(opened.warnings.end(), disc->warnings().begin(), disc->warnings().end());
            // The key is the address of the table inside the disc. Moving the owning pointer into
            // the list and then the changer does not move the disc, so the key holds while the
            // changer keeps it.
            opened.imagePaths.emplace(&disc->toc(), disc->name());
            discs.push_back(std::move(disc));
        }
        auto changer = std::make_unique<ImageChanger>(clock, std::move(discs));
        opened.changer = changer.get();
        opened.source = std::move(changer);
        return opened;
    }
    }
    return std::nullopt;
}

} // namespace spindl::app
