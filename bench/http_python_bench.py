#!/usr/bin/env python3
"""Client CPU per POST of Python requests (Debian python3-requests), for the performance report.

The same request as http_bench's: a form POST of the rent body with the bearer header to a loopback
server that answers with a short JSON reply. The server runs in a child process, so the process CPU
time measured here is the client's own. A new connection per request (requests.post without a
session), as each call of the client's request routines makes its own.
Prints one JSON object: the CPU microseconds per request of every repetition.
"""
import http.server
import json
import multiprocessing
import socket
import sys
import time

import requests

BODY = "platform_id=2&project_id=1001&country_id=1"
REPLY = '{"code":200,"msg":"获取成功","data":{"phone":"85212345678","order_id":"42"}}'.encode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(REPLY)))
        self.end_headers()
        self.wfile.write(REPLY)

    def log_message(self, *args):
        pass


def serve(sock):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler, bind_and_activate=False)
    server.socket.close()
    server.socket = sock
    server.serve_forever()


def main():
    requests_per_rep = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    sock.listen(64)
    port = sock.getsockname()[1]
    child = multiprocessing.Process(target=serve, args=(sock,), daemon=True)
    child.start()
    url = "http://127.0.0.1:%d/api/get/phone" % port
    headers = {"Authorization": "Bearer 0123456789abcdef0123456789abcdef",
               "Content-Type": "application/x-www-form-urlencoded"}
    for _ in range(50):  # warm-up
        requests.post(url, data=BODY, headers=headers)
    cpu_us = []
    for _ in range(repetitions):
        start = time.process_time()
        for _ in range(requests_per_rep):
            reply = requests.post(url, data=BODY, headers=headers)
            if reply.status_code != 200:
                sys.exit("request failed")
        cpu_us.append((time.process_time() - start) / requests_per_rep * 1e6)
    child.terminate()
    print(json.dumps({"cpu_us_per_request": cpu_us, "requests_version": requests.__version__}))


if __name__ == "__main__":
    main()
