// The udev module's names of a CD drive: its maker, model and serial as
// udev's database holds them.
#include "drive/disc/CdromDrives.h"

#include <libudev.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace spindl {
namespace {

// udev's encoded values escape what is not plain ("\x20" for a blank).
std::string decoded(const char* encoded)
{
    std::string text;
    for (const char* at = encoded; *at != '\0'; ++at) {
        if (at[0] == '\\' && at[1] == 'x' && std::isxdigit(static_cast<unsigned char>(at[2])) &&
            std::isxdigit(static_cast<unsigned char>(at[3]))) {
            text += static_cast<char>(std::strtol(std::string(at + 2, 2).c_str(), nullptr, 16));
            at += 3;
        } else {
            text += *at;
        }
    }
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The property `encoded` decoded, else `plain` with its underscores as blanks.
std::string named(udev_device* device, const char* encoded, const char* plain)
{
    if (const char* value = udev_device_get_property_value(device, encoded)) return trimmed(decoded(value));
    const char* given = udev_device_get_property_value(device, plain);
    std::string value = given != nullptr ? given : "";
    for (char& c : value)
        if (c == '_') c = ' ';
    return trimmed(value);
}

bool identify(const char* node, CdromIdentity& out)
{
    struct stat status {};
    if (::stat(node, &status) != 0 || !S_ISBLK(status.st_mode)) return false;
    udev* context = udev_new();
    if (context == nullptr) return false;
    udev_device* device = udev_device_new_from_devnum(context, 'b', status.st_rdev);
    if (device != nullptr) {
        const std::string vendor = named(device, "ID_VENDOR_ENC", "ID_VENDOR");
        const std::string model = named(device, "ID_MODEL_ENC", "ID_MODEL");
        out.model = trimmed(vendor + " " + model);
        const char* serial = udev_device_get_property_value(device, "ID_SERIAL");
        out.serial = serial != nullptr ? serial : "";
        udev_device_unref(device);
    }
    udev_unref(context);
    return !out.model.empty() || !out.serial.empty();
}

} // namespace
} // namespace spindl

SPINDL_MODULE_ENTRY bool spindl_name_cdrom(const char* node, spindl::CdromIdentity* out) noexcept
{
    try {
        return spindl::identify(node, *out);
    } catch (...) {
        return false; // out of memory: the drive goes unnamed
    }
}
