#pragma once

#include "drive/disc/RegularFile.h"
#include "platform/Module.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace spindl {

// A sound file (WAV, FLAC, AIFF, MP3, ...) opened for reading. The reader
// lives in the optional module libspindl-sndfile.so (built on libsndfile),
// loaded the first time a disc has a sound file, so that other runs never
// load it.
//
// Used from one thread at a time. Destroying it closes the file.
class SoundFile {
public:
    // The file's own titles, as the file stores them (any character set);
    // empty where it has none.
    struct Tags {
        std::string title;
        std::string artist;
        std::string album;
    };

    virtual ~SoundFile() = default;

    // What the file holds: frames (a frame: one sample of each channel),
    // channels, frames a second. Fixed for the object's life.
    virtual std::int64_t frames() const = 0;
    virtual int channels() const = 0;
    virtual int sampleRate() const = 0;
    virtual Tags tags() const = 0;

    // Reads up to `count` frames from frame `first` (0 <= first <= frames())
    // into `out` (room for count * channels() samples, channels
    // interleaved), as 16-bit samples whatever the file stores. Returns the
    // frames read, fewer than asked only at the file's end or on a read
    // error; -1 when nothing could be read.
    virtual std::int64_t read(std::int64_t first, std::int64_t count, std::int16_t* out) = 0;
};

// Reads a sound file through a descriptor already open on it (the reader
// never opens a path), which it takes over; null with `error` set to one
// line on failure.
using SoundFileOpener = std::function<std::unique_ptr<SoundFile>(Descriptor file, std::string& error)>;

} // namespace spindl

// The reader's module and its one entry point: a new SoundFile the caller
// owns, reading the open descriptor `fd`, or null with `*error` set. It
// takes the descriptor either way: the SoundFile closes it, or the call did.
extern "C" spindl::SoundFile* spindl_open_sound_file(int fd, std::string* error);

namespace spindl {

inline constexpr Module<decltype(spindl_open_sound_file)> soundFileModule{"libspindl-sndfile.so",
                                                                          "spindl_open_sound_file", "sound file"};

// A SoundFileOpener that loads the module on its first call. When the module
// cannot be loaded, every call fails with error "no sound file module (WHY)",
// WHY being the loader's line.
std::unique_ptr<SoundFile> openSoundFileThroughModule(Descriptor file, std::string& error);

} // namespace spindl
