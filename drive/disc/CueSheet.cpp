#include "drive/disc/CueSheet.h"

#include "drive/disc/DiscSource.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace spindl {

namespace {

constexpr std::string_view blanks = " \t";

struct TrackMode {
    std::string_view name;
    bool audio;
    int sectorBytes;
};

constexpr std::array trackModes{
    TrackMode{"AUDIO", true, 2352},       TrackMode{"MODE1/2048", false, 2048},
    TrackMode{"MODE1/2352", false, 2352}, TrackMode{"MODE2/2048", false, 2048},
    TrackMode{"MODE2/2324", false, 2324}, TrackMode{"MODE2/2336", false, 2336},
    TrackMode{"MODE2/2352", false, 2352}, TrackMode{"CDI/2336", false, 2336},
    TrackMode{"CDI/2352", false, 2352},
};

struct FileType {
    std::string_view name;
    CueFileType type;
};

constexpr std::array fileTypes{
    FileType{"BINARY", CueFileType::binary},
    FileType{"MOTOROLA", CueFileType::motorola},
    FileType{"WAVE", CueFileType::wave},
};

// Keywords that say nothing about where the sound is.
constexpr std::array ignoredKeywords{
    std::string_view{"REM"}, std::string_view{"CATALOG"}, std::string_view{"TITLE"},
    std::string_view{"PERFORMER"}, std::string_view{"SONGWRITER"}, std::string_view{"ISRC"},
    std::string_view{"FLAGS"}, std::string_view{"CDTEXTFILE"},
};

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::vector<std::string_view> wordsOf(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(blanks, at)) != std::string_view::npos) {
        const std::size_t end = std::min(line.find_first_of(blanks, at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// A whole number of 1 to `digits` digits.
std::optional<int> numberOf(std::string_view text, std::size_t digits)
{
    if (text.empty() || text.size() > digits) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// mm:ss:ff in sectors; minutes up to 4 digits.
std::optional<std::int64_t> timeOf(std::string_view text)
{
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto minutes = numberOf(text.substr(0, first), 4);
    const auto seconds = numberOf(text.substr(first + 1, second - first - 1), 2);
    const auto frames = numberOf(text.substr(second + 1), 2);
    if (!minutes || !seconds || !frames || *seconds >= 60 || *frames >= cd::framesPerSecond) return std::nullopt;
    return (static_cast<std::int64_t>(*minutes) * 60 + *seconds) * cd::framesPerSecond + *frames;
}

class Parser {
public:
    Parser(std::string_view path, std::string& error) : path_(path), error_(error) {}

    std::optional<CueSheet> run(std::string_view text);

private:
    bool fail(int line, const std::string& what)
    {
        error_ = std::string(path_) + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    bool line(std::string_view text);
    bool file(std::string_view rest);
    bool track(const std::vector<std::string_view>& words);
    bool index(const std::vector<std::string_view>& words);
    bool gap(const std::vector<std::string_view>& words, bool pregap);
    bool closeTrack();
    bool closeFile();

    std::string_view path_;
    std::string& error_;
    CueSheet sheet_;
    int line_ = 0;

    // Within the current track: the highest INDEX number so far (-1: none).
    int lastIndexNumber_ = -1;
    bool pregapSeen_ = false;
    bool postgapSeen_ = false;
    // Within the current file: the last index and the last INDEX 01.
    std::optional<CueIndex> lastInFile_;
    std::optional<CueIndex> lastStartInFile_;
    bool fileHasIndex_ = false;
};

std::optional<CueSheet> Parser::run(std::string_view text)
{
    static constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.starts_with(bom)) {
        text.remove_prefix(bom.size());
    } else if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        fail(1, "the sheet is UTF-16 text; save it as UTF-8");
        return std::nullopt;
    }
    while (!text.empty()) {
        ++line_;
        const std::size_t end = text.find('\n');
        std::string_view current = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!current.empty() && current.back() == '\r') current.remove_suffix(1);
        if (!line(current)) return std::nullopt;
    }
    line_ = std::max(line_, 1);
    if (!closeTrack() || !closeFile()) return std::nullopt;
    if (sheet_.tracks.empty()) {
        fail(line_, "no TRACK in the sheet");
        return std::nullopt;
    }
    return std::move(sheet_);
}

bool Parser::line(std::string_view text)
{
    const auto words = wordsOf(text);
    if (words.empty()) return true;
    const std::string keyword = upper(words[0]);
    if (std::find(ignoredKeywords.begin(), ignoredKeywords.end(), keyword) != ignoredKeywords.end()) return true;
    if (keyword == "FILE") return file(text.substr(static_cast<std::size_t>(words[0].data() - text.data()) + words[0].size()));
    if (keyword == "TRACK") return track(words);
    if (keyword == "INDEX") return index(words);
    if (keyword == "PREGAP") return gap(words, true);
    if (keyword == "POSTGAP") return gap(words, false);
    return fail(line_, "unknown keyword " + cueQuoted(words[0]));
}

bool Parser::file(std::string_view rest)
{
    if (!closeFile()) return false;
    const std::size_t start = rest.find_first_not_of(blanks);
    rest = start == std::string_view::npos ? std::string_view{} : rest.substr(start);
    std::string_view name;
    std::vector<std::string_view> after;
    if (rest.starts_with('"')) {
        const std::size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) return fail(line_, "FILE name without its closing quote");
        name = rest.substr(1, close - 1);
        after = wordsOf(rest.substr(close + 1));
    } else {
        // Unquoted: the name is everything before the last word, blanks and all.
        after = wordsOf(rest);
        if (after.size() >= 2) {
            name = rest.substr(0, static_cast<std::size_t>(after.back().data() - rest.data()));
            name = name.substr(0, name.find_last_not_of(blanks) + 1);
            after.erase(after.begin(), after.end() - 1);
        } else {
            after.clear();
        }
    }
    if (name.empty() || after.size() != 1) return fail(line_, "FILE needs a name and a type: FILE \"name\" BINARY");
    const std::string type = upper(after[0]);
    const auto known = std::find_if(fileTypes.begin(), fileTypes.end(), [&](const FileType& t) { return t.name == type; });
    if (known == fileTypes.end()) return fail(line_, "unknown FILE type " + cueQuoted(after[0]) + " (BINARY, MOTOROLA or WAVE)");
    sheet_.files.push_back(CueFile{std::string(name), known->type, line_});
    lastInFile_.reset();
    lastStartInFile_.reset();
    fileHasIndex_ = false;
    return true;
}

bool Parser::track(const std::vector<std::string_view>& words)
{
    if (sheet_.files.empty()) return fail(line_, "TRACK before any FILE");
    if (words.size() != 3) return fail(line_, "TRACK needs a number and a mode: TRACK 01 AUDIO");
    const auto number = numberOf(words[1], 3);
    if (!number) return fail(line_, "bad track number " + cueQuoted(words[1]));
    const std::string modeName = upper(words[2]);
    const auto mode = std::find_if(trackModes.begin(), trackModes.end(), [&](const TrackMode& m) { return m.name == modeName; });
    if (mode == trackModes.end()) return fail(line_, "unknown track mode " + cueQuoted(words[2]));
    if (!closeTrack()) return false;
    const int expected = static_cast<int>(sheet_.tracks.size()) + 1;
    if (*number != expected) {
        return fail(line_, "TRACK " + cueNumber(*number) + " where TRACK " + cueNumber(expected) + " was expected");
    }
    if (*number > cd::maxTracks) return fail(line_, "more than 99 tracks");
    CueTrack track;
    track.number = *number;
    track.audio = mode->audio;
    track.sectorBytes = mode->sectorBytes;
    track.mode = std::string(mode->name);
    track.line = line_; // index01.line stays 0 until its INDEX 01 comes
    sheet_.tracks.push_back(std::move(track));
    lastIndexNumber_ = -1;
    pregapSeen_ = postgapSeen_ = false;
    return true;
}

bool Parser::index(const std::vector<std::string_view>& words)
{
    if (sheet_.tracks.empty()) return fail(line_, "INDEX before any TRACK");
    if (words.size() != 3) return fail(line_, "INDEX needs a number and a time: INDEX 01 00:00:00");
    const auto number = numberOf(words[1], 2);
    if (!number) return fail(line_, "bad index number " + cueQuoted(words[1]));
    const auto sector = timeOf(words[2]);
    if (!sector) return fail(line_, "bad time " + cueQuoted(words[2]) + " (mm:ss:ff, seconds below 60, frames below 75)");

    CueTrack& track = sheet_.tracks.back();
    const std::string name = "INDEX " + cueNumber(*number);
    if (*number <= lastIndexNumber_) return fail(line_, name + " after INDEX " + cueNumber(lastIndexNumber_));
    if (*number >= 2 && lastIndexNumber_ < 1) return fail(line_, name + " before INDEX 01");
    lastIndexNumber_ = *number;

    const int file = static_cast<int>(sheet_.files.size()) - 1;
    const CueIndex entry{file, *sector, line_};
    if (lastInFile_ && *sector < lastInFile_->sector) {
        return fail(line_, name + " at " + cueTime(*sector) + " comes before the index at " +
                               cueTime(lastInFile_->sector) + " on line " + std::to_string(lastInFile_->line));
    }
    if (*number == 1 && lastStartInFile_ && *sector == lastStartInFile_->sector) {
        return fail(line_, name + " at " + cueTime(*sector) + " leaves TRACK " + cueNumber(track.number - 1) +
                               " empty: its INDEX 01 is at the same time");
    }
    if (!track.audio && sheet_.files.back().type == CueFileType::wave) {
        return fail(line_, "data TRACK " + cueNumber(track.number) + " (" + track.mode + ") in the WAVE file " +
                               cueQuoted(sheet_.files.back().name));
    }
    lastInFile_ = entry;
    if (!fileHasIndex_) sheet_.files.back().firstTrack = static_cast<int>(sheet_.tracks.size()) - 1;
    fileHasIndex_ = true;
    if (*number == 0) track.index00 = entry;
    if (*number == 1) {
        track.index01 = entry;
        lastStartInFile_ = entry;
    }
    return true;
}

bool Parser::gap(const std::vector<std::string_view>& words, bool pregap)
{
    const std::string name = pregap ? "PREGAP" : "POSTGAP";
    if (sheet_.tracks.empty()) return fail(line_, name + " before any TRACK");
    if (words.size() != 2) return fail(line_, name + " needs a time: " + name + " 00:02:00");
    const auto sectors = timeOf(words[1]);
    if (!sectors) return fail(line_, "bad time " + cueQuoted(words[1]) + " (mm:ss:ff, seconds below 60, frames below 75)");
    bool& seen = pregap ? pregapSeen_ : postgapSeen_;
    CueTrack& track = sheet_.tracks.back();
    if (seen) return fail(line_, "second " + name + " in TRACK " + cueNumber(track.number));
    seen = true;
    (pregap ? track.pregap : track.postgap) = *sectors;
    return true;
}

bool Parser::closeTrack()
{
    if (sheet_.tracks.empty() || sheet_.tracks.back().index01.line != 0) return true;
    const CueTrack& track = sheet_.tracks.back();
    return fail(track.line, "TRACK " + cueNumber(track.number) + " has no INDEX 01");
}

bool Parser::closeFile()
{
    if (sheet_.files.empty() || fileHasIndex_) return true;
    const CueFile& file = sheet_.files.back();
    return fail(file.line, "FILE " + cueQuoted(file.name) + " holds no INDEX");
}

} // namespace

std::optional<CueSheet> parseCueSheet(std::string_view path, std::string_view text, std::string& error)
{
    return Parser(path, error).run(text);
}

std::string cueNumber(int number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

std::string cueQuoted(std::string_view text)
{
    constexpr std::size_t most = 160;
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < most; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    if (text.size() > most) out += "...";
    return out + "\"";
}

std::string cueTime(std::int64_t sectors)
{
    const std::int64_t frames = sectors % cd::framesPerSecond;
    const std::int64_t seconds = sectors / cd::framesPerSecond;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60), static_cast<long long>(frames));
    return text;
}

} // namespace spindl
