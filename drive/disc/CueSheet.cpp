/*
 * Reads the text of a cue sheet line by line into a CueSheet, collecting warnings on the way and
 * stopping at the first fault. parseCueSheet runs one Parser over the text: run settles the
 * encoding and splits the lines, line looks up the keyword, and the handler found there changes
 * the sheet. Handlers share the sheet built so far and a little state about the current track and
 * file, which a new TRACK or FILE line resets. A handler returns false through fail, which ends
 * the parse, or true, also through warn, to go on. A track or file left incomplete shows up when
 * the next one begins or the text ends.
 */
#include "drive/disc/CueSheet.h"

#include "drive/disc/DiscSource.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace spindl {

namespace {

// What parts words. Carriage returns are not among them, as run strips them from the line's end.
constexpr std::string_view blanks = " \t";

// sectorBytes is the room one sector takes in the file, which CueLayout needs to turn sectors into
// byte offsets.
struct TrackMode {
    std::string_view name;
    bool audio;
    int sectorBytes;
};

// Names are in capitals because the sheet's word goes through upper before it is compared.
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
    FileType{"BINARY", CueFileType::binary}, FileType{"MOTOROLA", CueFileType::motorola},
    FileType{"WAVE", CueFileType::wave},     FileType{"FLAC", CueFileType::flac},
    FileType{"AIFF", CueFileType::aiff},     FileType{"MP3", CueFileType::mp3},
};

// Shown in the fault for an unknown type; keep it in step with fileTypes.
constexpr std::string_view fileTypeList = "BINARY, MOTOROLA, WAVE, FLAC, AIFF or MP3";

std::string_view nameOf(CueFileType type)
{
    for (const FileType& known : fileTypes) {
        if (known.type == type) return known.name;
    }
    return "?";
}

// Flags known to the parser. Of these, PRE alone changes the track; the others are accepted
// without a warning.
constexpr std::array trackFlags{std::string_view{"DCP"}, std::string_view{"4CH"}, std::string_view{"PRE"},
                                std::string_view{"SCMS"}, std::string_view{"DATA"}};

// The session gap of a multi-session disc ends the first session here.
constexpr std::string_view leadOutRemark = "LEAD-OUT";
constexpr std::string_view sessionRemark = "SESSION";

