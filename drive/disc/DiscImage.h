#pragma once

#include "drive/disc/DiscSource.h"
#include "platform/DiscInfo.h"

#include <cstdint>
#include <span>
#include <string>

namespace spindl {

// A disc that needs no drive: a disc image read from files, or one of the
// built-in discs. A changer (a DiscSource) holds a set of them in its tray.
class DiscImage {
public:
    virtual ~DiscImage() = default;

    // The disc's table of contents; fixed for the image's life.
    virtual const DiscToc& toc() const = 0;

    // The disc's titles and codes, empty where it has none; fixed for the
    // image's life. Called from the thread that calls toc().
    virtual DiscInfo info() const { return {}; }

    // As DiscSource::read. Called from one thread at a time, which may be a
    // reader thread other than the one that built the image.
    virtual ReadResult read(std::int64_t first, int count, std::span<std::byte> out) = 0;

    // What a message calls the disc: the sheet's path, "built-in disc 2".
    virtual std::string name() const = 0;
};

} // namespace spindl
