#!/usr/bin/env python3
"""Client CPU per POST of Python requests (Debian python3-requests), for the performance report.

The same request as http_bench's: a form POST of the rent body with the bearer header to a loopback
server that answers with a short JSON reply, over plain HTTP and over HTTPS (the test certificate of
tests/net_http/certs, its CA trusted). A requests.Session keeps its connection, as the client's
routines do. The server runs in a child process, so the process CPU time measured here is the
client's own.
usage: http_python_bench.py [REQUESTS_PER_REPETITION [REPETITIONS [CERT_DIR]]]
Prints one JSON object: the CPU microseconds per request of every repetition, per scheme.
"""
import os
import ssl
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


def serve(sock, cert_dir):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler, bind_and_activate=False)
    server.socket.close()
    if cert_dir:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(cert_dir, "server.pem"), os.path.join(cert_dir, "server.key"))
        sock = context.wrap_socket(sock, server_side=True)
    server.socket = sock
    server.serve_forever()


def measure(requests_per_rep, repetitions, cert_dir):
    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    sock.listen(64)
    port = sock.getsockname()[1]
    child = multiprocessing.Process(target=serve, args=(sock, cert_dir), daemon=True)
    child.start()
    url = "%s://127.0.0.1:%d/api/get/phone" % ("https" if cert_dir else "http", port)
    headers = {"Authorization": "Bearer 0123456789abcdef0123456789abcdef",
               "Content-Type": "application/x-www-form-urlencoded"}
    session = requests.Session()
    # Given with each request: a session's own setting gives way to REQUESTS_CA_BUNDLE.
    verify = os.path.join(cert_dir, "ca.pem") if cert_dir else True
    for _ in range(50):  # warm-up
        session.post(url, data=BODY, headers=headers, verify=verify)
    cpu_us = []
    for _ in range(repetitions):
        start = time.process_time()
        for _ in range(requests_per_rep):
            reply = session.post(url, data=BODY, headers=headers, verify=verify)
            if reply.status_code != 200:
                sys.exit("request failed")
        cpu_us.append((time.process_time() - start) / requests_per_rep * 1e6)
    child.terminate()
    return cpu_us


def main():
    requests_per_rep = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    cert_dir = sys.argv[3] if len(sys.argv) > 3 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "tests", "net_http", "certs")
    print(json.dumps({"http": measure(requests_per_rep, repetitions, ""),
                      "https": measure(requests_per_rep, repetitions, cert_dir),
                      "requests_version": requests.__version__}))


if __name__ == "__main__":
    main()