// Changes ASCII letters alone, whatever the locale, so the bytes of other characters pass through
// untouched.
std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Splits at blanks and knows nothing of quotes: FILE "a b.wav" WAVE gives four words. The words
// are views into `line`, which must outlive them.
std::vector<std::string_view> wordsOf(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while ((at = line.find_first_not_of(blanks, at)) != std::string_view::npos) {
        // The last word has no blank after it; min turns the npos of that search into the end of
        // the line.
        const std::size_t end = std::min(line.find_first_of(blanks, at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(blanks);
    // A blank text gives an empty view that no longer points into the line.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A whole number of 1 to `digits` digits.
std::optional<int> numberOf(std::string_view text, std::size_t digits)
{
    // The limit on digits also keeps the sum below from overflowing. Leading zeros count as
    // digits: with a limit of 2, "07" is 7 and "007" is refused.
    if (text.empty() || text.size() > digits) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// mm:ss:ff in sectors; minutes up to 4 digits.
std::optional<std::int64_t> timeOf(std::string_view text) { return cd::readMsf(text, 4); }

const std::string badTime = " (mm:ss:ff, seconds below 60, frames below 75)";

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool isUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int more = 0;
        // Range allowed for the first byte after the lead byte. Four lead bytes narrow it below;
        // later bytes run from 0x80 to 0xBF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 are left out, as they could start nothing but overlong forms.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            // After 0xE0 a smaller byte would spell a code point below U+0800, which fits in two
            // bytes.
            if (c == 0xE0) low = 0xA0;
            // After 0xED a larger byte would spell a surrogate, from U+D800 on.
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            // The same for four bytes: below 0x90 the code point would fit in three, and after
            // 0xF4 anything above 0x8F would pass U+10FFFF.
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // The sequence is cut off by the end of the text. With E2 82 as the last two bytes, 2 are
        // left and 2 more are wanted after the first, so it is refused.
        if (text.size() - i <= static_cast<std::size_t>(more)) return false;
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
        }
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

// The characters Windows puts at 0x80 to 0x9F of Latin-1, where Latin-1
// has control codes: sheets written on Windows use them (’ “ ” – €). 0: none.
constexpr std::array<char16_t, 32> windowsHigh{
    u'\u20AC', 0,        u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', 0,        u'\u017D', 0,
    0,        u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', 0,        u'\u017E', u'\u0178',
};

// Writes one to three bytes, so `c` must be below 0x10000; the table's 16-bit values and single
// Latin-1 bytes are. U+00E9 becomes C3 A9, and U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A title's text as UTF-8: as it is, or read as Latin-1 (with the Windows
// characters in its control range); control characters become blanks.
std::string textOf(std::string_view value, bool latin1)
{
    std::string out;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Tested first, so it holds for both encodings. A tab inside a title becomes a space too.
        if (byte < 0x20 || byte == 0x7F) {
            out += ' ';
        } else if (latin1 && byte >= 0x80 && byte < 0xA0) {
            // Byte 0x93 takes entry 19, the left double quotation mark U+201C.
            const char16_t windows = windowsHigh[byte - 0x80];
            if (windows == 0) {
                out += ' ';
            } else {
                appendUtf8(out, windows);
            }
        } else if (latin1 && byte >= 0x80) {
            // Latin-1 bytes from 0xA0 up have the same numbers as their Unicode code points.
            appendUtf8(out, byte);
        } else {
            out += c;
        }
    }
    return out;
}

// The value of a title line: the text between its quotes (up to the last
// one, so a quote inside stays), or the rest of the line without quotes.
std::string_view valueOf(std::string_view rest)
{
    rest = trimmed(rest);
    if (rest.starts_with('"')) {
        const std::size_t close = rest.rfind('"');
        // A close at 0 is the opening quote itself, so the closing one is missing and the rest of
        // the line is taken. Otherwise "Say "hi" now" gives Say "hi" now, and text after the last
        // quote is dropped.
        return close == 0 ? rest.substr(1) : rest.substr(1, close - 1);
    }
    return rest;
}

// An ISRC: two letters, three letters or digits, seven digits.
bool isIsrc(std::string_view code)
{
    // Expects capitals; the caller passes the code through upper first.
    if (code.size() != 12) return false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        const bool digit = c >= '0' && c <= '9';
        const bool letter = c >= 'A' && c <= 'Z';
        // Places 0 and 1 take letters, 2 to 4 letters or digits, 5 to 11 digits.
        if (i < 2 ? !letter : i < 5 ? !(letter || digit) : !digit) return false;
    }
    return true;
}

// One line of the sheet: its words (the first is the keyword) and the text
// after the keyword.
struct Line {
    // Both members are views into the text given to run, so a handler must copy what it keeps.
    std::vector<std::string_view> words;
    std::string_view rest;
};

// Serves for one run, which moves the sheet out at the end. It keeps a view of the path and a
// reference to the caller's error string.
class Parser {
public:
    Parser(std::string_view path, std::string& error) : path_(path), error_(error) {}

    std::optional<CueSheet> run(std::string_view text);

private:
    using Handler = bool (Parser::*)(const Line&);

    // Takes the line as an argument because a fault may belong to an earlier one, such as the
    // TRACK line of a track without INDEX 01. Returns false so that a handler can return the call
    // itself.
    bool fail(int line, const std::string& what)
    {
        error_ = std::string(path_) + ":" + std::to_string(line) + ": " + what;
        return false;
    }
    // Goes with the current line and returns true, so that `return warn(...)` skips the line and
    // the parse goes on.
    bool warn(const std::string& what)
    {
        sheet_.warnings.push_back(std::string(path_) + ":" + std::to_string(line_) + ": " + what);
        return true;
    }

    static Handler handlerOf(std::string_view keyword);
    bool line(std::string_view text);
    bool file(const Line& line);
    bool track(const Line& line);
    bool index(const Line& line);
    bool pregap(const Line& line) { return gap(line, true); }
    bool postgap(const Line& line) { return gap(line, false); }
    bool gap(const Line& line, bool pregap);
    bool rem(const Line& line);
    bool leadOut(const Line& line);
    bool session(const Line& line);
    bool title(const Line& line) { return text(line, &DiscInfo::title, &TrackInfo::title); }
    bool performer(const Line& line) { return text(line, &DiscInfo::performer, &TrackInfo::performer); }
    bool songwriter(const Line& line) { return text(line, &DiscInfo::songwriter, &TrackInfo::songwriter); }
    bool text(const Line& line, std::string DiscInfo::*disc, std::string TrackInfo::*track);
    bool catalog(const Line& line);
    bool isrc(const Line& line);
    bool flags(const Line& line);
    bool skip(const Line&) { return true; }
    bool closeTrack();
    bool closeFile();

    std::string_view path_;
    std::string& error_;
    CueSheet sheet_;
    // Counted from 1: run raises it before it handles a line.
    int line_ = 0;
    bool latin1_ = false; // the sheet is not UTF-8: its titles are Latin-1

    // Within the current track: the highest INDEX number so far (-1: none).
    int lastIndexNumber_ = -1;
    bool pregapSeen_ = false;
    bool postgapSeen_ = false;
    // Within the current file: the last index and the last INDEX 01.
    std::optional<CueIndex> lastInFile_;
    // Kept apart from lastInFile_ because two INDEX 01 at one time leave a track empty, while
    // other indexes may share a time.
    std::optional<CueIndex> lastStartInFile_;
    // Tells whether the file has an owner for its first sectors yet, and whether closeFile may let
    // it go.
    bool fileHasIndex_ = false;
    // REM SESSION 02 or later came before this track (-1: not yet).
    int secondSession_ = -1;
};

// The keywords and what each does. The CD-Text keywords of the CDRWIN family
// that no title needs are skipped, as is a CD-Text file: the sheet's own
// lines say all that is shown.
Parser::Handler Parser::handlerOf(std::string_view keyword)
{
    struct Keyword {
        std::string_view name;
        Handler handler;
    };
    static constexpr std::array keywords{
        Keyword{"FILE", &Parser::file},
        Keyword{"TRACK", &Parser::track},
        Keyword{"INDEX", &Parser::index},
        Keyword{"PREGAP", &Parser::pregap},
        Keyword{"POSTGAP", &Parser::postgap},
        Keyword{"REM", &Parser::rem},
        Keyword{"TITLE", &Parser::title},
        Keyword{"PERFORMER", &Parser::performer},
        Keyword{"SONGWRITER", &Parser::songwriter},
        Keyword{"CATALOG", &Parser::catalog},
        Keyword{"ISRC", &Parser::isrc},
        Keyword{"FLAGS", &Parser::flags},
        Keyword{"CDTEXTFILE", &Parser::skip},
        Keyword{"COMPOSER", &Parser::skip},
        Keyword{"ARRANGER", &Parser::skip},
        Keyword{"MESSAGE", &Parser::skip},
        Keyword{"DISC_ID", &Parser::skip},
        Keyword{"GENRE", &Parser::skip},
        Keyword{"TOC_INFO1", &Parser::skip},
        Keyword{"TOC_INFO2", &Parser::skip},
        Keyword{"UPC_EAN", &Parser::skip},
        Keyword{"SIZE_INFO", &Parser::skip},
    };
    for (const Keyword& known : keywords) {
        if (known.name == keyword) return known.handler;
    }
    // Tells line that the keyword is unknown, which is a warning and not a fault.
    return nullptr;
}

std::optional<CueSheet> Parser::run(std::string_view text)
{
    static constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.starts_with(bom)) {
        // Without this the mark would stick to the first keyword and make it unknown.
        text.remove_prefix(bom.size());
    } else if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        fail(1, "the sheet is UTF-16 text; save it as UTF-8");
        return std::nullopt;
    }
    // Decided once for the whole text and before the first line, since titles are converted as
    // they are read. A single byte sequence that is not UTF-8 turns all titles to Latin-1.
    latin1_ = !isUtf8(text);
    while (!text.empty()) {
        ++line_;
        const std::size_t end = text.find('\n');
        std::string_view current = text.substr(0, end);
        // Without a newline this takes all that is left and ends the loop. A newline at the very
        // end of the text opens no further line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!current.empty() && current.back() == '\r') current.remove_suffix(1);
        if (current.find('\0') != std::string_view::npos) {
            fail(line_, "a NUL byte in the line; a sheet is plain text");
            return std::nullopt;
        }
        if (!line(current)) return std::nullopt;
    }
    // An empty text has had no line, yet its fault needs a line number.
    line_ = std::max(line_, 1);
    // No TRACK or FILE line follows the last ones to check them, so that is done here.
    if (!closeTrack() || !closeFile()) return std::nullopt;
    if (sheet_.tracks.empty()) {
        fail(line_, "no TRACK in the sheet");
        return std::nullopt;
    }
    // Warns when tracks stand on both sides of the session remark but no lead-out was given. If
    // the remark came after 10 tracks, secondSession_ is 10 and the first session's last track is
    // tracks[9].
    if (secondSession_ >= 0 && !sheet_.leadOut && secondSession_ > 0 &&
        static_cast<std::size_t>(secondSession_) < sheet_.tracks.size()) {
        const CueTrack& last = sheet_.tracks[static_cast<std::size_t>(secondSession_) - 1];
        sheet_.warnings.push_back(std::string(path_) + ":" + std::to_string(last.line) + ": no REM LEAD-OUT: TRACK " +
                                  cueNumber(last.number) + " runs on through the gap to the next session");
    }
    return std::move(sheet_);
}

