/*
 * Sets the shared link up for one kind of export entry and puts it back afterwards: EnterFrame
 * adjusts XON or the send block size, LeaveFrame reverses that change, and BlockSizesAllowRun lets
 * an entry with no switch run whatever the block sizes.
 */
#include "export_frame.h"

namespace {
constexpr int32_t kGateSendBlockSize = KIVO_PUT_FILE2_BLOCK_SIZE;
}  // namespace

bool EnterFrame(EntrySwitch entry) noexcept
{
    switch (entry) {
    case EntrySwitch::kModeZero:
        if (g_link.GetMode() == LinkMode::kRaw)
            g_link.SetXon(ModeIndex(LinkMode::kRaw), 0);
        return true;
    case EntrySwitch::kModeTwoGate:
        // The gate entry refuses any mode other than kRawWithDrainWait, and then leaves the send
        // block size untouched.
        if (g_link.GetMode() != LinkMode::kRawWithDrainWait)
            return false;
        g_link.SetSendBlockSize(kGateSendBlockSize);
        return true;
    case EntrySwitch::kNone:
        return true;
    }
    return true;
}

void LeaveFrame(EntrySwitch entry) noexcept
{
    if (entry == EntrySwitch::kModeZero && g_link.GetMode() == LinkMode::kRaw)
        g_link.SetXon(ModeIndex(LinkMode::kRaw), 1);
    else if (entry == EntrySwitch::kModeTwoGate)
        g_link.SetSendBlockSize(kDefaultBlockSize);
}

bool BlockSizesAllowRun(EntrySwitch entry) noexcept
{
    return entry == EntrySwitch::kNone || g_link.BlockSizesUsable();
}
