// Block sizes the packet operations can work with: room for a piece's
// three-byte code and one byte, and no more than the port's work buffer
// holds; and the size both block sizes start with. Callers see them as the
// macros of the public header, which is where they are written.
#ifndef TESSALINK_LINK_BLOCK_SIZE_LIMITS_H
#define TESSALINK_LINK_BLOCK_SIZE_LIMITS_H

#include <cstdint>

#include "../include/tessalink.h"

constexpr int32_t kMinBlockSize = KIVO_BLOCK_SIZE_MIN;
constexpr int32_t kMaxBlockSize = KIVO_BLOCK_SIZE_MAX;
constexpr int32_t kDefaultBlockSize = KIVO_BLOCK_SIZE_DEFAULT;

#endif