bool Parser::line(std::string_view text)
{
    Line parsed{wordsOf(text), {}};
    if (parsed.words.empty()) return true;
    const std::string_view keyword = parsed.words[0];
    // Found by the keyword's place in the line, since blanks may come before it. In two blanks and
    // TITLE "A" the keyword starts at 2 and is 5 long, so the rest starts at 7.
    parsed.rest = text.substr(static_cast<std::size_t>(keyword.data() - text.data()) + keyword.size());
    const Handler handler = handlerOf(upper(keyword));
    if (handler == nullptr) return warn("unknown keyword " + cueQuoted(keyword) + ", line skipped");
    return (this->*handler)(parsed);
}

// Begins a new file, though the current track may go on: its INDEX 00 can stand in one file and
// its INDEX 01 in the next. That is why closeTrack is not called here.
bool Parser::file(const Line& line)
{
    if (!closeFile()) return false;
    std::string_view rest = trimmed(line.rest);
    std::string_view name;
    std::vector<std::string_view> after;
    if (rest.starts_with('"')) {
        // Takes the first quote after the opening one, unlike valueOf, because the type must still
        // follow it.
        const std::size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) return fail(line_, "FILE name without its closing quote");
        name = rest.substr(1, close - 1);
        after = wordsOf(rest.substr(close + 1));
    } else {
        // Unquoted: the name is everything before the last word, blanks and all.
        after = wordsOf(rest);
        if (after.size() >= 2) {
            // In my song.wav WAVE the last word starts at 12, which leaves the name with a blank
            // at its end; the next step cuts that off.
            name = rest.substr(0, static_cast<std::size_t>(after.back().data() - rest.data()));
            name = name.substr(0, name.find_last_not_of(blanks) + 1);
            // Keeps just the type, so that both forms of the line pass the same check below.
            after.erase(after.begin(), after.end() - 1);
        } else {
            after.clear();
        }
    }
    if (name.empty() || after.size() != 1) return fail(line_, "FILE needs a name and a type: FILE \"name\" BINARY");
    const std::string type = upper(after[0]);
    const auto known = std::find_if(fileTypes.begin(), fileTypes.end(), [&](const FileType& t) { return t.name == type; });
    if (known == fileTypes.end()) {
        return fail(line_, "unknown FILE type " + cueQuoted(after[0]) + " (" + std::string(fileTypeList) + ")");
    }
    sheet_.files.push_back(CueFile{std::string(name), known->type, line_});
    // Times start again from 0 in the new file, so they must not be compared with those of the
    // file before.
    lastInFile_.reset();
    lastStartInFile_.reset();
    fileHasIndex_ = false;
    return true;
}

