// Where `tessalink ui` serves the page unless told otherwise: this machine's
// own loopback, on a port of its own. The page's server and the tool's help
// both say so.
#ifndef TESSALINK_CORE_PAGE_ADDRESS_H
#define TESSALINK_CORE_PAGE_ADDRESS_H

#include <string>

namespace core {

constexpr char kDefaultPageHost[] = "127.0.0.1";
constexpr int kDefaultPagePort = 8765;

// "127.0.0.1:8765"
inline std::string DefaultPageAddress()
{
    return std::string(kDefaultPageHost) + ":" + std::to_string(kDefaultPagePort);
}

}  // namespace core

#endif
