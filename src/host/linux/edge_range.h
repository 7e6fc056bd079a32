// An edge worked out in 64 bits, held to the 32-bit range a rectangle's edges have: the
// one clamp the Linux desktops share, for whatever a desktop reports or a sum reaches.
#pragma once

#include <algorithm>
#include <cstdint>

namespace quindarvel {

constexpr std::int32_t HeldToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace quindarvel
