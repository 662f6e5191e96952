#pragma once

#include <string>
#include <vector>

namespace spindl::app {

// The player's folders among the user's, as the XDG base directories name
// them (a variable that is unset, empty or not an absolute path counts as
// unset): $XDG_CACHE_HOME/spindl (~/.cache/spindl), $XDG_DATA_HOME/spindl
// (~/.local/share/spindl) and $XDG_CONFIG_HOME/spindl (~/.config/spindl).
std::string cacheFolder();
std::string dataFolder();
std::string configFolder();
// The player's settings file: configFolder()/spindl.conf.
std::string settingsFile();

// The player's settings, "key = value" a line in settingsFile()
// ('#' starts a comment line). A file that does not read (a line that is
// neither) is renamed aside once, said in one line, and the defaults apply.
class Settings {
public:
    explicit Settings(std::string path);

    // The value of `key`; `otherwise` when it is not set.
    std::string value(const std::string& key, const std::string& otherwise = {}) const;
    // "true"/"on"/"yes"/"1" and "false"/"off"/"no"/"0"; else `otherwise`.
    bool flag(const std::string& key, bool otherwise) const;
    // Sets `key` and writes the file safely, keeping its other lines as the
    // file has them now (set by another Settings of the same file too). False
    // with `error` set when it could not be written (the value then holds
    // for this run alone).
    bool set(const std::string& key, const std::string& value, std::string& error);

    // Set when the file did not read: the one line to tell the user.
    const std::string& complaint() const { return complaint_; }

private:
    std::string path_;
    std::vector<std::string> lines_; // as read, for writing back
    std::string complaint_;
};

} // namespace spindl::app
