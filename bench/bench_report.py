#!/usr/bin/env python3
"""Runs the benchmarks and writes docs/performance.md: every figure beside its comparison, both
measured in this run, as medians of several repetitions.

usage: bench_report.py BENCH_DIR OUTPUT.md [REPETITIONS]
"""
import datetime
import json
import os
import platform
import re
import statistics
import subprocess
import sys
import threading

import cold_start

HERE = os.path.dirname(os.path.abspath(__file__))


def log(text):
    print("==> " + text, file=sys.stderr, flush=True)


def gbench(bench_dir, name, repetitions, extra=()):
    """Google Benchmark medians: {benchmark name: run entry of its median}."""
    log("%s (%d repetitions)" % (name, repetitions))
    out = subprocess.run([os.path.join(bench_dir, name), "--benchmark_format=json",
                          "--benchmark_repetitions=%d" % repetitions,
                          "--benchmark_report_aggregates_only=true", *extra],
                         check=True, capture_output=True, text=True).stdout
    data = json.loads(out[out.index("{"):])
    return {b["run_name"]: b for b in data["benchmarks"] if b.get("aggregate_name") == "median"}


def text_vs_node(bench_dir, repetitions):
    """text_bench prints its own table against node; run it several times and take medians."""
    rows = {}
    for i in range(repetitions):
        log("text_bench run %d/%d" % (i + 1, repetitions))
        out = subprocess.run([os.path.join(bench_dir, "text_bench"), "--benchmark_min_time=0.2"],
                             check=True, capture_output=True, text=True).stdout
        table = out[out.index("workload"):].splitlines()[1:]
        for line in table:
            m = re.match(r"(.+?)\s+([\d.]+)\s+([\d.]+|-)\s+([\d.]+x|-)\s*$", line)
            if m:
                ours, node = float(m.group(2)), (float(m.group(3)) if m.group(3) != "-" else None)
                rows.setdefault(m.group(1).strip(), []).append((ours, node))
    result = []
    for what, runs in rows.items():
        ours = statistics.median(r[0] for r in runs)
        nodes = [r[1] for r in runs if r[1] is not None]
        node = statistics.median(nodes) if nodes else None
        result.append((what, ours, node))
    return result


def python_requests(repetitions):
    log("Python requests")
    out = subprocess.run([sys.executable, os.path.join(HERE, "http_python_bench.py"), "1000",
                          str(repetitions)], check=True, capture_output=True, text=True).stdout
    data = json.loads(out)
    return ({scheme: statistics.median(data[scheme]) for scheme in ("http", "https")},
            data["requests_version"])


# (numbers, delay each way in ms, goals[, journal])
PANEL_TWO_RUNS = [
    (1000, 0, "goals: CPU <= 10 %, p99 <= 3200 ms, RSS <= 200 MB"),
    (1000, 0, "the same with the rental journal: goal CPU <= 1 percentage point more, p99 unchanged", 1),
    # Again, alternating: on a shared machine one pair alone says little.
    (1000, 0, "the first run again, without the journal"),
    (1000, 0, "the second run again, with the journal", 1),
    (1000, 100, "goals: CPU <= 10 %, p99 <= 3300 ms, RSS <= 200 MB"),
    (5000, 0, "no goal yet: how far the design scales"),
]


def run_with_load(command):
    """Runs command and samples the 1-minute load average every 2 s meanwhile: (stdout, samples)."""
    samples = [os.getloadavg()[0]]
    with subprocess.Popen(command, stdout=subprocess.PIPE, text=True) as child:
        out = []
        reader = threading.Thread(target=lambda: out.append(child.stdout.read()))
        reader.start()
        while child.poll() is None:
            reader.join(2)
            samples.append(os.getloadavg()[0])
        reader.join()
    if child.returncode != 0:
        raise subprocess.CalledProcessError(child.returncode, command)
    return "".join(out).strip(), samples


def panel_two(bench_dir):
    path = os.path.join(bench_dir, "rental_panel_two_bench")
    if not os.access(path, os.X_OK):
        return None
    outputs = []
    for numbers, delay, goals, *journal in PANEL_TWO_RUNS:
        log("rental_panel_two_bench %d numbers, %d ms each way (one to two minutes)" % (numbers, delay))
        out, load = run_with_load([path, str(numbers), str(delay), str(journal[0] if journal else 0)])
        # Pinning gives the bench a CPU but not to itself: other work on the machine shares it.
        outputs.append(out + "\n  load average (1 min) on %d CPUs: %.1f at the start, %.1f mean and %.1f max "
                       "during the run, %.1f at the end\n  (%s)"
                       % (os.cpu_count(), load[0], statistics.mean(load), max(load), load[-1], goals))
    return "\n\n".join(outputs)


