// The optional sound file module: SoundFile on libsndfile, which reads WAV,
// FLAC, AIFF, MP3 (Debian's libsndfile reads MPEG through libmpg123) and the
// other formats it knows. Built as libspindl-sndfile.so and loaded only when
// a disc has a sound file. It reads through the descriptor it is given, and
// never opens a file by its name.

#include "drive/disc/SoundFile.h"

#include <sndfile.h>

#include <utility>

namespace {

class SndfileSoundFile final : public spindl::SoundFile {
public:
    SndfileSoundFile(spindl::Descriptor fd, SNDFILE* file, const SF_INFO& info)
        : fd_(std::move(fd)),
          file_(file),
          info_(info)
    {
    }
    ~SndfileSoundFile() override { sf_close(file_); }
    SndfileSoundFile(const SndfileSoundFile&) = delete;
    SndfileSoundFile& operator=(const SndfileSoundFile&) = delete;

    std::int64_t frames() const override { return info_.frames; }
    int channels() const override { return info_.channels; }
    int sampleRate() const override { return info_.samplerate; }

    Tags tags() const override { return {tag(SF_STR_TITLE), tag(SF_STR_ARTIST), tag(SF_STR_ALBUM)}; }

    std::int64_t read(std::int64_t first, std::int64_t count, std::int16_t* out) override
    {
        // A player reads on from where it stopped: seek only when it does not.
        if (first != position_) {
            position_ = -1;
            if (first < 0 || count < 0 || sf_seek(file_, first, SEEK_SET) != first) return -1;
            position_ = first;
        }
        std::int64_t done = 0;
        while (done < count) {
            const sf_count_t got = sf_readf_short(file_, out + done * info_.channels, count - done);
            if (got <= 0) break;
            done += got;
        }
        position_ = done < count ? -1 : first + done;
        return done;
    }

private:
    std::string tag(int which) const
    {
        const char* text = sf_get_string(file_, which);
        return text != nullptr ? text : "";
    }

    spindl::Descriptor fd_; // the SNDFILE reads it, and does not close it
    SNDFILE* file_;
    SF_INFO info_;
    std::int64_t position_ = 0; // the next frame sf_readf_short reads; -1: unknown
};

} // namespace

SPINDL_MODULE_ENTRY spindl::SoundFile* spindl_open_sound_file(int descriptor, std::string* error)
{
    spindl::Descriptor fd(descriptor);
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(fd.get(), SFM_READ, &info, SF_FALSE);
    if (file == nullptr) {
        *error = sf_strerror(nullptr);
        return nullptr;
    }
    if (!info.seekable) {
        sf_close(file);
        *error = "the file does not allow seeking";
        return nullptr;
    }
    return new SndfileSoundFile(std::move(fd), file, info);
}
