// stable_name_probe DEVICE...: prints core::StableDeviceName of each device,
// one line each ("" as an empty line), for the tests that run it among
// mocked devices.
#include <cstdio>

#include "serial_ports.h"

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        std::printf("%s\n", core::StableDeviceName(argv[i]).c_str());
    return 0;
}
