/*
 * Works out where the player's files live and reads and rewrites its settings file. The folder
 * functions share one rule: an absolute path in the XDG variable wins, else a fixed path under the
 * home folder, with "/spindl" added. Settings keeps the file as raw lines, not as a map, so
 * comments, blank lines and order survive a rewrite. The constructor loads those lines, value()
 * and flag() scan them, and set() loads them afresh before it changes one and replaces the file.
 */
#include "app/UserPlaces.h"

#include "platform/UserFile.h"

#include <cstdlib>
#include <optional>
#include <sstream>

#include <pwd.h>
#include <unistd.h>

namespace spindl::app {

namespace {

std::string home()
{
    const char* home = std::getenv("HOME");
    // A relative HOME is passed over, and the password database decides; "/tmp" is left when that
    // has no entry either.
    if (home != nullptr && *home == '/') return home;
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/tmp";
}

std::string folder(const char* variable, const char* underHome)
{
    const char* set = std::getenv(variable);
    const std::string base = set != nullptr && *set == '/' ? std::string(set) : home() + "/" + underHome;
    return base + "/spindl";
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    // The search from the end must find something, as `first` did. Dropping '\r' lets files with
    // CRLF line ends read.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool skipped(const std::string& line)
{
    const std::string text = trimmed(line);
    return text.empty() || text.front() == '#';
}

// The lines of a settings file; nullopt when one is neither a setting nor
// skipped.
std::optional<std::vector<std::string>> settingLines(const std::string& text)
{
    if (text.find('\0') != std::string::npos) return std::nullopt;
    std::vector<std::string> read;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // One bad line refuses the whole file, not just itself.
        if (!skipped(line) && line.find('=') == std::string::npos) return std::nullopt;
        read.push_back(line);
    }
    return read;
}

} // namespace

std::string cacheFolder()
{
    return folder("XDG_CACHE_HOME", ".cache");
}
std::string dataFolder()
{
    return folder("XDG_DATA_HOME", ".local/share");
}
std::string configFolder()
{
    return folder("XDG_CONFIG_HOME", ".config");
}
std::string settingsFile()
{
    return configFolder() + "/spindl.conf";
}

Settings::Settings(std::string path) : path_(std::move(path))
{
    std::string error;
    const auto text = readWholeFile(path_, error);
    if (!text) {
        complaint_ = error;
        return;
    }
    if (auto lines = settingLines(*text)) {
        lines_ = std::move(*lines);
        return;
    }
    const std::string aside = setAside(path_);
    complaint_ = "the settings in '" + path_ + "' do not read; " +
                 (aside.empty() ? std::string("the defaults apply") : "kept as '" + aside + "', the defaults apply");
}

std::string Settings::value(const std::string& key, const std::string& otherwise) const
{
    // The scan runs to the end, so the last of duplicate keys wins: "a = 1" then "a = 2" gives
    // "2".
    std::string found = otherwise;
    for (const std::string& line : lines_) {
        if (skipped(line)) continue;
        const auto equals = line.find('=');
        // Only the first '=' splits the line, so a value may contain more of them.
        if (trimmed(line.substr(0, equals)) == key) found = trimmed(line.substr(equals + 1));
    }
    return found;
}

bool Settings::flag(const std::string& key, bool otherwise) const
{
    const std::string text = value(key);
    if (text == "true" || text == "on" || text == "yes" || text == "1") return true;
    if (text == "false" || text == "off" || text == "no" || text == "0") return false;
    return otherwise;
}

bool Settings::set(const std::string& key, const std::string& value, std::string& error)
{
    // Another part of the player, or another player, may have set something
    // since the file was read: that stays.
    std::string unread;
    if (const auto text = readWholeFile(path_, unread))
        if (auto lines = settingLines(*text)) lines_ = std::move(*lines);
    bool replaced = false;
    for (std::string& line : lines_) {
        // Duplicates of the key are all rewritten, so value() finds the new value whichever line
        // it ends on.
        if (skipped(line) || trimmed(line.substr(0, line.find('='))) != key) continue;
        line = key + " = " + value;
        replaced = true;
    }
    if (!replaced) lines_.push_back(key + " = " + value);
    std::string text;
    for (const std::string& line : lines_) text += line + "\n";
    return replaceFile(path_, text, error);
}

} // namespace spindl::app