bool Parser::track(const Line& line)
{
    const auto& words = line.words;
    if (sheet_.files.empty()) return fail(line_, "TRACK before any FILE");
    if (words.size() != 3) return fail(line_, "TRACK needs a number and a mode: TRACK 01 AUDIO");
    // Three digits are let through so that a track 100 after 99 gets the fault that says what is
    // wrong.
    const auto number = numberOf(words[1], 3);
    if (!number || *number == 0) return fail(line_, "bad track number " + cueQuoted(words[1]));
    const std::string modeName = upper(words[2]);
    const auto mode = std::find_if(trackModes.begin(), trackModes.end(), [&](const TrackMode& m) { return m.name == modeName; });
    if (mode == trackModes.end()) return fail(line_, "unknown track mode " + cueQuoted(words[2]));
    // Has to come before the new track is added, because closeTrack looks at the last one in the
    // sheet.
    if (!closeTrack()) return false;
    if (sheet_.tracks.empty()) {
        if (*number > cd::maxTracks) return fail(line_, "bad track number " + cueQuoted(words[1]));
        if (*number != 1) {
            // The number is kept as it stands. The tracks after it have to count on from there, so
            // TRACK 05 must be followed by TRACK 06.
            warn("the first track is TRACK " + cueNumber(*number) + "; the tracks are counted from 1");
        }
    } else {
        const int expected = sheet_.tracks.back().number + 1;
        if (*number != expected) {
            return fail(line_, "TRACK " + cueNumber(*number) + " where TRACK " + cueNumber(expected) + " was expected");
        }
        if (*number > cd::maxTracks) return fail(line_, "more than 99 tracks");
    }
    CueTrack track;
    track.number = *number;
    track.audio = mode->audio;
    track.sectorBytes = mode->sectorBytes;
    track.mode = std::string(mode->name);
    track.line = line_; // index01.line stays 0 until its INDEX 01 comes
    sheet_.tracks.push_back(std::move(track));
    // Keeps the titles in step with the tracks: text, isrc and this track share the last place in
    // both lists.
    sheet_.info.tracks.emplace_back();
    // Below 0, so that the track may start with INDEX 00.
    lastIndexNumber_ = -1;
    pregapSeen_ = postgapSeen_ = false;
    return true;
}

