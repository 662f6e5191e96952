/*
 * Turns the text of a cue sheet into a CueSheet in two passes, or refuses it with one error naming
 * the path and line. The first pass splits the text into lines and reads each on its own into a
 * variant record, stopping at the first line it cannot read. The second, SheetRules, visits those
 * records in sheet order and applies the rules that tie lines together, filling the sheet as it
 * goes. Lesser troubles become warnings in the sheet and the reading goes on. Many records hold
 * views into the text, so the text must stay alive and unchanged until the second pass ends.
 */
#include "drive/disc/CueSheet.h"

#include "drive/disc/DiscSource.h"
#include "drive/disc/TextDecoder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <variant>

namespace spindl {

namespace {

// Carriage returns are not among the blanks: readLines strips them from the line's end before any
// word is split off.
constexpr std::string_view blanks = " \t";

// A row of the mode table; readTrack copies the matching row into its record, and the TRACK rule
// then copies its values into the CueTrack.
struct TrackMode {
    std::string_view name;
    bool audio;
    int sectorBytes;
};

// Names are in upper case because readTrack raises the written mode before comparing. An audio
// sector is 588 frames of 4 bytes, hence 2352; data sectors take up different sizes depending on
// the mode.
constexpr std::array trackModes{
    TrackMode{"AUDIO", true, 2352},       TrackMode{"MODE1/2048", false, 2048}, TrackMode{"MODE1/2352", false, 2352},
    TrackMode{"MODE2/2048", false, 2048}, TrackMode{"MODE2/2324", false, 2324}, TrackMode{"MODE2/2336", false, 2336},
    TrackMode{"MODE2/2352", false, 2352}, TrackMode{"CDI/2336", false, 2336},   TrackMode{"CDI/2352", false, 2352},
};

struct FileType {
    std::string_view name;
    CueFileType type;
};

// Searched both ways: by name when a FILE line is read, by type when nameOf words an error.
constexpr std::array fileTypes{
    FileType{"BINARY", CueFileType::binary}, FileType{"MOTOROLA", CueFileType::motorola},
    FileType{"WAVE", CueFileType::wave},     FileType{"FLAC", CueFileType::flac},
    FileType{"AIFF", CueFileType::aiff},     FileType{"MP3", CueFileType::mp3},
};

// Shown in the fault for an unknown type. It is written out by hand, so a type added to fileTypes
// has to be added here too.
constexpr std::string_view fileTypeList = "BINARY, MOTOROLA, WAVE, FLAC, AIFF or MP3";

std::string_view nameOf(CueFileType type)
{
    for (const FileType& known : fileTypes) {
        if (known.type == type) return known.name;
    }
    // Reached only for a type that has no row in fileTypes.
    return "?";
}

// The flags that pass without a warning. Only PRE changes the sheet; the others are listed so that
// readFlags does not report them as unknown.
constexpr std::array trackFlags{std::string_view{"DCP"}, std::string_view{"4CH"}, std::string_view{"PRE"},
                                std::string_view{"SCMS"}, std::string_view{"DATA"}};

// The session gap of a multi-session disc ends the first session here.
constexpr std::string_view leadOutRemark = "LEAD-OUT";
// Compared, like leadOutRemark, with the upper-cased second word of a REM line.
constexpr std::string_view sessionRemark = "SESSION";

// Raises ASCII letters only, so the result does not depend on the locale and the bytes of
// multi-byte characters stay as they are. The result is a copy: views meant to point into the
// sheet must be taken from the original words.
std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Splits at runs of blanks and gives views into `line` itself, not copies. readLine and readFile
// depend on that when they subtract data pointers to find where a word stands.
std::vector<std::string_view> wordsOf(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(blanks, at)) != std::string_view::npos) {
        // The last word has no blank after it; find_first_of then gives npos, which min brings
        // down to the end of the line.
        const std::size_t end = std::min(line.find_first_of(blanks, at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A whole number of 1 to `digits` digits.
std::optional<int> numberOf(std::string_view text, std::size_t digits)
{
    // The length limit also keeps the sum below within an int: callers allow at most 3 digits, so
    // 999 is the largest value. Leading zeros count as digits, so \"001\" passes a limit of 3 and
    // \"0001\" does not.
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
    return cd::readMsf(text, 4);
}

const std::string badTime = " (mm:ss:ff, seconds below 60, frames below 75)";

// The value of a title line: the text between its quotes (up to the last
// one, so a quote inside stays), or the rest of the line without quotes.
std::string_view valueOf(std::string_view rest)
{
    // For example, \"Say \"Hi\"\" gives Say \"Hi\", since the last quote is taken as the closing
    // one; whatever follows that quote is dropped.
    rest = trimmed(rest);
    if (rest.starts_with('"')) {
        const std::size_t close = rest.rfind('"');
        // When the opening quote is the only one, rfind finds it again at 0. The title is then
        // everything after it.
        return close == 0 ? rest.substr(1) : rest.substr(1, close - 1);
    }
    return rest;
}

// An ISRC: two letters, three letters or digits, seven digits.
bool isIsrc(std::string_view code)
{
    if (code.size() != 12) return false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        const bool digit = c >= '0' && c <= '9';
        const bool letter = c >= 'A' && c <= 'Z';
        // Positions 0 and 1 must be letters, 2 to 4 letters or digits, 5 to 11 digits. Only upper
        // case counts as a letter here, so readIsrc raises the code first.
        if (i < 2 ? !letter : i < 5 ? !(letter || digit) : !digit) return false;
    }
    return true;
}

// ---- Each line read on its own ----
// What a line says, with the faults that its own words show. The rules that
// tie lines together are the next pass's.

struct FileLine {
    // A view into the sheet's text; the FILE rule makes the copy that the CueSheet keeps.
    std::string_view name;
    CueFileType type;
};
struct TrackLine {
    int number;
    // Kept beside the number so that an error can quote \"001\" as the user wrote it.
    std::string_view written; // the number as written
    TrackMode mode;
};
struct IndexLine {
    int number;
    std::int64_t sector;
};
// One record for both keywords, since their rules differ only in which field and which seen flag
// they touch.
struct GapLine {
    bool pregap; // else POSTGAP
    std::int64_t sectors;
};
struct LeadOutLine {
    std::int64_t sector;
};
struct SessionLine {
    int number;
};
// Carries both places the value could go. Whether a title is the disc's or a track's depends on
// the lines before it, so the second pass chooses between the two pointers.
struct TextLine {
    std::string DiscInfo::*disc;
    std::string TrackInfo::*track;
    std::string value; // UTF-8
};
struct CatalogLine {
    std::string code;
};
// A bad code is not made a SkippedLine at once, because a line standing before any TRACK gets a
// different warning, and only the second pass knows that.
struct IsrcLine {
    std::optional<std::string> code; // nullopt: not an ISRC
    std::string_view written;
};
// Unknown flags travel as views to the second pass, which warns of them one by one, or of the
// whole line if no TRACK has come yet.
struct FlagsLine {
    bool preEmphasis;
    std::vector<std::string_view> unknown;
};
// A line skipped, and what the user is told of it.
struct SkippedLine {
    std::string warning;
};
// A line that cannot be read: the sheet is refused.
struct FaultyLine {
    std::string fault;
};

using LineContent = std::variant<std::monostate, FileLine, TrackLine, IndexLine, GapLine, LeadOutLine, SessionLine,
                                 TextLine, CatalogLine, IsrcLine, FlagsLine, SkippedLine, FaultyLine>;

struct SheetLine {
    int number = 0; // from 1
    LineContent content;
};

// One line: its words (the first is the keyword) and the text after the
// keyword.
struct Words {
    std::vector<std::string_view> words;
    std::string_view rest;
};

FaultyLine faulty(std::string what)
{
    return FaultyLine{std::move(what)};
}

// The encoding parameter goes unused here and in most readers; it is there so that they all fit
// the one LineReader pointer type.
LineContent readFile(const Words& line, TextEncoding)
{
    std::string_view rest = trimmed(line.rest);
    std::string_view name;
    std::vector<std::string_view> after;
    if (rest.starts_with('"')) {
        // The first quote after the opening one closes the name, unlike in valueOf, because the
        // file type still has to follow it.
        const std::size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) return faulty("FILE name without its closing quote");
        name = rest.substr(1, close - 1);
        after = wordsOf(rest.substr(close + 1));
    } else {
        // Unquoted: the name is everything before the last word, blanks and all.
        after = wordsOf(rest);
        if (after.size() >= 2) {
            // Both pointers lie in the same line, so their difference is where the last word
            // starts. With my disc.bin BINARY that is 12; the cut leaves \"my disc.bin \" and the
            // next line drops the trailing blank.
            name = rest.substr(0, static_cast<std::size_t>(after.back().data() - rest.data()));
            name = name.substr(0, name.find_last_not_of(blanks) + 1);
            // Keeps only the last word, the type, so that the check below sees one word after the
            // name just as in the quoted form.
            after.erase(after.begin(), after.end() - 1);
        } else {
            // A single word cannot be both name and type; with the list emptied and no name, the
            // check below refuses the line.
            after.clear();
        }
    }
    if (name.empty() || after.size() != 1) return faulty("FILE needs a name and a type: FILE \"name\" BINARY");
    const std::string type = upper(after[0]);
    const auto known =
        std::find_if(fileTypes.begin(), fileTypes.end(), [&](const FileType& t) { return t.name == type; });
    if (known == fileTypes.end()) {
        return faulty("unknown FILE type " + cueQuoted(after[0]) + " (" + std::string(fileTypeList) + ")");
    }
    return FileLine{name, known->type};
}

LineContent readTrack(const Words& line, TextEncoding)
{
    const auto& words = line.words;
    if (words.size() != 3) return faulty("TRACK needs a number and a mode: TRACK 01 AUDIO");
    const auto number = numberOf(words[1], 3);
    // Only 0 is refused here. Three digits are let through so that TRACK 100 after TRACK 99 is
    // reported by the TRACK rule as too many tracks, not as a malformed number.
    if (!number || *number == 0) return faulty("bad track number " + cueQuoted(words[1]));
    const std::string modeName = upper(words[2]);
    const auto mode =
        std::find_if(trackModes.begin(), trackModes.end(), [&](const TrackMode& m) { return m.name == modeName; });
    if (mode == trackModes.end()) return faulty("unknown track mode " + cueQuoted(words[2]));
    return TrackLine{*number, words[1], *mode};
}

LineContent readIndex(const Words& line, TextEncoding)
{
    const auto& words = line.words;
    if (words.size() != 3) return faulty("INDEX needs a number and a time: INDEX 01 00:00:00");
    const auto number = numberOf(words[1], 2);
    // Zero is valid, since INDEX 00 marks the stretch before a track's start.
    if (!number) return faulty("bad index number " + cueQuoted(words[1]));
    const auto sector = timeOf(words[2]);
    if (!sector) return faulty("bad time " + cueQuoted(words[2]) + badTime);
    return IndexLine{*number, *sector};
}

LineContent readGap(const Words& line, bool pregap)
{
    const std::string name = pregap ? "PREGAP" : "POSTGAP";
    if (line.words.size() != 2) return faulty(name + " needs a time: " + name + " 00:02:00");
    const auto sectors = timeOf(line.words[1]);
    if (!sectors) return faulty("bad time " + cueQuoted(line.words[1]) + badTime);
    return GapLine{pregap, *sectors};
}

LineContent readPregap(const Words& line, TextEncoding)
{
    return readGap(line, true);
}
LineContent readPostgap(const Words& line, TextEncoding)
{
    return readGap(line, false);
}

// A remark says nothing, except the two that tell the sessions of a disc:
// REM LEAD-OUT mm:ss:ff, where the first session ends, and REM SESSION nn.
LineContent readRemark(const Words& line, TextEncoding)
{
    // An ordinary remark, REM alone included, gives the empty record and is dropped without a
    // warning.
    if (line.words.size() < 2) return {};
    const std::string what = upper(line.words[1]);
    if (what == leadOutRemark) {
        if (line.words.size() != 3) return faulty("REM LEAD-OUT needs a time: REM LEAD-OUT 40:00:00");
        const auto sector = timeOf(line.words[2]);
        if (!sector) return faulty("bad time " + cueQuoted(line.words[2]) + badTime);
        return LeadOutLine{*sector};
    }
    if (what == sessionRemark) {
        // A bad session number costs only a warning, while a bad lead-out time refuses the sheet,
        // as that time decides where a track ends.
        const auto number = line.words.size() == 3 ? numberOf(line.words[2], 2) : std::nullopt;
        if (!number) return SkippedLine{"REM SESSION needs a number: REM SESSION 02; line skipped"};
        return SessionLine{*number};
    }
    return {};
}

// The two member pointers are template arguments, so each text keyword becomes a plain function
// that fits the keyword table. The value comes from the rest of the line, not from its words,
// which keeps the blanks inside a title as written.
template <std::string DiscInfo::*disc, std::string TrackInfo::*track>
LineContent readText(const Words& line, TextEncoding encoding)
{
    return TextLine{disc, track, printableLine(toUtf8(valueOf(line.rest), encoding))};
}

LineContent readCatalog(const Words& line, TextEncoding)
{
    // A missing or extra word gives an empty code, which fails the length test below along with
    // every other malformed number.
    const std::string_view code = line.words.size() == 2 ? line.words[1] : std::string_view{};
    if (code.size() != 13 || code.find_first_not_of("0123456789") != std::string_view::npos) {
        return SkippedLine{"CATALOG needs 13 digits; " + cueQuoted(trimmed(line.rest)) + " skipped"};
    }
    return CatalogLine{std::string(code)};
}

LineContent readIsrc(const Words& line, TextEncoding)
{
    // Any word count other than two gives an empty code, which isIsrc refuses by its length; the
    // record then holds nullopt and the text to quote.
    const std::string code = line.words.size() == 2 ? upper(line.words[1]) : std::string{};
    return IsrcLine{isIsrc(code) ? std::optional(code) : std::nullopt, trimmed(line.rest)};
}

LineContent readFlags(const Words& line, TextEncoding)
{
    FlagsLine flags{false, {}};
    for (std::size_t i = 1; i < line.words.size(); ++i) {
        const std::string flag = upper(line.words[i]);
        if (std::find(trackFlags.begin(), trackFlags.end(), flag) == trackFlags.end()) {
            // The flag is pushed as written, not upper-cased: `flag` dies at the end of this turn
            // of the loop, while the view into the sheet lives on.
            flags.unknown.push_back(line.words[i]);
        } else if (flag == "PRE") {
            flags.preEmphasis = true;
        }
    }
    return flags;
}

LineContent readNothing(const Words&, TextEncoding)
{
    // An empty initializer makes the variant's first alternative, std::monostate, which readLines
    // takes to mean that the line says nothing. Another type put first in LineContent would break
    // that.
    return {};
}

using LineReader = LineContent (*)(const Words&, TextEncoding);

// The keywords and what each says. The CD-Text keywords of the CDRWIN family
// that no title needs are skipped, as is a CD-Text file: the sheet's own
// lines say all that is shown.
LineReader readerOf(std::string_view keyword)
{
    struct Keyword {
        std::string_view name;
        LineReader reader;
    };
    static constexpr std::array keywords{
        Keyword{"FILE", readFile},
        Keyword{"TRACK", readTrack},
        Keyword{"INDEX", readIndex},
        Keyword{"PREGAP", readPregap},
        Keyword{"POSTGAP", readPostgap},
        Keyword{"REM", readRemark},
        Keyword{"TITLE", readText<&DiscInfo::title, &TrackInfo::title>},
        Keyword{"PERFORMER", readText<&DiscInfo::performer, &TrackInfo::performer>},
        Keyword{"SONGWRITER", readText<&DiscInfo::songwriter, &TrackInfo::songwriter>},
        Keyword{"CATALOG", readCatalog},
        Keyword{"ISRC", readIsrc},
        Keyword{"FLAGS", readFlags},
        Keyword{"CDTEXTFILE", readNothing},
        Keyword{"COMPOSER", readNothing},
        Keyword{"ARRANGER", readNothing},
        Keyword{"MESSAGE", readNothing},
        Keyword{"DISC_ID", readNothing},
        Keyword{"GENRE", readNothing},
        Keyword{"TOC_INFO1", readNothing},
        Keyword{"TOC_INFO2", readNothing},
        Keyword{"UPC_EAN", readNothing},
        Keyword{"SIZE_INFO", readNothing},
    };
    // The comparison is exact, so the caller passes the keyword in upper case.
    for (const Keyword& known : keywords) {
        if (known.name == keyword) return known.reader;
    }
    // Null differs from readNothing: readLine turns it into a warning, while the keywords mapped
    // to readNothing are dropped silently.
    return nullptr;
}

// Gives the empty record for a blank line, a fault for a line with a NUL byte, a skipped record
// for an unknown keyword, and otherwise whatever the keyword's reader returns.
LineContent readLine(std::string_view text, TextEncoding titles)
{
    if (text.find('\0') != std::string_view::npos) return faulty("a NUL byte in the line; a sheet is plain text");
    Words line{wordsOf(text), {}};
    if (line.words.empty()) return {};
    const std::string_view keyword = line.words[0];
    // The keyword may be indented, so its place is worked out from the pointers: in \"  TITLE
    // Foo\" it starts at 2 and is 5 long, and the rest is \" Foo\".
    line.rest = text.substr(static_cast<std::size_t>(keyword.data() - text.data()) + keyword.size());
    const LineReader reader = readerOf(upper(keyword));
    if (reader == nullptr) return SkippedLine{"unknown keyword " + cueQuoted(keyword) + ", line skipped"};
    return reader(line, titles);
}

// The lines that say something, up to the first that cannot be read; and
// how many lines the sheet has.
struct SheetLines {
    std::vector<SheetLine> lines;
    int count = 0;
};

// Lines that say nothing are left out of the list but still counted, so the numbers in messages
// match the sheet as an editor shows it.
SheetLines readLines(std::string_view text, TextEncoding titles)
{
    SheetLines read;
    while (!text.empty()) {
        ++read.count;
        const std::size_t end = text.find('\n');
        std::string_view current = text.substr(0, end);
        // A last line without a newline uses up all that remains; a newline at the very end starts
        // no further line, so \"a\\nb\\n\" counts as 2.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!current.empty() && current.back() == '\r') current.remove_suffix(1);
        LineContent content = readLine(current, titles);
        if (std::holds_alternative<std::monostate>(content)) continue;
        const bool fault = std::holds_alternative<FaultyLine>(content);
        read.lines.push_back({read.count, std::move(content)});
        // Nothing after a fault can matter, since the second pass stops there at the latest. The
        // lines before it are kept because one of them may break a rule across lines, and that
        // earlier error is the one to report.
        if (fault) break;
    }
    return read;
}

// ---- The rules across lines, in one pass over the lines read ----

class SheetRules {
public:
    // Holds the path as a view and the error by reference, so both must outlive the object. An
    // object is good for one run, which moves the finished sheet out.
    SheetRules(std::string_view path, std::string& error) : path_(path), error_(error) {}

    std::optional<CueSheet> run(const SheetLines& read);

private:
    // Returns false so that a rule can end with `return fail(...)`; run then stops. warn returns
    // true for the same reason, and the reading goes on.
    bool fail(int line, const std::string& what)
    {
        error_ = std::string(path_) + ":" + std::to_string(line) + ": " + what;
        return false;
    }
    bool fail(const std::string& what) { return fail(line_, what); }
    bool warn(int line, const std::string& what)
    {
        sheet_.warnings.push_back(std::string(path_) + ":" + std::to_string(line) + ": " + what);
        return true;
    }
    bool warn(const std::string& what) { return warn(line_, what); }

    // std::visit picks the overload for each record's type, so a new alternative in LineContent
    // needs a take of its own before the code compiles.
    bool take(std::monostate) { return true; }
    bool take(const FileLine& line);
    bool take(const TrackLine& line);
    bool take(const IndexLine& line);
    bool take(const GapLine& line);
    bool take(const LeadOutLine& line);
    bool take(const SessionLine& line);
    bool take(const TextLine& line);
    bool take(const CatalogLine& line);
    bool take(const IsrcLine& line);
    bool take(const FlagsLine& line);
    bool take(const SkippedLine& line) { return warn(line.warning); }
    bool take(const FaultyLine& line) { return fail(line.fault); }
    bool closeTrack();
    bool closeFile();
    bool finish(int lines);

    std::string_view path_;
    std::string& error_;
    CueSheet sheet_;
    // The sheet line being taken. The one-argument fail and warn report it, and it is stored in
    // the files, tracks and indexes for later messages.
    int line_ = 0;

    // Within the current track: the highest INDEX number so far (-1: none).
    int lastIndexNumber_ = -1;
    // Separate flags, since the time cannot tell: a second PREGAP is refused even when the first
    // was 00:00:00. Both flags are cleared at each TRACK.
    bool pregapSeen_ = false;
    bool postgapSeen_ = false;
    // Within the current file: the last index and the last INDEX 01.
    std::optional<CueIndex> lastInFile_;
    std::optional<CueIndex> lastStartInFile_;
    // Not the same as lastInFile_ being set: a lead-out sets that too, but does not count as an
    // INDEX of the file.
    bool fileHasIndex_ = false;
    // REM SESSION 02 or later came before this track (-1: not yet).
    int secondSession_ = -1;
};

std::optional<CueSheet> SheetRules::run(const SheetLines& read)
{
    for (const SheetLine& line : read.lines) {
        line_ = line.number;
        if (!std::visit([this](const auto& content) { return take(content); }, line.content)) return std::nullopt;
    }
    if (!finish(std::max(read.count, 1))) return std::nullopt;
    return std::move(sheet_);
}

bool SheetRules::take(const FileLine& line)
{
    // Checks the previous file, so it has to run before the new one is added. The current track is
    // deliberately left unchecked: it may have its INDEX 00 in one file and its INDEX 01 in the
    // next.
    if (!closeFile()) return false;
    sheet_.files.push_back(CueFile{std::string(line.name), line.type, line_});
    // Index times start again in every file, so times from the previous file must not be compared
    // with those of this one.
    lastInFile_.reset();
    lastStartInFile_.reset();
    fileHasIndex_ = false;
    return true;
}

bool SheetRules::take(const TrackLine& line)
{
    if (sheet_.files.empty()) return fail("TRACK before any FILE");
    // Looks at the last track in the list, so it has to come before the new one is added.
    if (!closeTrack()) return false;
    if (sheet_.tracks.empty()) {
        // The first track may carry any number up to the limit, with a warning if it is not 1.
        // Later ones must each be one higher: after a first TRACK 05 only TRACK 06 is accepted.
        if (line.number > cd::maxTracks) return fail("bad track number " + cueQuoted(line.written));
        if (line.number != 1)
            warn("the first track is TRACK " + cueNumber(line.number) + "; the tracks are counted from 1");
    } else {
        const int expected = sheet_.tracks.back().number + 1;
        if (line.number != expected) {
            return fail("TRACK " + cueNumber(line.number) + " where TRACK " + cueNumber(expected) + " was expected");
        }
        if (line.number > cd::maxTracks) return fail("more than 99 tracks");
    }
    CueTrack track;
    track.number = line.number;
    track.audio = line.mode.audio;
    track.sectorBytes = line.mode.sectorBytes;
    track.mode = std::string(line.mode.name);
    track.line = line_; // index01.line stays 0 until its INDEX 01 comes
    sheet_.tracks.push_back(std::move(track));
    // Keeps info.tracks the same length as sheet_.tracks, so the last entry of each belongs to the
    // current track; the title, ISRC and FLAGS rules count on it.
    sheet_.info.tracks.emplace_back();
    lastIndexNumber_ = -1;
    pregapSeen_ = postgapSeen_ = false;
    return true;
}

bool SheetRules::take(const IndexLine& line)
{
    if (sheet_.tracks.empty()) return fail("INDEX before any TRACK");
    CueTrack& track = sheet_.tracks.back();
    const std::string name = "INDEX " + cueNumber(line.number);
    // Numbers within a track must rise but may leave gaps above 01: 00, 01, 03 passes, while 00,
    // 02 is refused by the next test. Starting from -1 lets INDEX 00 come first.
    if (line.number <= lastIndexNumber_) return fail(name + " after INDEX " + cueNumber(lastIndexNumber_));
    if (line.number >= 2 && lastIndexNumber_ < 1) return fail(name + " before INDEX 01");
    lastIndexNumber_ = line.number;

    // The index belongs to the latest FILE, which exists because no track is accepted before one.
    const int file = static_cast<int>(sheet_.files.size()) - 1;
    const CueIndex entry{file, line.sector, line_};
    // Equal times pass, so an INDEX 01 may stand at the same time as its own INDEX 00. The earlier
    // entry may also be the lead-out, told apart by its line number.
    if (lastInFile_ && line.sector < lastInFile_->sector) {
        return fail(name + " at " + cd::msfText(line.sector) + " comes before the " +
                    (sheet_.leadOut && lastInFile_->line == sheet_.leadOut->line ? "lead-out" : "index") + " at " +
                    cd::msfText(lastInFile_->sector) + " on line " + std::to_string(lastInFile_->line));
    }
    // lastStartInFile_ is the INDEX 01 of the track before, as a track has just one. Two starts at
    // 10:00:00 in one file would leave that track no sectors.
    if (line.number == 1 && lastStartInFile_ && line.sector == lastStartInFile_->sector) {
        return fail(name + " at " + cd::msfText(line.sector) + " leaves TRACK " + cueNumber(track.number - 1) +
                    " empty: its INDEX 01 is at the same time");
    }
    const CueFile& current = sheet_.files.back();
    // Tested at the INDEX and not at the TRACK, because a FILE line between the two can change
    // which file the track's data is in.
    if (!track.audio && isSoundFile(current.type)) {
        return fail("data TRACK " + cueNumber(track.number) + " (" + track.mode + ") in the " +
                    std::string(nameOf(current.type)) + " file " + cueQuoted(current.name));
    }
    lastInFile_ = entry;
    // Only the file's first INDEX sets this, whatever its number; it is a position in
    // sheet_.tracks, not a track number.
    if (!fileHasIndex_) sheet_.files.back().firstTrack = static_cast<int>(sheet_.tracks.size()) - 1;
    fileHasIndex_ = true;
    if (line.number == 0) track.index00 = entry;
    if (line.number == 1) {
        track.index01 = entry;
        lastStartInFile_ = entry;
    }
    return true;
}

bool SheetRules::take(const GapLine& line)
{
    const std::string name = line.pregap ? "PREGAP" : "POSTGAP";
    if (sheet_.tracks.empty()) return fail(name + " before any TRACK");
    bool& seen = line.pregap ? pregapSeen_ : postgapSeen_;
    CueTrack& track = sheet_.tracks.back();
    if (seen) return fail("second " + name + " in TRACK " + cueNumber(track.number));
    seen = true;
    (line.pregap ? track.pregap : track.postgap) = line.sectors;
    return true;
}

// The first session ends at its lead-out, and with it the last track that
// has begun.
bool SheetRules::take(const LeadOutLine& line)
{
    if (sheet_.tracks.empty()) return fail("REM LEAD-OUT before any TRACK");
    // secondSession_ holds how many tracks came before REM SESSION 02. With 11, a lead-out is
    // still taken while there are 11 tracks and skipped once TRACK 12 has been read.
    if (secondSession_ >= 0 && sheet_.tracks.size() > static_cast<std::size_t>(secondSession_)) {
        return warn("REM LEAD-OUT within a later session, skipped");
    }
    if (sheet_.leadOut)
        return warn("a second REM LEAD-OUT, skipped; the first is on line " + std::to_string(sheet_.leadOut->line));
    // A line of 0 means that the current track has no INDEX 01 yet.
    const bool begun = sheet_.tracks.back().index01.line != 0;
    if (!begun && lastIndexNumber_ >= 0) {
        return fail("REM LEAD-OUT between INDEX 00 and INDEX 01 of TRACK " + cueNumber(sheet_.tracks.back().number));
    }
    if (!begun && sheet_.tracks.size() < 2) return fail("REM LEAD-OUT before any INDEX 01");
    // A TRACK line with no index yet has not begun, so the lead-out ends the track before it. With
    // 12 tracks of which the last has no index, this gives 10, the position of the eleventh.
    const std::size_t ended = sheet_.tracks.size() - (begun ? 1 : 2);
    const CueTrack& track = sheet_.tracks[ended];
    const int file = static_cast<int>(sheet_.files.size()) - 1;
    if (lastInFile_ && line.sector < lastInFile_->sector) {
        return fail("REM LEAD-OUT at " + cd::msfText(line.sector) + " comes before the index at " +
                    cd::msfText(lastInFile_->sector) + " on line " + std::to_string(lastInFile_->line));
    }
    // Times are comparable only within one file; a track that began in an earlier file is not
    // empty even if the two times are equal.
    if (track.index01.file == file && line.sector == track.index01.sector) {
        return fail("REM LEAD-OUT at " + cd::msfText(line.sector) + " leaves TRACK " + cueNumber(track.number) +
                    " empty: its INDEX 01 is at the same time");
    }
    sheet_.leadOut = CueIndex{file, line.sector, line_};
    sheet_.leadOutTrack = static_cast<int>(ended);
    // From here on, an INDEX in this file that is earlier than the lead-out is refused as out of
    // order.
    lastInFile_ = sheet_.leadOut;
    return true;
}

bool SheetRules::take(const SessionLine& line)
{
    // Only the first remark with number 2 or more counts; REM SESSION 01 changes nothing.
    if (line.number >= 2 && secondSession_ < 0) secondSession_ = static_cast<int>(sheet_.tracks.size());
    return true;
}

bool SheetRules::take(const TextLine& line)
{
    // Before the first TRACK the text describes the disc, after it the current track. A repeated
    // keyword replaces the earlier value.
    if (sheet_.tracks.empty()) {
        sheet_.info.*line.disc = line.value;
    } else {
        sheet_.info.tracks.back().*line.track = line.value;
    }
    return true;
}

bool SheetRules::take(const CatalogLine& line)
{
    sheet_.info.catalog = line.code;
    return true;
}

bool SheetRules::take(const IsrcLine& line)
{
    if (sheet_.tracks.empty()) return warn("ISRC before any TRACK, skipped");
    if (!line.code) return warn("ISRC needs 12 characters (CCXXXYYNNNNN); " + cueQuoted(line.written) + " skipped");
    sheet_.info.tracks.back().isrc = *line.code;
    return true;
}

bool SheetRules::take(const FlagsLine& line)
{
    if (sheet_.tracks.empty()) return warn("FLAGS before any TRACK, skipped");
    for (const std::string_view flag : line.unknown) warn("unknown flag " + cueQuoted(flag) + ", skipped");
    // Only ever sets the flag, so a second FLAGS line without PRE does not take it back.
    if (line.preEmphasis) sheet_.tracks.back().preEmphasis = true;
    return true;
}

bool SheetRules::closeTrack()
{
    // index01.line serves as the mark that INDEX 01 was seen, since sheet lines count from 1. The
    // error names the TRACK's own line, not the line where the lack was noticed.
    if (sheet_.tracks.empty() || sheet_.tracks.back().index01.line != 0) return true;
    const CueTrack& track = sheet_.tracks.back();
    return fail(track.line, "TRACK " + cueNumber(track.number) + " has no INDEX 01");
}

// Called at the next FILE and at the end of the sheet. The error points at the FILE entry that was
// left without an index.
bool SheetRules::closeFile()
{
    if (sheet_.files.empty() || fileHasIndex_) return true;
    const CueFile& file = sheet_.files.back();
    return fail(file.line, "FILE " + cueQuoted(file.name) + " holds no INDEX");
}

// After the last line: the last track and file are whole, there is a track,
// and a second session follows a lead-out.
bool SheetRules::finish(int lines)
{
    // Faults that belong to no single line, such as a sheet without tracks, are reported on the
    // last line.
    line_ = lines;
    if (!closeTrack() || !closeFile()) return false;
    if (sheet_.tracks.empty()) return fail("no TRACK in the sheet");
    // Tracks must stand on both sides of the session remark: the first test also keeps the
    // position below from going under 0, and the last leaves out a remark with no track after it.
    if (secondSession_ > 0 && !sheet_.leadOut && static_cast<std::size_t>(secondSession_) < sheet_.tracks.size()) {
        const CueTrack& last = sheet_.tracks[static_cast<std::size_t>(secondSession_) - 1];
        warn(last.line,
             "no REM LEAD-OUT: TRACK " + cueNumber(last.number) + " runs on through the gap to the next session");
    }
    return true;
}

} // namespace

std::optional<CueSheet> parseCueSheet(std::string_view path, std::string_view text, std::string& error)
{
    // A UTF-16 sheet is read as the same text in UTF-8; a sheet of bytes is
    // read as it is, its titles in the character set its bytes are likely in.
    const auto mark = byteOrderMarkOf(text);
    if (mark) text.remove_prefix(mark->length);
    // Declared outside the block because `text` and the views in the line records point into it
    // until the second pass is done.
    std::string converted;
    if (mark && mark->encoding != TextEncoding::utf8) {
        converted = toUtf8(text, mark->encoding);
        text = converted;
    }
    // The encoding is judged once from the whole text, so all titles are read in the same one. On
    // success `error` is left untouched.
    return SheetRules(path, error).run(readLines(text, likelyEncoding(text)));
}

bool isSoundFile(CueFileType type)
{
    // Every type but the two raw ones counts as a sound file, so a newly added type does too
    // unless it is named here.
    return type != CueFileType::binary && type != CueFileType::motorola;
}

std::string cueNumber(int number)
{
    char text[16];
    // Pads to two digits: 1 becomes 01, while 100 stays 100.
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

// Makes text from the sheet fit for a one-line message: control characters become question marks
// and long text is cut after 160 bytes.
std::string cueQuoted(std::string_view text)
{
    constexpr std::size_t most = 160;
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < most; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    // Text of exactly 160 bytes is shown whole; from 161 on the dots mark the cut, inside the
    // closing quote.
    if (text.size() > most) out += "...";
    return out + "\"";
}

} // namespace spindl
