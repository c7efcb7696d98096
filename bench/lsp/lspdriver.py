#!/usr/bin/env python3
"""Speaks LSP to the real `virnquest lsp` and measures it against `virnquest check`, in one
run, as ratios: open to first diagnostics against check on the same quest; one keystroke in
one script to republished diagnostics against check; hover, definition and completion against
the round trip of an unknown method; the peak memory against that of check.

Usage: lspdriver.py VIRNQUEST QUEST.yaml CHECKED_FILE [runs]
CHECKED_FILE is what check reads for the comparison (the same quest)."""
import json
import os
import statistics
import subprocess
import sys
import time


def run_check(virnquest, path):
    """Wall time and peak memory (KiB) of one `virnquest check` process."""
    start = time.perf_counter()
    child = subprocess.Popen([virnquest, "check", path], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(child.pid, 0)
    return time.perf_counter() - start, usage.ru_maxrss


class Server:
    def __init__(self, virnquest):
        self.process = subprocess.Popen([virnquest, "lsp"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.next_id = 1

    @staticmethod
    def frame(message):
        """The bytes of a message on the stream, header included."""
        body = json.dumps(message, ensure_ascii=False).encode()
        return b"Content-Length: %d\r\n\r\n" % len(body) + body

    def write(self, framed):
        self.process.stdin.write(framed)
        self.process.stdin.flush()

    def send(self, message):
        self.write(self.frame(message))

    def receive(self):
        length = None
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise EOFError("the server ended")
            line = line.strip()
            if not line:
                break
            name, _, value = line.partition(b":")
            if name.lower() == b"content-length":
                length = int(value)
        return json.loads(self.process.stdout.read(length))

    def request(self, method, params):
        ident = self.next_id
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": ident, "method": method, "params": params})
        while True:
            message = self.receive()
            if message.get("id") == ident and "method" not in message:
                return message

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def diagnostics(self):
        while True:
            message = self.receive()
            if message.get("method") == "textDocument/publishDiagnostics":
                return message["params"]["diagnostics"]

    def peak_memory(self):
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def close(self):
        self.request("shutdown", None)
        self.notify("exit", None)
        self.process.wait()


def seconds(action, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    virnquest, quest, checked = sys.argv[1:4]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    with open(quest, encoding="utf-8") as file:
        text = file.read()
    lines = text.split("\n")
    uri = "file://" + os.path.abspath(quest)

    checks = [run_check(virnquest, checked) for _ in range(runs)]
    check_time = statistics.median(t for t, _ in checks)
    check_memory = max(m for _, m in checks)

    opens = []
    for _ in range(runs):
        server = Server(virnquest)
        server.request("initialize", {"capabilities": {}, "processId": os.getpid(),
                                      "initializationOptions": {"settleMs": 0}})
        server.notify("initialized", {})
        # The client's own work of encoding the text is not the server's: done before the clock.
        opened = Server.frame({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                               "params": {"textDocument": {"uri": uri, "languageId": "yaml",
                                                           "version": 1, "text": text}}})
        start = time.perf_counter()
        server.write(opened)
        server.diagnostics()
        opens.append(time.perf_counter() - start)
        if len(opens) < runs:
            server.close()
    open_time = statistics.median(opens)

    # One keystroke in one script of a room in the middle: a digit typed and taken back.
    target = next(i for i in range(len(lines) // 2, len(lines)) if lines[i].startswith("  d1: "))
    column = len(lines[target].encode("utf-16-le")) // 2
    version = [1]

    def keystroke(inserted, start, end):
        version[0] += 1
        server.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": version[0]},
            "contentChanges": [{"range": {"start": {"line": target, "character": start},
                                          "end": {"line": target, "character": end}},
                                "text": inserted}]})
        server.diagnostics()

    typed = []
    for _ in range(runs * 4):
        typed.append(seconds(lambda: keystroke(" ", column, column), 1))
        typed.append(seconds(lambda: keystroke("", column, column + 1), 1))
    keystroke_time = statistics.median(typed)

    # Requests at a reference in that room ("% N" of d1 in these quests).
    reference = lines[target].find("% ")
    position = {"textDocument": {"uri": uri},
                "position": {"line": target,
                             "character": len(lines[target][:reference + 2].encode("utf-16-le")) // 2}}
    unknown = seconds(lambda: server.request("virn/unknown", {}), runs * 20)
    answers = {}
    for method in ("textDocument/hover", "textDocument/definition", "textDocument/completion"):
        answers[method] = seconds(lambda: server.request(method, position), runs * 20)
    server_memory = server.peak_memory()
    server.close()

    name = os.path.basename(quest)
    print("%s: %d lines, check %.1f ms, peak %d KiB" % (name, len(lines), check_time * 1e3,
                                                        check_memory))
    print("  open to first diagnostics %.1f ms = %.2f x check (target <= 1.2)"
          % (open_time * 1e3, open_time / check_time))
    print("  keystroke to republished diagnostics %.2f ms = %.3f x check (target <= 0.1)"
          % (keystroke_time * 1e3, keystroke_time / check_time))
    print("  unknown method round trip %.3f ms" % (unknown * 1e3))
    for method, took in answers.items():
        print("  %s %.3f ms = %.2f x unknown method (target <= 3)"
              % (method.split("/")[1], took * 1e3, took / unknown))
    print("  peak memory %d KiB = %.2f x check (target <= 2)"
          % (server_memory, server_memory / check_memory))


if __name__ == "__main__":
    main()