bool Parser::index(const Line& line)
{
    const auto& words = line.words;
    if (sheet_.tracks.empty()) return fail(line_, "INDEX before any TRACK");
    if (words.size() != 3) return fail(line_, "INDEX needs a number and a time: INDEX 01 00:00:00");
    const auto number = numberOf(words[1], 2);
    if (!number) return fail(line_, "bad index number " + cueQuoted(words[1]));
    const auto sector = timeOf(words[2]);
    if (!sector) return fail(line_, "bad time " + cueQuoted(words[2]) + badTime);

    CueTrack& track = sheet_.tracks.back();
    const std::string name = "INDEX " + cueNumber(*number);
    // Numbers must rise but may leave gaps: 03 after 01 is accepted, a second 01 is not.
    if (*number <= lastIndexNumber_) return fail(line_, name + " after INDEX " + cueNumber(lastIndexNumber_));
    if (*number >= 2 && lastIndexNumber_ < 1) return fail(line_, name + " before INDEX 01");
    lastIndexNumber_ = *number;

    // An index belongs to the latest FILE, which need not be the one its TRACK line followed.
    const int file = static_cast<int>(sheet_.files.size()) - 1;
    const CueIndex entry{file, *sector, line_};
    // The same time as the index before is allowed, so an INDEX 00 may sit right at its INDEX 01.
    // CueLayout counts on this order when it cuts files into segments.
    if (lastInFile_ && *sector < lastInFile_->sector) {
        // leadOut stores itself in lastInFile_ as well, so the line number tells which of the two
        // the message should name.
        return fail(line_, name + " at " + cd::msfText(*sector) + " comes before the " +
                               (sheet_.leadOut && lastInFile_->line == sheet_.leadOut->line ? "lead-out" : "index") +
                               " at " + cd::msfText(lastInFile_->sector) + " on line " + std::to_string(lastInFile_->line));
    }
    // The test is within one file. The track that would be left empty is the one before, hence the
    // number less 1.
    if (*number == 1 && lastStartInFile_ && *sector == lastStartInFile_->sector) {
        return fail(line_, name + " at " + cd::msfText(*sector) + " leaves TRACK " + cueNumber(track.number - 1) +
                               " empty: its INDEX 01 is at the same time");
    }
    const CueFile& current = sheet_.files.back();
    // A sound file holds decoded audio frames, so it cannot carry the sectors of a data track.
    if (!track.audio && isSoundFile(current.type)) {
        return fail(line_, "data TRACK " + cueNumber(track.number) + " (" + track.mode + ") in the " +
                               std::string(nameOf(current.type)) + " file " + cueQuoted(current.name));
    }
    lastInFile_ = entry;
    // The first index of whatever number decides. If a file opens with INDEX 02 of a track begun
    // earlier, that track owns the file's first sectors.
    if (!fileHasIndex_) sheet_.files.back().firstTrack = static_cast<int>(sheet_.tracks.size()) - 1;
    fileHasIndex_ = true;
    // Numbers from 02 up are checked and set the earliest time for the next index, but are not
    // kept in the track.
    if (*number == 0) track.index00 = entry;
    if (*number == 1) {
        track.index01 = entry;
        lastStartInFile_ = entry;
    }
    return true;
}

