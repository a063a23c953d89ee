/*
 * Resolves the settings' zero values to defaults and hands the settings to the library through
 * environment variables and its setters. ApplyLinkSettings sets the device and trace variables
 * first, then the mode, port, speed and both block sizes, returning at the first step that fails.
 */
#include "link_settings.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "mode_defaults.h"
#include "tessalink.h"

namespace core {

namespace {
constexpr char kTraceVariable[] = "TESSALINK_TRACE";
}  // namespace

int LinkSettings::EffectivePort() const
{
    // Zero means not given, so the mode's default port from DefaultsOfMode applies.
    if (port != 0)
        return port;
    return DefaultsOfMode(mode).port;
}

int32_t LinkSettings::EffectiveSendBlock() const
{
    return sendBlock != 0 ? sendBlock : KIVO_BLOCK_SIZE_DEFAULT;
}

std::string WhereAwaited(const LinkSettings &link)
{
    std::string where = "mode " + std::to_string(link.mode) + ", " + link.device;
    // The speed is shown only when one was given: mode 2 on /dev/pts/3 at 9600 gives "mode 2,
    // /dev/pts/3, 9600 bit/s".
    if (link.baud != 0)
        where += ", " + std::to_string(link.baud) + " bit/s";
    return where;
}

std::string ApplyLinkSettings(const LinkSettings &link)
{
    const int port = link.EffectivePort();
    // The variable is named after the effective port, so a device given without a port in mode 0
    // goes to port 1's variable. The last argument 1 overwrites any value already in the
    // environment.
    if (!link.device.empty() && ::setenv(PortDeviceVariable(port).c_str(), link.device.c_str(), 1) != 0)
        return "cannot set " + PortDeviceVariable(port) + ": " + std::strerror(errno);
    if (!link.traceFile.empty() && ::setenv(kTraceVariable, link.traceFile.c_str(), 1) != 0)
        return std::string("cannot set ") + kTraceVariable + ": " + std::strerror(errno);
    const auto mode = static_cast<uint16_t>(link.mode);
    if (KIVO_SetMode(mode) != KIVO_SETTING_ACCEPTED ||
        KIVO_SetPort(mode, static_cast<uint16_t>(port)) != KIVO_SETTING_ACCEPTED)
        return "link mode " + std::to_string(link.mode) + " was not accepted";
    // A setting not given is given its default again: the library keeps
    // what it was last given, and a process may make several calls.
    const int32_t baud = link.baud != 0 ? link.baud : DefaultsOfMode(link.mode).baud;
    if (KIVO_SetBaudEx(mode, baud) != KIVO_SETTING_ACCEPTED)
        return "the speed was not accepted";
    KIVO_LinkSendBlockSize(link.EffectiveSendBlock());
    // Zero for the receive block size also gets the library's default.
    KIVO_LinkRecvBlockSize(link.recvBlock != 0 ? link.recvBlock : KIVO_BLOCK_SIZE_DEFAULT);
    return "";
}

}  // namespace core
