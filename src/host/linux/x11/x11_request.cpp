// The X11 requests' arithmetic. Every value is worked out in 64 bits and held to X's
// 16 bits before it is used, so nothing a program states or the rules ask can
// overflow.
#include "host/linux/x11/x11_request.h"

#include <algorithm>

#include "host/linux/held_placements.h"

namespace quindarvel::x11 {
namespace {

// A size a program states, held to what X holds: a negative one (a CARD32 past 2^31)
// is no size.
std::int32_t Stated(std::uint32_t value) {
    return Clamped(static_cast<std::int32_t>(value), 0, kMostSize);
}

// One dimension of GrantedClientSize.
std::int32_t Granted(std::int64_t asked, std::int64_t least, std::int64_t most, std::int64_t base,
                     std::int64_t step) {
    if (base == 0) base = least;
    if (least == 0) least = base;
    std::int64_t size = std::max<std::int64_t>(asked, std::max<std::int64_t>(least, 1));
    if (most > 0) size = std::min(size, std::max(most, least));
    if (step > 1 && size > base) {
        size = base + (size - base) / step * step;
        // Dropping the part of a step left over may have gone below the minimum.
        if (size < least) size += step;
    }
    return Clamped(size, 1, kMostSize);
}

}  // namespace

SizeHints ReadSizeHints(const std::uint32_t* values, std::size_t count) {
    constexpr std::uint32_t kMinSize = 16, kMaxSize = 32, kResizeInc = 64, kBaseSize = 256;
    SizeHints hints;
    if (values == nullptr || count < 11) return hints;
    const std::uint32_t flags = values[0];
    if ((flags & kMinSize) != 0) {
        hints.min_width = Stated(values[5]);
        hints.min_height = Stated(values[6]);
    }
    if ((flags & kMaxSize) != 0) {
        hints.max_width = Stated(values[7]);
        hints.max_height = Stated(values[8]);
    }
    if ((flags & kResizeInc) != 0) {
        hints.width_inc = Stated(values[9]);
        hints.height_inc = Stated(values[10]);
    }
    if ((flags & kBaseSize) != 0 && count >= 17) {
        hints.base_width = Stated(values[15]);
        hints.base_height = Stated(values[16]);
    }
    return hints;
}

ClientSize GrantedClientSize(const SizeHints& hints, ClientSize asked) {
    return {
        Granted(asked.width, hints.min_width, hints.max_width, hints.base_width, hints.width_inc),
        Granted(asked.height, hints.min_height, hints.max_height, hints.base_height,
                hints.height_inc)};
}

XRequest RequestFor(const Decorations& deco, const SizeHints& hints, const Placement& placement) {
    const XRequest plain{XPosition(placement.x), XPosition(placement.y),
                         Clamped(std::int64_t{placement.cx} - deco.width, 1, kMostSize),
                         Clamped(std::int64_t{placement.cy} - deco.height, 1, kMostSize)};
    const ClientSize granted = GrantedClientSize(hints, {plain.width, plain.height});
    if (granted == ClientSize{plain.width, plain.height}) return plain;
    const HeldPlacement asked{0, placement, OuterAfter(deco, plain)};
    const WindowRect grown = OuterAfter(deco, {0, 0, granted.width, granted.height});
    const auto centred = CentredOnGranted(asked, grown);
    if (!centred) return plain;
    return {XPosition(centred->placement.x), XPosition(centred->placement.y), granted.width,
            granted.height};
}

WindowRect OuterAfter(const Decorations& deco, const XRequest& request) {
    return {request.left, request.top,
            Clamped(std::int64_t{request.left} + request.width + deco.width),
            Clamped(std::int64_t{request.top} + request.height + deco.height)};
}

}  // namespace quindarvel::x11
