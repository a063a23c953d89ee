"""A call's silence is the time without a byte from the handheld, on a clock
the test moves: progress of no bytes (which the library reports while it
waits) does not end it, a byte does. The time-out cancels at the next poll
once the silence reaches it, however long the bytes have been moving."""

import pytest

from tessalink import _call, _library


class Clock:
    def __init__(self) -> None:
        self.now = 100.0

    def __call__(self) -> float:
        return self.now


# Each step: seconds to move the clock, then the message ("poll", or the
# bytes of a progress report); the cancel the window answers to each poll.
@pytest.mark.parametrize("steps, timeout, answers, longest", [
    ([(4, "poll"), (1, 0), (1, "poll")], 5, [0, 1], 6),
    ([(4, 10), (4, "poll"), (0.5, 0), (0.5, "poll")], 5, [0, 1], 5),
    ([(3, 10), (3, 10), (3, 10), (3, 10), (1, "poll")], 5, [0], 3),
    ([(3, "poll"), (3, 1), (3, "poll")], None, [0, 0], 6),
], ids=["empty-reports-are-silence", "a-byte-starts-it-again", "moving-bytes-never-time-out", "no-time-out"])
def test_silence_and_the_time_out(steps, timeout, answers, longest):
    clock = Clock()
    window = _call._Window(None, None, timeout, clock)
    got = []
    for seconds, message in steps:
        clock.now += seconds
        if message == "poll":
            got.append(window._on_message(None, _library.WM_LINK_POLL, 0, 0))
        else:
            window._on_message(None, _library.WM_LINK_PROGRESS, message, 0)
    assert got == answers
    assert window.longest_silence == longest
    assert window.timed_out == (answers[-1] == 1)
