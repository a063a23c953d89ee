"""mocked_port_far_end.py [--plug-in-on FILE] DESCRIPTION DEVICE FAR_END -- COMMAND...

Runs COMMAND among the devices that umockdev mocks as DESCRIPTION lays them
out, with the far end of the mocked DEVICE (the master of the
pseudo-terminal behind it) joined to FAR_END, another terminal (an emulated
handheld's): the bytes both ways, and the line settings that COMMAND gives
DEVICE copied to FAR_END before each byte passes, as a cable carries the
line's speed and parity. Exits with COMMAND's status.

With --plug-in-on, the devices are not there when COMMAND starts: they are
plugged in once FILE exists, each told with udev's "add" event, as an
adapter put into a USB socket.

Needs Debian's Python with gi and umockdev's typelib (python3-gi,
gir1.2-umockdev-1.0).
"""
import os
import select
import subprocess
import sys
import termios
import time

import gi

gi.require_version('UMockdev', '1.0')
from gi.repository import UMockdev  # noqa: E402

PRELOAD = 'libumockdev-preload.so.0'


def plug_in(testbed, description, device):
    """Adds DESCRIPTION's devices and tells each with an "add" event; returns
    the far end of DEVICE's node."""
    testbed.add_from_file(description)
    with open(description) as lines:
        for line in lines:
            if line.startswith('P: '):
                testbed.uevent('/sys' + line[3:].strip(), 'add')
    near = testbed.get_dev_fd(device)
    os.set_blocking(near, False)
    return near


def main():
    arguments = sys.argv[1:]
    plug_in_on = None
    if arguments[:1] == ['--plug-in-on']:
        plug_in_on, arguments = arguments[1], arguments[2:]
    description, device, far_end, dash, *command = arguments
    if dash != '--' or not command:
        sys.exit(__doc__)
    testbed = UMockdev.Testbed.new()
    near = None if plug_in_on else plug_in(testbed, description, device)
    far = os.open(far_end, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    env = dict(os.environ, UMOCKDEV_DIR=testbed.get_root_dir(),
               LD_PRELOAD=' '.join(filter(None, [PRELOAD, os.environ.get('LD_PRELOAD')])))
    child = subprocess.Popen(command, env=env)
    settings = None
    while child.poll() is None:
        if near is None:
            if os.path.exists(plug_in_on):
                near = plug_in(testbed, description, device)
            else:
                time.sleep(0.05)
            continue
        ready, _, _ = select.select([near, far], [], [], 0.05)
        # What the command set on its end (the pair shares one set), now on the far end too.
        now = termios.tcgetattr(near)
        if now != settings:
            termios.tcsetattr(far, termios.TCSANOW, now)
            settings = now
        for source, sink in ((near, far), (far, near)):
            if source in ready:
                try:
                    data = os.read(source, 4096)
                except BlockingIOError:
                    continue
                except OSError:  # no one has the device open (yet, or any more)
                    time.sleep(0.01)
                    continue
                while data:
                    try:
                        data = data[os.write(sink, data):]
                    except BlockingIOError:
                        select.select([], [sink], [], 0.05)
    sys.exit(child.returncode)


if __name__ == '__main__':
    main()