def behind_nginx(bench_dir):
    path = os.path.join(bench_dir, "behind_nginx_bench")
    if not os.access(path, os.X_OK) or not any(os.access(os.path.join(d, "nginx"), os.X_OK)
                                               for d in ("/usr/sbin", "/usr/local/sbin", "/usr/bin")):
        return None
    log("behind_nginx_bench 200 numbers, five runs and the trickling version check (about eight minutes)")
    out, load = run_with_load([path, "200", "30"])
    return out + "\n  load average (1 min) on %d CPUs: %.1f at the start, %.1f mean and %.1f max, %.1f at the end" % (
        os.cpu_count(), load[0], statistics.mean(load), max(load), load[-1])


def fmt(value, digits=1):
    return ("%." + str(digits) + "f") % value


def main():
    bench_dir, output = sys.argv[1], sys.argv[2]
    reps = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    load = os.getloadavg()
    cpu = "unknown CPU"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break

    text = text_vs_node(bench_dir, reps)
    http = gbench(bench_dir, "http_bench", reps, ["--benchmark_filter=threads:1$"])
    py_cpu, py_version = python_requests(reps)
    pool = gbench(bench_dir, "threadpool_bench", reps)
    catalogue = gbench(bench_dir, "rental_bench", reps)
    history = gbench(bench_dir, "journal_bench", reps)
    run = panel_two(bench_dir)
    nginx = behind_nginx(bench_dir)
    start = cold_start.measure(os.path.join(os.path.dirname(bench_dir), "src", "ui", "jiema"), reps)

    def cpu_us(name, scheme):
        entry = http["%s/%d/real_time/threads:1" % (name, 1 if scheme == "https" else 0)]
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[entry["time_unit"]]
        return entry["cpu_time"] * scale, entry["real_time"] * scale

    lines = ["# Performance", "",
             "Written by `./run bench` (bench/bench_report.py) on %s: %s, %d CPUs, load average %.1f at the "
             "start (the machine is shared, so absolute times vary; the ratios are measured side by side "
             "in the same run). Figures are medians of %d repetitions." %
             (datetime.date.today().isoformat(), cpu, os.cpu_count(), load[0], reps), "",
             "## UnescapeUnicode and the text helpers vs node", "",
             "| workload | jiema MB/s | node MB/s | ratio |", "|---|---:|---:|---:|"]
    for what, ours, node in text:
        lines.append("| %s | %s | %s | %s |" % (what, fmt(ours), fmt(node) if node else "-",
                                                 (fmt(ours / node, 2) + "x") if node else "-"))

    for scheme in ("https", "http"):
        reused = cpu_us("BareCurlReused", scheme)[0]
        lines += ["", "## Client CPU per poll request over %s (one POST, loopback)" % scheme.upper(), "",
                  "| client | CPU µs per request | wall µs per request | CPU vs bare libcurl reused |",
                  "|---|---:|---:|---:|"]
        for name, label in (("HttpObjectFetchPost", "HttpObjectFetch (the poll's routine)"),
                            ("HttpFetchPost", "HttpFetch (the release's routine)"),
                            ("BareCurlNewConnection", "bare libcurl, new handle and connection each"),
                            ("BareCurlReused", "bare libcurl, one handle, connection reused")):
            c, w = cpu_us(name, scheme)
            lines.append("| %s | %s | %s | %sx |" % (label, fmt(c), fmt(w), fmt(c / reused, 2)))
        lines.append("| Python requests %s, Session | %s | - | %sx |" % (
            py_version, fmt(py_cpu[scheme]), fmt(py_cpu[scheme] / reused, 2)))
    obj = cpu_us("HttpObjectFetchPost", "https")[0]
    lines += ["", "Goal: HttpObjectFetch over HTTPS <= 1.3x bare libcurl with a reused connection; measured "
              "%sx. The routines reuse connections underneath (a pool of handles, one certificate store for "
              "every TLS connection). The bare new-connection client loads the CA bundle for each handle. The C++ "
              "clients talk to a cpp-httplib server in the bench "
              "process (only the client thread's CPU is counted); Python's server runs in a child process "
              "(only the client process is counted)." % fmt(obj / cpu_us("BareCurlReused", "https")[0], 2)]

    lines += ["", "## ThreadPool vs boost::asio::thread_pool", "",
              "| benchmark | threads | ThreadPool | asio | ThreadPool / asio |", "|---|---:|---:|---:|---:|"]
    for kind, unit in (("Throughput", "ms (real)"), ("Latency", "µs submit-to-start")):
        for arg in (1, 2, 4):
            ours = pool.get("BM_%s_ThreadPool/%d%s" % (kind, arg, "/real_time" if kind == "Throughput" else "/manual_time"))
            theirs = pool.get("BM_%s_AsioThreadPool/%d%s" % (kind, arg, "/real_time" if kind == "Throughput" else "/manual_time"))
            if ours and theirs:
                lines.append("| %s, %s | %d | %s | %s | %s |" % (kind, unit, arg, fmt(ours["real_time"], 2),
                                                              fmt(theirs["real_time"], 2),
                                                              fmt(ours["real_time"] / theirs["real_time"], 2)))

    lines += ["", "## 20,000-project catalogue", "", "| benchmark | median ms |", "|---|---:|"]
    for name, entry in sorted(catalogue.items()):
        lines.append("| %s | %s |" % (name, fmt(entry["real_time"], 2)))
    scan = catalogue.get("BM_PlainObjectScan")
    load_ms = catalogue.get("BM_CatalogueReadAndLoad")
    if scan and load_ms:
        lines += ["", "Reading and loading the catalogue takes %sx the time of a plain scan over its objects."
                  % fmt(load_ms["real_time"] / scan["real_time"], 1)]

    lines += ["", "## History of 100,000 rentals (the rental journal)", "",
              "| benchmark | median ms | goal ms |", "|---|---:|---:|"]
    for name, goal in (("BM_HistoryOpen100k/real_time", "200"), ("BM_HistoryFilterByPhone100k/real_time", "50"),
                       ("BM_HistoryPageAnywhere100k/real_time", "-")):
        entry = history.get(name)
        if entry:
            lines.append("| %s | %s | %s |" % (name, fmt(entry["real_time"], 2), goal))
    lines += ["", "Open and filter: the ids looked up away from the window thread, then the first screen's "
              "page read. The window thread itself only ever reads one page of 200 rows "
              "(BM_HistoryPageAnywhere100k: a page anywhere in the list, never cached)."]
    poll_round = history.get("BM_JournalPollRound1000/process_time/real_time")
    if poll_round:
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[poll_round["time_unit"]]
        cpu_ms = poll_round["cpu_time"] * scale
        lines += ["", "The journal's own CPU at 1,000 numbers on panel two (BM_JournalPollRound1000: one round of "
                  "1,000 polls reported and committed in 30 batches, as 3 s of polling bring; the whole "
                  "process's CPU, the writer thread and the disk flushes included): %s ms per round = %s "
                  "percentage points of one CPU (goal <= 1). The side-by-side runs of rental_panel_two_bench "
                  "below show the same on the loaded machine." % (fmt(cpu_ms, 1), fmt(cpu_ms / 3000 * 100, 2))]

    lines += ["", "## Panel two on one CPU over HTTPS (the real 3 s poll wait)", "",
              "The simulated service runs in a child process on the other CPU (event-driven: a kept "
              "connection waits without a thread; its own CPU is the line \"the simulated service's "
              "CPU\"), a 5 s keep-alive and a 60 s read time-out; the latency proxy (tools/latencyproxy) "
              "runs beside it. \"numbers the "
              "service rented out\" comes from the service's ledger: beside the rows with a number it "
              "shows whether a rent the client counts as failed was made all the same. The client is pinned to CPU 0 but does not have it to itself: other work on the "
              "shared machine runs on both CPUs. The load averages around each run count that work and "
              "the bench's own threads (a task thread per number, the service's threads).", ""]
    lines += ["```", run, "```"] if run else ["rental_panel_two_bench is not built on this platform."]

    lines += ["", "## Panel two behind nginx (the real 3 s poll wait)", "",
              "nginx terminates TLS in front of the simulated service's plain HTTP port (the tests' "
              "configuration: tests/support/nginx_proxy.cpp) and closes a kept connection when it has been "
              "idle for its keepalive_timeout; the direct run talks HTTPS to the service, whose kept "
              "connections live 5 s. 200 numbers, SMS never arriving; the service in a child process on "
              "CPU 1, nginx on the CPUs but 0, the client pinned to CPU 0 (its process CPU only). Polls lost: "
              "made by the client but not received by the service, or answered by no reply (goal 0); rents "
              "sent twice: received by the service beyond the client's rent calls (goal 0); CPU per poll "
              "against the direct run (goal <= 1.2x). Last, a version check trickling 2 bytes a second "
              "(a loopback server) against the version gate with its real limits and pauses.", ""]
    lines += ["```", nginx, "```"] if nginx else ["behind_nginx_bench is not built here, or nginx is not installed."]
    if nginx:
        lines += ["", "The CPU per poll follows the connections the client must open again: with an idle "
                  "time-out shorter than the poll wait, a number's connection is mostly closed by its next "
                  "poll (numbers rented together poll together, so the pool holds a handle per number), and "
                  "each new connection is a TLS handshake whose key exchange dominates; its cost depends on "
                  "the key-exchange group the system's OpenSSL configuration puts first (P-384 costs several "
                  "times X25519). How many polls meet a closed connection varies with how the numbers' polls "
                  "fall together, so the ratios at 1 s and 2 s vary between runs."]

    lines += ["", "## Cold start to the login window", ""]
    if start:
        lines += ["From starting `jiema` (release build) to its login window being mapped on a private Xvfb "
                  "display, empty configuration (bench/cold_start.py; found by polling xdotool, so the figure "
                  "includes a few ms of polling): median %s ms over %d starts (%s ms)."
                  % (fmt(start[0]), len(start[1]), ", ".join(fmt(r) for r in start[1])), ""]
    else:
        lines += ["Not measured: the window client, Xvfb or xdotool is missing on this machine.", ""]
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    log("wrote " + output)


if __name__ == "__main__":
    main()
