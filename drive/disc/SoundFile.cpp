/*
 * Opens sound files through a factory looked up in an optional module, so a missing module becomes
 * an error line.
 */
#include "drive/disc/SoundFile.h"

#include "platform/Module.h"

namespace spindl {

std::unique_ptr<SoundFile> openSoundFileThroughModule(const std::string& path, std::string& error)
{
    std::string why;
    void* symbol = moduleSymbol(soundFileModule, soundFileFactory, why);
    if (symbol == nullptr) {
        error = "no sound file module (" + why + ")";
        return nullptr;
    }
    const auto factory = reinterpret_cast<SoundFileFactory>(symbol);
    // The caller owns the result; a null from the factory passes through.
    return std::unique_ptr<SoundFile>(factory(path.c_str(), &error));
}

} // namespace spindl
