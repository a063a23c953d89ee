// A tool that reaches for the platform's own port-device rules: a tool
// follows them from the names in tessalink.h.
#include "platform/posix_port_device.h"

int ProbePortDeviceInternal()
{
    return 0;
}
