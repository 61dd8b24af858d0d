"""Ctrl-C during a count: the interrupt arrives while the core counts, without the interpreter's
lock, and ends the count at its next checkpoint."""
import _thread

import numpy as np
import pytest

from korvalumetrika import _core


def test_an_interrupt_during_a_count_stops_it():
    rng = np.random.default_rng(3)
    image = (rng.random((600, 600)) * 255).astype(np.uint8)
    checkpoints = []

    def interrupt_once():
        # Called by the count between its rasters and origins: the interrupt Ctrl-C would send.
        checkpoints.append(1)
        if len(checkpoints) == 1:
            _thread.interrupt_main()
        return False

    with pytest.raises(KeyboardInterrupt):
        _core.count_array({"origins": "all", "rasters": [512, 256, 128, 64, 32, 16, 8, 4, 2]}, "noise", image, False, b"",
                          interrupt_once)
    # Stopped at once, not after the hundreds of checkpoints of the whole count.
    assert len(checkpoints) <= 2


def test_a_stop_request_ends_the_count_with_keyboardinterrupt():
    image = np.zeros((300, 300), np.float32)
    with pytest.raises(KeyboardInterrupt):
        _core.count_array({"origins": "all", "rasters": [256, 128]}, "zeros", image, False, b"", lambda: True)
