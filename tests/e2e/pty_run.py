#!/usr/bin/env python3
"""Runs a program in a pseudo-terminal of its own, types to it step by step
and keeps every byte it writes, unconverted (tmux would turn the output into
its own character set before anyone could read it).

  pty_run.py OUTPUT_FILE STEP... -- PROGRAM ARGS...

Steps, in order:
  wait:TEXT    until TEXT has been written (escape sequences and shifts
               between character sets left out); TEXT may hold \\x escapes
  send:BYTES   types BYTES (\\x escapes, \\r, \\e for Esc)
  quiet:MS     until the program has written nothing for MS milliseconds
The program runs on an 80 x 25 terminal in the current folder with the
environment as given. When the steps are done the driver waits for it to
end, writes what it wrote to OUTPUT_FILE and exits with its exit code.
"""
import fcntl
import os
import re
import select
import struct
import subprocess
import sys
import termios
import time

TIMEOUT_S = 15
CONTROL = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[()*+][0-~]|\x1b[=>78DEHMNOZc]|[\x0e\x0f]")


def decode(text):
    return text.replace("\\e", "\x1b").encode("latin-1").decode("unicode_escape").encode("latin-1")


def main():
    args = sys.argv[1:]
    out_file, split = args[0], args.index("--")
    steps, command = args[1:split], args[split + 1:]

    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    child = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave,
                             start_new_session=True, close_fds=True,
                             preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    written = bytearray()
    last_output = time.monotonic()

    def read(wait_s):
        nonlocal last_output
        ready, _, _ = select.select([master], [], [], wait_s)
        if not ready:
            return False
        try:
            data = os.read(master, 65536)
        except OSError:  # the program has ended and closed the terminal
            data = b""
        if not data:
            return None
        written.extend(data)
        last_output = time.monotonic()
        return True

    def fail(why):
        sys.stderr.write("pty_run: %s\n" % why)
        sys.stderr.write("pty_run: last output: %r\n" % bytes(written[-600:]))
        child.kill()
        sys.exit(99)

    for step in steps:
        kind, _, value = step.partition(":")
        deadline = time.monotonic() + TIMEOUT_S
        if kind == "wait":
            text = decode(value)
            while text not in CONTROL.sub(b"", bytes(written)):
                if time.monotonic() > deadline or read(0.05) is None:
                    fail("%r was not written" % value)
        elif kind == "send":
            os.write(master, decode(value))
        elif kind == "quiet":
            while time.monotonic() - last_output < int(value) / 1000:
                if time.monotonic() > deadline:
                    fail("the program did not fall quiet")
                if read(0.02) is None:
                    break
        else:
            fail("unknown step %r" % step)

    deadline = time.monotonic() + TIMEOUT_S
    while child.poll() is None:
        if time.monotonic() > deadline:
            fail("the program did not end")
        read(0.05)
    while read(0.05):
        pass
    with open(out_file, "wb") as f:
        f.write(written)
    sys.exit(child.returncode)


if __name__ == "__main__":
    main()
