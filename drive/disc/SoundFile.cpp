/*
 * Loads the sound file module on demand and hands it the descriptor, which closes here if loading
 * fails.
 */
#include "drive/disc/SoundFile.h"

namespace spindl {

std::unique_ptr<SoundFile> openSoundFileThroughModule(Descriptor file, std::string& error)
{
    auto* open = loadModule(soundFileModule, error);
    if (open == nullptr) return nullptr;
    return std::unique_ptr<SoundFile>(open(file.release(), &error));
}

} // namespace spindl
