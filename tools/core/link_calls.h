// The link exports as the front ends call them: a put chosen by the two
// choices a put makes (the transfer, 1: packets, any mode; 2: put-file-2,
// mode 2; and whether the release follows), and the CR-separated lists the
// multi-file exports take.
#ifndef TESSALINK_CORE_LINK_CALLS_H
#define TESSALINK_CORE_LINK_CALLS_H

#include <cstdint>
#include <string>
#include <vector>

#include "tessalink.h"

namespace core {

int32_t PutFileCall(const std::string &path, const std::string &name, int variant, bool release, KIVO_HWND window);

// paths and names: the CR-separated lists of the multi-file exports.
int32_t PutFilesCall(const std::string &paths, const std::string &names, int variant, bool release,
                     KIVO_HWND window);

// The entries joined by CR, as the multi-file exports take them (see
// CompleteHandheldNames for why an entry must hold no CR and not be empty).
std::string JoinWithCr(const std::vector<std::string> &entries);

}  // namespace core

#endif
