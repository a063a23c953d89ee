"""Why a port could not be opened, and what to do, in the words of the tool's
port doctor: ``tessalink doctor --json --device DEVICE``.

The package has no doctor of its own: it runs the command-line tool, found
in this order: the path in the environment variable ``TESSALINK_TOOL``;
``bin/tessalink`` of the install that put the library where the package's
file ``LIBRARY`` records; ``tessalink`` on the ``PATH``. When no tool can be
run (or it has no doctor), the simple diagnosis of ``_port_diagnosis`` says
what it can: missing, not a serial device, busy, or not permitted.
"""

import json
import os
import shutil
import subprocess
from pathlib import Path
from typing import List, Optional, Tuple

from ._library import installed_library
from ._port_diagnosis import device_problem

TOOL_VARIABLE = "TESSALINK_TOOL"
_TOOL_NAME = "tessalink"
# The doctor reads the device, the groups and the process table: a second
# is much; a tool that takes longer is not waited for.
_TIME_LIMIT_SECONDS = 10
# 0: nothing found wrong; 3: the port cannot be opened; 8: it opens, but
# something may get in its way.
_DOCTOR_STATUSES = (0, 3, 8)


def tool() -> Optional[str]:
    """The command-line tool that the doctor's words come from, or None."""
    named = os.environ.get(TOOL_VARIABLE)
    if named:
        return named  # named on purpose: no other tool stands in for it
    for library in installed_library():
        for prefix in Path(library).parents:
            beside = prefix / "bin" / _TOOL_NAME
            if os.access(beside, os.X_OK):
                return str(beside)
    return shutil.which(_TOOL_NAME)


def _ask_the_tool(device: str) -> Optional[Tuple[str, List[str]]]:
    program = tool()
    if not program:
        return None
    try:
        run = subprocess.run([program, "doctor", "--json", "--device", device], capture_output=True,
                             timeout=_TIME_LIMIT_SECONDS, stdin=subprocess.DEVNULL)
        if run.returncode not in _DOCTOR_STATUSES:
            return None
        found = json.loads(run.stdout.decode("utf-8", "replace"))
        return str(found["summary"]), [str(line) for line in found["advice"]]
    except (OSError, subprocess.SubprocessError, ValueError, KeyError, TypeError):
        return None


def port_words(device: str) -> Tuple[str, List[str]]:
    """"<device>: <what is wrong>" ("" when nothing is found wrong) and the
    lines of advice (none when there is no advice of the doctor's)."""
    words = _ask_the_tool(device)
    return words if words is not None else (device_problem(device), [])
