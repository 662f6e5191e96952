#include "drive/disc/SoundFile.h"

namespace spindl {

std::unique_ptr<SoundFile> openSoundFileThroughModule(const std::string& path, std::string& error)
{
    auto* open = loadModule(soundFileModule, error);
    if (open == nullptr) return nullptr;
    return std::unique_ptr<SoundFile>(open(path.c_str(), &error));
}

} // namespace spindl
