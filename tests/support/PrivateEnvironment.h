#pragma once

// For tests of the sound output and the player that must not reach the
// user's own sound server, the network or the user's files: sets environment
// variables for the test's length and restores them afterwards, and makes a
// scratch directory that is removed.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace spindl::test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

    void set(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class ScratchDirectory {
public:
    ScratchDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "spindl-test.XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    ~ScratchDirectory()
    {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }

    // Empty when it could not be made.
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Points the sound client's configuration, cookie and runtime files into
// `home` and its server at `server`.
inline void isolateSoundClient(ScopedEnvironment& environment, const std::filesystem::path& home,
                               const std::string& server)
{
    environment.set("HOME", home.string());
    environment.set("XDG_CONFIG_HOME", (home / "config").string());
    environment.set("XDG_RUNTIME_DIR", home.string());
    environment.set("PULSE_SERVER", server);
}

// Keeps a player the test runs off the network, and its user's own files
// (settings, titles, the lookups' cache) in `home`.
inline void isolatePlayer(ScopedEnvironment& environment, const std::filesystem::path& home)
{
    environment.set("SPINDL_LOOKUP", "off");
    for (const char* place : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        environment.set(place, home.string());
}

} // namespace spindl::test
