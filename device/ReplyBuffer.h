#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace spindl {

// The reply area a handler owns while it reads device replies: 1024
// characters, all NUL when the handler starts. A reply overwrites its start
// and ends at its first NUL; what stands behind is never read.
class ReplyBuffer {
public:
    static constexpr std::uint16_t size = 1024;

    char* data() { return chars_.data(); }
    // The reply text: the characters before the first NUL.
    std::string_view text() const
    {
        std::size_t length = 0;
        while (length < chars_.size() && chars_[length] != '\0') ++length;
        return {chars_.data(), length};
    }

private:
    std::array<char, size> chars_{};
};

} // namespace spindl
