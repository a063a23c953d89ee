#include "near_end_reads.h"

#include <cerrno>

namespace emulator {

bool ReadNearEnd(const NearEnd &end, uint8_t *buffer, size_t size)
{
    bool hungUp = false;
    for (;;) {
        if (!hungUp && end.full())
            return true;
        const ssize_t n = end.read(buffer, size);
        if (n > 0) {
            end.take(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EIO && end.hangUpIsClose && !hungUp) {
            hungUp = true;  // read once more: what the PC wrote before closing
            continue;
        }
        // All read (EAGAIN, or EIO the second time). A hang-up seen and then
        // an empty line without one is a close and a fresh opening: the
        // close is still told.
        return !hungUp;
    }
}

}  // namespace emulator
