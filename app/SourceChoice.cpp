#include "app/SourceChoice.h"

#include "app/CompanionSheet.h"
#include "drive/disc/BuiltInDisc.h"
#include "drive/disc/CdromDiscovery.h"
#include "drive/disc/CdromSystem.h"
#include "drive/disc/CueDisc.h"
#include "drive/disc/ImageChanger.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace spindl::app {

namespace {

bool isSheet(std::string_view path)
{
    constexpr std::string_view ending = ".cue";
    if (path.size() <= ending.size()) return false;
    const auto tail = path.substr(path.size() - ending.size());
    return std::equal(tail.begin(), tail.end(), ending.begin(),
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

std::vector<std::string> splitAtColons(std::string_view text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto colon = text.find(':', start);
        parts.emplace_back(text.substr(start, colon == std::string_view::npos ? text.npos : colon - start));
        if (colon == std::string_view::npos) return parts;
        start = colon + 1;
    }
}

void takeBuiltInDiscs(OpenedSource& opened, Clock& clock)
{
    auto changer = std::make_unique<ImageChanger>(clock, builtInImages());
    opened.changer = changer.get();
    opened.source = std::move(changer);
}

} // namespace

std::optional<SourceChoice> readSourceChoice(std::string_view text, std::string& error)
{
    SourceChoice choice;
    if (text == "auto") return choice;
    if (text == "virtual") {
        choice.kind = SourceChoice::Kind::builtIn;
        return choice;
    }
    if (text.empty()) {
        error = "no source named (auto, virtual, a CD drive such as /dev/sr0, or .cue sheets)";
        return std::nullopt;
    }
    // A file that is there is that file, colons and all; a disc image's sound
    // file plays through the sheet beside it that names it.
    std::error_code failed;
    const std::string whole(text);
    if (std::filesystem::is_regular_file(whole, failed)) {
        if (isSheet(whole) || isImageData(whole)) {
            const auto sheet = isSheet(whole) ? std::optional<std::string>(whole) : sheetNaming(whole, error);
            if (!sheet) return std::nullopt;
            choice.kind = SourceChoice::Kind::sheets;
            choice.sheets = {*sheet};
            return choice;
        }
    } else if (isImageData(whole)) {
        error = "'" + whole + "': no such file";
        return std::nullopt;
    }
    const auto parts = splitAtColons(text);
    if (std::any_of(parts.begin(), parts.end(), [](const std::string& part) { return isSheet(part); })) {
        for (const std::string& part : parts) {
            if (!isSheet(part)) {
                error = "'" + part + "' is not a .cue sheet; a disc set is .cue sheets joined by ':'";
                return std::nullopt;
            }
        }
        choice.kind = SourceChoice::Kind::sheets;
        choice.sheets = parts;
        return choice;
    }
    choice.kind = SourceChoice::Kind::drive;
    choice.drive = std::string(text);
    return choice;
}

std::optional<OpenedSource> openSource(const SourceChoice& choice, Clock& clock,
                                       const std::function<void(const std::string&)>& report, std::string& error)
{
    OpenedSource opened;
    switch (choice.kind) {
    case SourceChoice::Kind::automatic: {
        std::string why;
        if (auto drive = findCdromDrive(linuxCdromSystem(), clock, report, why)) {
            opened.said = "playing the CD drive " + drive->path();
            opened.source = std::move(drive);
        } else {
            opened.said = why + "; playing the built-in discs";
            takeBuiltInDiscs(opened, clock);
        }
        return opened;
    }
    case SourceChoice::Kind::builtIn:
        takeBuiltInDiscs(opened, clock);
        return opened;
    case SourceChoice::Kind::drive:
        opened.source = openCdromDrive(linuxCdromSystem(), choice.drive, clock, report, error);
        if (!opened.source) return std::nullopt;
        return opened;
    case SourceChoice::Kind::sheets: {
        std::vector<std::unique_ptr<DiscImage>> discs;
        for (const std::string& sheet : choice.sheets) {
            auto disc = CueDisc::open(sheet, error);
            if (!disc) return std::nullopt;
            opened.warnings.insert(opened.warnings.end(), disc->warnings().begin(), disc->warnings().end());
            opened.sheetPaths.emplace(&disc->toc(), sheet);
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
