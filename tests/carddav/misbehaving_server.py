"""An HTTP server on HOST (a free port, printed first on standard output) that answers every
request in one faulty way, as a broken or hostile server would:

  redirect URL     301 to URL
  log FILE         207 with an empty multistatus; each request's head is appended to FILE
  status CODE      that status with an empty body
  drop             a 207 that promises more than it sends, then the connection closes
  malformed        a 207 whose XML breaks off
  foreign          a 207 whose multistatus is not in the DAV: namespace
  huge-declared    a 207 that declares 100 MiB
  huge-streamed    a 207 without a length that goes on past 64 MiB

Usage: misbehaving_server.py HOST MODE [ARGUMENT]
"""
import socketserver
import sys

HOST, MODE = sys.argv[1], sys.argv[2]
ARGUMENT = sys.argv[3] if len(sys.argv) > 3 else ""
MULTISTATUS = b'<?xml version="1.0"?><multistatus xmlns="DAV:"></multistatus>'


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        head = b""
        while not head.endswith(b"\r\n\r\n"):
            line = self.rfile.readline()
            if not line:
                return
            head += line
        for line in head.split(b"\r\n"):
            if line.lower().startswith(b"content-length:"):
                self.rfile.read(int(line.split(b":")[1]))
        send = self.wfile.write
        if MODE == "redirect":
            send(b"HTTP/1.1 301 Moved\r\nLocation: " + ARGUMENT.encode() +
                 b"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
        elif MODE == "log":
            with open(ARGUMENT, "ab") as log:
                log.write(head)
            send(b"HTTP/1.1 207 Multi-Status\r\nContent-Length: %d\r\nConnection: close\r\n\r\n"
                 % len(MULTISTATUS) + MULTISTATUS)
        elif MODE == "status":
            send(b"HTTP/1.1 " + ARGUMENT.encode() + b" Fault\r\nContent-Length: 0\r\n"
                 b"Connection: close\r\n\r\n")
        elif MODE == "drop":
            send(b"HTTP/1.1 207 Multi-Status\r\nContent-Length: 100000\r\n\r\n" +
                 MULTISTATUS[:40])
        elif MODE in ("malformed", "foreign"):
            body = (MULTISTATUS[:-5] if MODE == "malformed"
                    else MULTISTATUS.replace(b'"DAV:"', b'"urn:example:other"'))
            send(b"HTTP/1.1 207 Multi-Status\r\nContent-Length: %d\r\nConnection: close\r\n\r\n"
                 % len(body) + body)
        elif MODE == "huge-declared":
            send(b"HTTP/1.1 207 Multi-Status\r\nContent-Length: 104857600\r\n\r\n" + MULTISTATUS)
        elif MODE == "huge-streamed":
            send(b"HTTP/1.0 207 Multi-Status\r\nConnection: close\r\n\r\n")
            block = b"<x/>" * 16384
            try:
                for _ in range(65 * 1024 * 1024 // len(block) + 1):
                    send(block)
            except OSError:
                pass  # the client stopped reading, as it should


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True


with Server((HOST, 0), Handler) as server:
    print(server.server_address[1], flush=True)
    server.serve_forever()
