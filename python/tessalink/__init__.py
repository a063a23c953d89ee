"""Tessalink from Python: the handheld organizer at the end of an RS-232 cable.

A thin layer over the shared library Tessalink (``libTessalink.so.0``,
``Tessalink.dll``), through ``ctypes``::

    import tessalink
    link = tessalink.Link(mode=2)
    for entry in link.list():
        print(entry.name, entry.size)
    memo = link.get("MEMO.TXT")
    link.put(b"Buy rice.\\r\\n", "NOTE.TXT")

Results other than success are raised as :class:`TessalinkError` and its
subclasses; the conversions are plain functions on bytes.
"""

from . import convert, errors, link, snapshots as _snapshots_module
from .convert import code_mask, decode_4to3, hex_to_binary, layout_mem, layout_rep
from .errors import (BlockError, Cancelled, LocalFileError, NoConnection, ProtocolError,
                     TessalinkError, TimedOut, message_for)
from ._version import read_version
from .link import (BLOCK_SIZE_DEFAULT, BLOCK_SIZE_MAX, BLOCK_SIZE_MIN, DEFAULT_BAUD, DEFAULT_PORT, FILE_SIZE_MAX,
                   MODE_COUNT, NAME_ENCODING, PUT_FILE2_BLOCK_SIZE, Entry, Link)
from .snapshots import Snapshot, SnapshotFile, snapshots

__version__ = read_version()

__all__ = [*link.__all__, *errors.__all__, *convert.__all__, *_snapshots_module.__all__]
