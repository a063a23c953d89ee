// Letting what was written to a port leave the PC before the port closes.
// A write returns once the system has taken the bytes, which on a real UART
// or USB adapter is not once they have left: the driver may still hold the
// end of a conversation (seconds of it at 9600 bit/s). The close waits for
// those bytes, but only as long as they need at the line's speed plus a
// margin; bytes held by CTS low for longer never leave and are discarded.
#ifndef TESSALINK_PLATFORM_OUTPUT_DRAIN_H
#define TESSALINK_PLATFORM_OUTPUT_DRAIN_H

#include <cstdint>

// Added to the line time of the queued bytes: what a USB adapter's latency
// and the polling of the queue may add.
constexpr uint32_t kDrainMarginMs = 250;
// Bits a byte takes on the line, at most, with the settings of every mode:
// a start bit, 8 data bits, a parity bit and a stop bit.
constexpr uint32_t kDrainBitsPerByte = 11;
// How often the queue is looked at while it drains.
constexpr uint32_t kDrainPollMs = 10;

// What the drain reads off a port: its transmit queue and the clock.
class OutputQueue {
public:
    virtual ~OutputQueue() = default;
    // Bytes written but not yet sent; false when the device cannot tell.
    virtual bool Queued(uint32_t &bytes) = 0;
    virtual uint32_t NowMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

// The longest the drain waits for bytes queued at a speed (bit/s): their
// line time, rounded up, plus kDrainMarginMs. A speed of 0 (unknown) gives
// the margin alone.
uint32_t DrainLimitMs(uint32_t queuedBytes, uint32_t baud);

// Waits until the queue is empty, at most DrainLimitMs of what was queued
// when it began. True if the queue emptied (or was empty); false if bytes
// are still queued or the device cannot tell.
bool DrainOutput(OutputQueue &queue, uint32_t baud);

#endif
