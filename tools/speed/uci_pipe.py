"""A UCI engine behind a pipe, for the speed scripts: lines sent, lines read up to one awaited."""
import os
import select
import subprocess
import sys
import time


class UciPipe:
    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
        self.buffer = b""

    def send(self, line):
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()

    def read_until(self, prefix, limit=600.0):
        """Returns the lines read up to and with the first that starts with prefix."""
        lines = []
        deadline = time.monotonic() + limit
        while True:
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                text = line.decode(errors="replace")
                lines.append(text)
                if text.startswith(prefix):
                    return lines
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                sys.exit("no '%s' within %.0f s" % (prefix, limit))
            ready, _, _ = select.select([self.process.stdout], [], [], remaining)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 65536)
                if not chunk:
                    sys.exit("the engine closed its output")
                self.buffer += chunk

    def close(self):
        self.send("quit")
        self.process.wait(timeout=10)
