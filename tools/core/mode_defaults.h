// The port and speed each link mode starts with, as the public header gives
// them: what a caller that leaves one unset hands the library again.
#ifndef TESSALINK_CORE_MODE_DEFAULTS_H
#define TESSALINK_CORE_MODE_DEFAULTS_H

#include <cstdint>

#include "tessalink.h"

namespace core {

struct ModeDefaults {
    int port;
    int32_t baud;
};

// mode: 0, 1 or 2.
constexpr ModeDefaults DefaultsOfMode(int mode)
{
    constexpr ModeDefaults kDefaults[KIVO_MODE_COUNT] = {
        {KIVO_MODE0_DEFAULT_PORT, KIVO_MODE0_DEFAULT_BAUD},
        {KIVO_MODE1_DEFAULT_PORT, KIVO_MODE1_DEFAULT_BAUD},
        {KIVO_MODE2_DEFAULT_PORT, KIVO_MODE2_DEFAULT_BAUD},
    };
    return kDefaults[mode];
}

}  // namespace core

#endif
