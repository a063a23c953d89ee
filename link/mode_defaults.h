// The port and speed each link mode starts with, until the caller sets its
// own: the library's records begin so. Callers see them as the macros of the
// public header, which is where they are written.
#ifndef TESSALINK_LINK_MODE_DEFAULTS_H
#define TESSALINK_LINK_MODE_DEFAULTS_H

#include <cstdint>

#include "link_mode.h"
#include "../include/tessalink.h"

struct ModeDefaults {
    int32_t port;  // COM port number: 1 opens COM1
    int32_t baud;  // bits per second
};

constexpr ModeDefaults kModeDefaults[kModeCount] = {
    {KIVO_MODE0_DEFAULT_PORT, KIVO_MODE0_DEFAULT_BAUD},
    {KIVO_MODE1_DEFAULT_PORT, KIVO_MODE1_DEFAULT_BAUD},
    {KIVO_MODE2_DEFAULT_PORT, KIVO_MODE2_DEFAULT_BAUD},
};
static_assert(kModeCount == KIVO_MODE_COUNT, "one record per link mode");

#endif
