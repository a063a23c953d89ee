// A USB serial adapter as udev describes one, for the tests of what the
// tools show of the machine's serial ports.
#ifndef TESSALINK_TESTS_SUPPORT_SAMPLE_PORTS_H
#define TESSALINK_TESTS_SUPPORT_SAMPLE_PORTS_H

#include "serial_ports.h"

inline core::SerialPort SampleAdapter()
{
    core::SerialPort port;
    port.path = "/dev/ttyUSB0";
    port.byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    port.bus = "usb";
    port.driver = "ftdi_sio";
    port.vendorId = "0403";
    port.productId = "6001";
    port.maker = "FTDI";
    port.product = "FT232R USB UART";
    port.serial = "A50285BI";
    port.group = "dialout";
    port.mayOpen = true;
    return port;
}

#endif
