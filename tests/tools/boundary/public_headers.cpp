// What every front end may include: the library's public header and the
// shared core.
#include "call_window.h"
#include "port_device.h"
#include "tessalink.h"

int ProbePublicHeaders()
{
    return KIVO_BLOCK_SIZE_DEFAULT + static_cast<int>(core::PortDeviceVariable(1).size());
}
