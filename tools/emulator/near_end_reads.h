// Reading what the PC has written, to the end of what is there, and telling
// whether the PC has closed the line.
//
// On a pseudo-terminal the PC's close shows as a hang-up: a read answers EIO,
// a poll POLLHUP. The kernel decides so in two steps, first looking for
// input and then at the far end, so bytes that the PC wrote just before it
// closed can arrive between the two: the hang-up is reported with them still
// unread. Once a hang-up has been seen, though, the close has happened and
// everything written before it is in the terminal: one more read takes it.
// A close is therefore told only after that read.
#ifndef TESSALINK_TOOLS_EMULATOR_NEAR_END_READS_H
#define TESSALINK_TOOLS_EMULATOR_NEAR_END_READS_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace emulator {

struct NearEnd {
    // Reads into buffer as read(2) does: a count, or -1 with errno set.
    std::function<ssize_t(uint8_t *buffer, size_t size)> read;
    // Whether reading more may wait for now (a paced line holding enough).
    std::function<bool()> full;
    // Hands on the bytes read.
    std::function<void(const uint8_t *data, size_t size)> take;
    // EIO means the PC closed the line (a pseudo-terminal); elsewhere it is
    // a failed read that ends the round.
    bool hangUpIsClose = true;
};

// Reads until nothing more is there (or the line is full). False when the
// PC has closed the line, after everything it wrote before closing has been
// taken.
bool ReadNearEnd(const NearEnd &end, uint8_t *buffer, size_t size);

}  // namespace emulator

#endif