bool Parser::gap(const Line& line, bool pregap)
{
    const auto& words = line.words;
    const std::string name = pregap ? "PREGAP" : "POSTGAP";
    if (sheet_.tracks.empty()) return fail(line_, name + " before any TRACK");
    if (words.size() != 2) return fail(line_, name + " needs a time: " + name + " 00:02:00");
    const auto sectors = timeOf(words[1]);
    if (!sectors) return fail(line_, "bad time " + cueQuoted(words[1]) + badTime);
    // A flag is needed because a time of 00:00:00 is accepted and leaves the gap at 0, so the
    // length cannot tell whether the line was there.
    bool& seen = pregap ? pregapSeen_ : postgapSeen_;
    CueTrack& track = sheet_.tracks.back();
    if (seen) return fail(line_, "second " + name + " in TRACK " + cueNumber(track.number));
    seen = true;
    (pregap ? track.pregap : track.postgap) = *sectors;
    return true;
}

// A remark says nothing, except the two that tell the sessions of a disc.
bool Parser::rem(const Line& line)
{
    // A bare REM is an empty remark.
    if (line.words.size() < 2) return true;
    const std::string what = upper(line.words[1]);
    if (what == leadOutRemark) return leadOut(line);
    if (what == sessionRemark) return session(line);
    return true;
}

// REM LEAD-OUT mm:ss:ff: the first session ends there, and with it the last
// track that has begun.
bool Parser::leadOut(const Line& line)
{
    if (line.words.size() != 3) return fail(line_, "REM LEAD-OUT needs a time: REM LEAD-OUT 40:00:00");
    const auto sector = timeOf(line.words[2]);
    if (!sector) return fail(line_, "bad time " + cueQuoted(line.words[2]) + badTime);
    if (sheet_.tracks.empty()) return fail(line_, "REM LEAD-OUT before any TRACK");
    // secondSession_ is also the place of the next session's first track, so more tracks than that
    // mean it has begun.
    if (secondSession_ >= 0 && sheet_.tracks.size() > static_cast<std::size_t>(secondSession_)) {
        return warn("REM LEAD-OUT within a later session, skipped");
    }
    if (sheet_.leadOut) return warn("a second REM LEAD-OUT, skipped; the first is on line " + std::to_string(sheet_.leadOut->line));
    // A line of 0 marks an INDEX 01 that has not come. The remark may stand after the next TRACK
    // line but before that track's indexes; then it ends the track before.
    const bool begun = sheet_.tracks.back().index01.line != 0;
    if (!begun && lastIndexNumber_ >= 0) {
        return fail(line_, "REM LEAD-OUT between INDEX 00 and INDEX 01 of TRACK " + cueNumber(sheet_.tracks.back().number));
    }
    if (!begun && sheet_.tracks.size() < 2) return fail(line_, "REM LEAD-OUT before any INDEX 01");
    // With three tracks this is 2, the third, if that one has begun, and 1, the second, if not.
    const std::size_t ended = sheet_.tracks.size() - (begun ? 1 : 2);
    const CueTrack& track = sheet_.tracks[ended];
    const int file = static_cast<int>(sheet_.files.size()) - 1;
    if (lastInFile_ && *sector < lastInFile_->sector) {
        return fail(line_, "REM LEAD-OUT at " + cd::msfText(*sector) + " comes before the index at " +
                               cd::msfText(lastInFile_->sector) + " on line " + std::to_string(lastInFile_->line));
    }
    // Compared with the file too, since the same time in another file is another place.
    if (track.index01.file == file && *sector == track.index01.sector) {
        return fail(line_, "REM LEAD-OUT at " + cd::msfText(*sector) + " leaves TRACK " + cueNumber(track.number) +
                               " empty: its INDEX 01 is at the same time");
    }
    sheet_.leadOut = CueIndex{file, *sector, line_};
    sheet_.leadOutTrack = static_cast<int>(ended);
    // Counts as an index from here on, so later ones in this file cannot stand before the
    // lead-out.
    lastInFile_ = sheet_.leadOut;
    return true;
}

