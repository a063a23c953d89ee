// The serial ports as JSON for scripts and the page: every key present with
// its type, whatever the port leaves unknown, and an adapter's own strings
// kept whole even when they are no UTF-8.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "serial_ports_json.h"
#include "support/sample_ports.h"

namespace {

// The sample adapter, held by a program while other users' are out of sight.
core::SerialPort Adapter()
{
    core::SerialPort port = SampleAdapter();
    port.held.holders = {{1234, "minicom"}};
    port.held.someHidden = true;
    return port;
}

TEST(SerialPortsJson, AnAdapterWithEveryKey)
{
    const nlohmann::json ports = nlohmann::json::parse(core::SerialPortsJson({Adapter()}));
    const nlohmann::json expected = nlohmann::json::parse(R"([{
        "path": "/dev/ttyUSB0",
        "byId": "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
        "bus": "usb", "driver": "ftdi_sio", "vendorId": "0403", "productId": "6001",
        "maker": "FTDI", "product": "FT232R USB UART", "serial": "A50285BI", "group": "dialout",
        "mayOpen": true, "whyNot": "", "heldBy": [{"pid": 1234, "name": "minicom"}], "holdersHidden": true}])");
    EXPECT_EQ(ports, expected);
}

TEST(SerialPortsJson, WhatIsNotKnownIsAnEmptyTextOrList)
{
    core::SerialPort port;
    port.path = "/dev/ttyS0";
    port.whyNot = "Permission denied";
    const nlohmann::json ports = nlohmann::json::parse(core::SerialPortsJson({port}));
    ASSERT_EQ(ports.size(), 1u);
    for (const char *key : {"byId", "bus", "driver", "vendorId", "productId", "maker", "product", "serial", "group"})
        EXPECT_EQ(ports[0].at(key), "") << key;
    EXPECT_EQ(ports[0].at("mayOpen"), false);
    EXPECT_EQ(ports[0].at("whyNot"), "Permission denied");
    EXPECT_EQ(ports[0].at("heldBy"), nlohmann::json::array());
    EXPECT_EQ(ports[0].at("holdersHidden"), false);
}

TEST(SerialPortsJson, NoPortIsAnEmptyArray)
{
    EXPECT_EQ(core::SerialPortsJson({}), "[]");
}

TEST(SerialPortsJson, AStringThatIsNoUtf8StillGivesJson)
{
    core::SerialPort port = Adapter();
    port.product = "USB\xff\xfeSerial";
    const nlohmann::json ports = nlohmann::json::parse(core::SerialPortsJson({port}));
    EXPECT_EQ(ports[0].at("product"), "USB\xEF\xBF\xBD\xEF\xBF\xBDSerial");
}

TEST(SerialPortsJson, IndentedForPeople)
{
    const std::string text = core::SerialPortsJson({Adapter()}, 2);
    EXPECT_NE(text.find("\n    \"path\": \"/dev/ttyUSB0\""), std::string::npos) << text;
    EXPECT_EQ(nlohmann::json::parse(text), nlohmann::json::parse(core::SerialPortsJson({Adapter()})));
}

}  // namespace
