#!/usr/bin/env python3
"""silent_port.py PATHFILE COUNTFILE: a pseudo-terminal on which nothing ever
answers. Writes its terminal's path to PATHFILE, then counts each time a
program opens the terminal (the far end sees the line come up after a
hang-up) into COUNTFILE, and reads and drops whatever is sent. Runs until
killed."""
import os
import pty
import select
import sys
import time

master, slave = pty.openpty()
path = os.ttyname(slave)
os.close(slave)  # hung up until someone opens the terminal
with open(sys.argv[1] + ".tmp", "w") as out:
    out.write(path + "\n")
os.rename(sys.argv[1] + ".tmp", sys.argv[1])

opened = 0
was_open = False
poller = select.poll()
poller.register(master, select.POLLIN)
while True:
    events = poller.poll(100)
    if any(event & select.POLLHUP for _, event in events):
        was_open = False
        time.sleep(0.01)  # a hung-up master polls ready at once
        continue
    if not was_open:  # no hang-up: someone has the terminal open
        opened += 1
        with open(sys.argv[2] + ".tmp", "w") as out:
            out.write("%d\n" % opened)
        os.rename(sys.argv[2] + ".tmp", sys.argv[2])
        was_open = True
    if events:
        try:
            os.read(master, 4096)
        except OSError:
            pass
