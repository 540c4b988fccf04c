#!/usr/bin/env python3
"""A rigctld that misbehaves on purpose, for the tests of what ORLX says
about a rig: it listens on 127.0.0.1 only and answers the requests Hamlib's
network rig (model 2) sends as a rigctld with Hamlib's dummy rig would, but
for the one thing it is told to get wrong.

  fake_rigctld.py PORT READY_FILE BEHAVIOUR [ARG]

Behaviours:
  freq VALUE   every "f" (the frequency) is answered with VALUE as written
               ("nan", "inf", "1e308"); tuning ("F") is taken
  slow MS      as a good rig on 9580000 Hz, but each "F" is answered after
               MS milliseconds
  flood        every request is answered with bytes and never a newline
  close        each connection is closed as soon as it is taken
  silent       connections are taken and never answered

READY_FILE is created once the port listens. The server ends by itself
after a minute, or as soon as its parent is gone.
"""
import os
import select
import socket
import sys
import time

LIFETIME_S = 60

# What Hamlib 4's network rig asks while it opens the rig, with the dummy
# rig's answers.
DUMP_STATE = (
    "1\n1\n0\n"
    "150000.000000 1500000000.000000 0x1ff -1 -1 0x77e00007 0xf\n0 0 0 0 0 0 0\n"
    "150000.000000 1500000000.000000 0x1ff 5000 100000 0x77e00007 0xf\n0 0 0 0 0 0 0\n"
    "0x1ff 1\n0x1ff 0\n0 0\n"
    "0xc 2400\n0xc 1800\n0xc 3000\n0xc 0\n0x2 500\n0x2 2400\n0x2 50\n0x2 0\n"
    "0x10 300\n0x10 2400\n0x10 50\n0x10 0\n0x1 8000\n0x1 2400\n0x1 10000\n"
    "0x20 15000\n0x20 8000\n0x40 230000\n0 0\n"
    "9990\n9990\n10000\n0\n10 \n10 20 30 \n"
    "0xffffffffffffffff\n0xffffffffffffffff\n0xfffffffff7ffffff\n"
    "0xffffff7083ffffff\n0xffffffffffffffff\n0xffffffffffffffbf\n"
    "vfo_ops=0x7ffffff\nptt_type=0x0\ntargetable_vfo=0x10c3\n"
    "has_set_vfo=1\nhas_get_vfo=1\nhas_set_freq=1\nhas_get_freq=1\n"
    "has_set_conf=1\nhas_get_conf=1\nhas_power2mW=1\nhas_mW2power=1\n"
    "timeout=0\nrig_model=1\ndone\n"
)


def answer(line, behaviour, arg):
    """The bytes a request line is answered with."""
    words = line.split()
    command = words[0] if words else ""
    if command == "\\chk_vfo":
        return "0\n"
    if command == "\\dump_state":
        return DUMP_STATE
    if command == "v":
        return "VFOA\n"
    if command == "f":
        return (arg if behaviour == "freq" else "9580000") + "\n"
    if command == "s":
        return "0\nVFOA\n"
    if command == "m":
        return "AM\n8000\n"
    if command == "\\get_powerstat":
        return "1\n"
    if command == "\\get_lock_mode":
        return "0\nRPRT 0\n"
    if command == "F" and behaviour == "slow":
        time.sleep(int(arg) / 1000)
    return "RPRT 0\n"


def orphaned(parent):
    return os.getppid() != parent


def serve(conn, behaviour, arg, deadline, parent):
    if behaviour == "close":
        conn.close()
        return
    pending = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([conn], [], [], 1)
        if not ready:
            if orphaned(parent):
                return
            continue
        try:
            data = conn.recv(4096)
        except OSError:
            return
        if not data:
            return
        if behaviour == "silent":
            continue
        pending += data
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            if behaviour == "flood":
                # Far more than any answer, and no line end.
                reply = b"x" * 65536
            else:
                reply = answer(line.decode("latin-1"), behaviour, arg).encode()
            try:
                conn.sendall(reply)
            except OSError:
                return


def main():
    port, ready, behaviour = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    arg = sys.argv[4] if len(sys.argv) > 4 else ""
    deadline = time.monotonic() + LIFETIME_S
    parent = os.getppid()
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(8)
    open(ready, "w").close()
    held = []
    while time.monotonic() < deadline and not orphaned(parent):
        ready_now, _, _ = select.select([server] + held, [], [], 1)
        for s in ready_now:
            if s is server:
                conn, _ = server.accept()
                if behaviour == "silent":
                    held.append(conn)
                    continue
                serve(conn, behaviour, arg, deadline, parent)
                if behaviour != "close":
                    conn.close()
            else:
                # A silent server drains what it is sent and never answers.
                try:
                    data = s.recv(4096)
                except OSError:
                    data = b""
                if not data:
                    held.remove(s)
                    s.close()


if __name__ == "__main__":
    main()
