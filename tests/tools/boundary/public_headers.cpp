// What every front end may include: the library's public header, the
// platform's port-device rules, and the shared core.
#include "call_window.h"
#include "platform/posix_port_device.h"
#include "tessalink.h"

int ProbePublicHeaders()
{
    return KIVO_BLOCK_SIZE_DEFAULT + static_cast<int>(PortDeviceVariable(1).size());
}