bool Parser::session(const Line& line)
{
    const auto number = line.words.size() == 3 ? numberOf(line.words[2], 2) : std::nullopt;
    if (!number) return warn("REM SESSION needs a number: REM SESSION 02; line skipped");
    // Stores how many tracks came before. The first number from 2 up decides; later remarks and
    // REM SESSION 01 change nothing.
    if (*number >= 2 && secondSession_ < 0) secondSession_ = static_cast<int>(sheet_.tracks.size());
    return true;
}

// The two member pointers name the field to set. Before the first TRACK line the value belongs to
// the disc, afterwards to the latest track. A repeated line replaces the earlier value.
bool Parser::text(const Line& line, std::string DiscInfo::*disc, std::string TrackInfo::*track)
{
    std::string value = textOf(valueOf(line.rest), latin1_);
    if (sheet_.tracks.empty()) {
        sheet_.info.*disc = std::move(value);
    } else {
        sheet_.info.tracks.back().*track = std::move(value);
    }
    return true;
}

bool Parser::catalog(const Line& line)
{
    // More or fewer than one word after the keyword gives an empty code, which fails the length
    // test and ends in the same warning.
    const std::string_view code = line.words.size() == 2 ? line.words[1] : std::string_view{};
    if (code.size() != 13 || code.find_first_not_of("0123456789") != std::string_view::npos) {
        return warn("CATALOG needs 13 digits; " + cueQuoted(trimmed(line.rest)) + " skipped");
    }
    sheet_.info.catalog = std::string(code);
    return true;
}

bool Parser::isrc(const Line& line)
{
    // Small letters are accepted and stored as capitals.
    const std::string code = line.words.size() == 2 ? upper(line.words[1]) : std::string{};
    if (sheet_.tracks.empty()) return warn("ISRC before any TRACK, skipped");
    if (!isIsrc(code)) return warn("ISRC needs 12 characters (CCXXXYYNNNNN); " + cueQuoted(trimmed(line.rest)) + " skipped");
    sheet_.info.tracks.back().isrc = code;
    return true;
}

bool Parser::flags(const Line& line)
{
    if (sheet_.tracks.empty()) return warn("FLAGS before any TRACK, skipped");
    // Starts at 1 to pass over the keyword. An unknown flag does not keep the ones after it from
    // being read.
    for (std::size_t i = 1; i < line.words.size(); ++i) {
        const std::string flag = upper(line.words[i]);
        if (std::find(trackFlags.begin(), trackFlags.end(), flag) == trackFlags.end()) {
            warn("unknown flag " + cueQuoted(line.words[i]) + ", skipped");
        } else if (flag == "PRE") {
            sheet_.tracks.back().preEmphasis = true;
        }
    }
    return true;
}

// Called when the next TRACK line comes and at the end of the text. The fault names the line of
// the track that lacks its INDEX 01, not the one being read.
bool Parser::closeTrack()
{
    if (sheet_.tracks.empty() || sheet_.tracks.back().index01.line != 0) return true;
    const CueTrack& track = sheet_.tracks.back();
    return fail(track.line, "TRACK " + cueNumber(track.number) + " has no INDEX 01");
}

// Called at the next FILE line and at the end of the text. A file without an index would have no
// track to give its sectors a size.
bool Parser::closeFile()
{
    if (sheet_.files.empty() || fileHasIndex_) return true;
    const CueFile& file = sheet_.files.back();
    return fail(file.line, "FILE " + cueQuoted(file.name) + " holds no INDEX");
}

} // namespace

// Sets `error` on a fault alone; warnings come back inside the sheet.
std::optional<CueSheet> parseCueSheet(std::string_view path, std::string_view text, std::string& error)
{
    return Parser(path, error).run(text);
}

// Types other than the two raw ones count as sound, so a new raw type must be added here.
bool isSoundFile(CueFileType type)
{
    return type != CueFileType::binary && type != CueFileType::motorola;
}

std::string cueNumber(int number)
{
    // Room for the longest int with its sign and the final zero. 7 gives "07", and 100 keeps its
    // three digits.
    char text[16];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

std::string cueQuoted(std::string_view text)
{
    // Counted in bytes of the text, without the quotes and the dots.
    constexpr std::size_t most = 160;
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < most; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Control characters become question marks, so that a message stays on one line.
        out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    if (text.size() > most) out += "...";
    return out + "\"";
}

} // namespace spindl
