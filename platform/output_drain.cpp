/*
 * Waits for a port's transmit queue to empty, giving up after a limit worked out from the bytes
 * queued at the start and the line speed, or when the queue cannot be read.
 */
#include "output_drain.h"

#include <algorithm>

#include "clock_order.h"

uint32_t DrainLimitMs(uint32_t queuedBytes, uint32_t baud)
{
    if (baud == 0)
        return kDrainMarginMs;
    const uint64_t bits = static_cast<uint64_t>(queuedBytes) * kDrainBitsPerByte;
    // Rounds up. For example, 1200 bytes at 9600 bit/s is 13200 bits, which takes 1375 ms; with
    // the margin the limit is 1625 ms.
    const uint64_t lineMs = (bits * 1000u + baud - 1) / baud;
    return static_cast<uint32_t>(std::min<uint64_t>(lineMs + kDrainMarginMs, UINT32_MAX));
}

bool DrainOutput(OutputQueue &queue, uint32_t baud)
{
    uint32_t queued = 0;
    if (!queue.Queued(queued))
        return false;
    if (queued == 0)
        return true;
    const uint32_t start = queue.NowMs();
    // The deadline is fixed from the count at the start, so bytes queued later never extend it.
    const uint32_t end = start + DrainLimitMs(queued, baud);
    for (;;) {
        const uint32_t now = queue.NowMs();
        if (TimeReached(now, end))
            return false;
        queue.SleepMs(std::min<uint32_t>(kDrainPollMs, static_cast<uint32_t>(-MsPast(now, end))));
        if (!queue.Queued(queued))
            return false;
        if (queued == 0)
            return true;
    }
}
