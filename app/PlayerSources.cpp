/*
 * Opens what is handed over or chosen, and readies it in the bay for the next cycle of the door.
 * open() and chooseDrive() share one path: take() checks the names at once, opens the sources on a
 * background thread, and passes an Opened to takeUp() on the window's thread. That step alone
 * changes the bay and the table of images, and asks for the door last. The queries ask the bay
 * what plays now instead of keeping a state of their own.
 */
#include "app/PlayerSources.h"

#include "app/CoverLookup.h"
#include "app/FileUri.h"
#include "drive/disc/CdromDiscovery.h"
#include "drive/disc/ImageChanger.h"

#include <filesystem>
#include <system_error>

namespace spindl::app {

// What a thread of its own opened of the sources handed over.
struct PlayerSources::Opened {
    std::string error; // set: refused
    // Either `discs` or `drive` is filled, not both. When both are empty and `drivePlays` is
    // false, takeUp() refuses with `error`; `images` may then still hold entries, which go unread.
    std::vector<std::unique_ptr<DiscImage>> discs;
    std::vector<Image> images; // of each disc, in order
    std::unique_ptr<LinuxCdrom> drive;
    bool drivePlays = false; // the drive is the one that plays already
};

std::string canonicalNode(const std::string& path)
{
    // The weak form accepts a path whose last parts do not exist, and the error code turns a
    // failed lookup into a result instead of an exception.
    std::error_code failed;
    const auto canonical = std::filesystem::weakly_canonical(path, failed);
    return failed ? path : canonical.string();
}

PlayerSources::PlayerSources(Clock& clock, OpenedSource opened, BackgroundWork& work, ChangeDisc changeDisc,
                             CdromSystem& system, SoundFileOpener openSoundFile)
    : clock_(clock),
      work_(work),
      changeDisc_(std::move(changeDisc)),
      system_(system),
      openSoundFile_(std::move(openSoundFile)),
      bay_(std::move(opened.source))
{
    // Only `opened.source` has been moved from at this point, so the paths are still there to
    // read.
    for (const auto& [toc, path] : opened.imagePaths) images_[toc] = {path, findCover(path)};
}

bool PlayerSources::playsImages() const
{
    return dynamic_cast<const ImageChanger*>(&bay_.playing()) != nullptr;
}

std::string PlayerSources::drive() const
{
    const auto* cdrom = dynamic_cast<const LinuxCdrom*>(&bay_.playing());
    return cdrom != nullptr ? cdrom->path() : std::string();
}

const PlayerSources::Image* PlayerSources::loaded() const
{
    auto* changer = dynamic_cast<ImageChanger*>(&bay_.playing());
    // A drive that plays is looked up as null, while takeUp() files images under the addresses of
    // real tables, so a drive finds none of them.
    const auto image = images_.find(changer != nullptr ? changer->toc() : nullptr);
    return image == images_.end() ? nullptr : &image->second;
}

std::string PlayerSources::loadedImage() const
{
    const Image* image = loaded();
    return image != nullptr ? image->path : std::string();
}

std::string PlayerSources::coverPath() const
{
    const Image* image = loaded();
    return image != nullptr ? image->cover : std::string();
}

void PlayerSources::open(const std::vector<std::string>& sources, Done done)
{
    take(sources, true, std::move(done));
}

void PlayerSources::chooseDrive(const std::string& node, Done done)
{
    take({node}, false, std::move(done));
}

void PlayerSources::take(const std::vector<std::string>& sources, bool thenPlay, Done done)
{
    if (sources.empty()) {
        done({false, "nothing was handed over"});
        return;
    }
    // Whoever hands sources over names them whole: a relative path would be
    // taken from wherever this player happened to start.
    for (const std::string& source : sources) {
        std::string unread; // a URI's fault is told once it is read
        const auto path = pathNamed(source, unread);
        // Only the first character counts: "music/a.cue" is refused here, "/music/a.cue" goes on.
        // A source that yields no path is left to readSourceChoice() on the thread.
        if (path && path->rfind('/', 0) != 0) {
            done({false, "'" + source + "' names no file: hand over an absolute path or a file:// URI"});
            return;
        }
    }
    // Read here because the bay belongs to the window's thread; the work gets the name as a copy.
    const std::string playing = drive();
    work_.run(
        [sources, playing, &system = system_, &clock = clock_, openSoundFile = openSoundFile_] {
            Opened opened;
            const auto choice = readSourceChoice(sources, opened.error);
            if (!choice) return opened;
            if (choice->kind == SourceChoice::Kind::drive) {
                // Both names are resolved first, so "/dev/cdrom" counts as the "/dev/sr1" that
                // plays, and the node is not opened a second time.
                opened.drivePlays = !playing.empty() && canonicalNode(choice->drive) == canonicalNode(playing);
                if (!opened.drivePlays) opened.drive = openCdromDrive(system, choice->drive, clock, opened.error);
                return opened;
            }
            for (const std::string& path : choice->images) {
                auto disc = openDiscImage(path, opened.error, openSoundFile);
                if (!disc) {
                    // One bad disc refuses the whole lot: if the second of three fails, the first
                    // is dropped too and nothing changes.
                    opened.discs.clear();
                    return opened;
                }
                // The name and cover are taken before the disc is moved away on the next line.
                opened.images.push_back({disc->name(), findCover(disc->name())});
                opened.discs.push_back(std::move(disc));
            }
            return opened;
        },
        [this, thenPlay, done = std::move(done)](Opened opened) { takeUp(opened, thenPlay, done); });
}

void PlayerSources::takeUp(Opened& opened, bool thenPlay, const Done& done)
{
    if (opened.drivePlays) {
        done({true, "the CD drive " + drive() + " plays already"});
        return;
    }
    if (!opened.drive && opened.discs.empty()) {
        done({false, opened.error});
        return;
    }
    std::string line;
    if (opened.drive) {
        const std::string node = opened.drive->path();
        line = thenPlay ? "playing the CD drive " + node : "the CD drive " + node + " is in the player";
        bay_.switchAtNextDoor(std::move(opened.drive));
    } else {
        const std::string first = opened.images.front().path;
        // Cannot wrap below zero, as the check above leaves at least one disc when there is no
        // drive. Three discs give "and 2 more behind the door", one gives no addition.
        const std::size_t behind = opened.discs.size() - 1;
        line =
            "playing '" + first + "'" + (behind > 0 ? " and " + std::to_string(behind) + " more behind the door" : "");
        // Has to come before the discs are moved into a changer. Moving the owning pointers leaves
        // the discs themselves in place.
        for (std::size_t disc = 0; disc < opened.discs.size(); ++disc)
            images_[&opened.discs[disc]->toc()] = std::move(opened.images[disc]);
        if (auto* changer = dynamic_cast<ImageChanger*>(&bay_.playing())) {
            // The changer that plays takes them behind its door; a drive
            // named next no longer comes in.
            if (!changer->insertNext(std::move(opened.discs))) {
                done({false, "'" + first + "' holds no tracks"});
                return;
            }
            bay_.switchAtNextDoor(nullptr);
        } else {
            // A drive plays, so there is no changer to add to; a new one holding these discs waits
            // for the door.
            bay_.switchAtNextDoor(std::make_unique<ImageChanger>(clock_, std::move(opened.discs)));
        }
    }
    // Called only once the new source is in place behind the door; the refusals above return
    // earlier, so they leave the door alone.
    changeDisc_(thenPlay);
    done({true, line});
}

} // namespace spindl::app
