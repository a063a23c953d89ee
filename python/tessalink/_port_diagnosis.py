"""Why a port could not be opened, in the system's words, for when the tool's
port doctor (``_port_doctor``) cannot be run.

The library answers only "no connection" (-999); looking at the device
itself names the cause: missing, not a serial device, busy, or not
permitted. The library opens a port for reading and writing, not as the
controlling terminal, and holds an exclusive flock on it while it is open,
so a port another program has locked that way is busy.
"""

import errno
import fcntl
import os
import stat

_NOT_SERIAL = "not a serial device"
_BUSY = "busy: another program has it open"


def _reason(device: str) -> str:
    try:
        if not stat.S_ISCHR(os.stat(device).st_mode):
            return _NOT_SERIAL
        fd = os.open(device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK | os.O_CLOEXEC)
    except OSError as error:
        return os.strerror(error.errno) if error.errno else str(error)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError as error:
        return _BUSY if error.errno == errno.EWOULDBLOCK else os.strerror(error.errno)
    else:
        return "" if os.isatty(fd) else _NOT_SERIAL
    finally:
        os.close(fd)


def device_problem(device: str) -> str:
    """"<device>: <reason>" when the device cannot serve as a port, for
    instance "/dev/ttyUSB0: No such file or directory"; "" when nothing is
    found wrong with it."""
    reason = _reason(device)
    return f"{device}: {reason}" if reason else ""
