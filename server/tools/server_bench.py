#!/usr/bin/env python3
"""The server's load figures against the bare Beast server, in one sitting, on loopback.

    server/tools/server_bench.py BUILD [--db FILE|URL] [--runs N] [--secret-file F] [--instances 2]
                                 [--server-threads N]
    server/tools/server_bench.py BUILD --memory [--db FILE|URL]

BUILD is a Release build folder (build/release). Each round runs loadgen against the bare server and
against the reference server, alternately, in both modes: saturation (--saturate) and the open-loop
2,000 sessions / 2,000 requests per second; it prints every round, then the medians and the ratios
of the medians. With --instances 2 (PostgreSQL only) it also saturates two instances on the one
database at once, one loadgen each with half the sessions, and compares their sum with one
instance. --memory binds 2,000 idle sessions and reads the server's resident memory before and after.
Every process it starts is stopped at the end, whatever happens.
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

BARE_PORT = 18799
SERVER_PORTS = (18765, 18766)


def wait_for_line(proc, text, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        line = proc.stdout.readline()
        if not line:
            break
        if text in line:
            return
    raise RuntimeError("did not start: " + " ".join(proc.args))


class Processes:
    def __init__(self):
        self.procs = []

    def start(self, args, ready):
        p = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.procs.append(p)
        wait_for_line(p, ready)
        return p

    def stop(self, p):
        if p.poll() is None:
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        self.procs.remove(p)

    def stop_all(self):
        for p in list(self.procs):
            self.stop(p)


def loadgen(build, port, args):
    out = subprocess.run([os.path.join(build, "server", "loadgen"), "--port", str(port), "--json"] + args,
                         capture_output=True, text=True, timeout=600)
    if out.returncode != 0:
        raise RuntimeError("loadgen failed: " + out.stderr + out.stdout)
    return json.loads(out.stdout)


def loadgens_at_once(build, ports, args):
    base = [os.path.join(build, "server", "loadgen"), "--json"] + args
    procs = [subprocess.Popen(base + ["--port", str(p)], stdout=subprocess.PIPE, text=True) for p in ports]
    results = []
    for p in procs:
        out, _ = p.communicate(timeout=600)
        if p.returncode != 0:
            raise RuntimeError("loadgen failed")
        results.append(json.loads(out))
    return results


def server_args(build, db, port, secret, threads=None):
    args = [os.path.join(build, "server", "blockpuzzle-server"), "--db", db, "--port", str(port),
            "--connections-per-address", "0", "--guest-rate", "0"]
    if secret:
        args += ["--secret-file", secret]
    if threads:
        args += ["--threads", str(threads)]
    return args


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("build")
    ap.add_argument("--db", help="SQLite file or postgresql:// URL (default: a new SQLite file per round)")
    ap.add_argument("--secret-file")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--threads", type=int, default=4, help="loadgen threads")
    ap.add_argument("--instances", type=int, default=1, choices=(1, 2))
    ap.add_argument("--server-threads", type=int, help="the server's --threads (default: its own)")
    ap.add_argument("--memory", action="store_true")
    a = ap.parse_args()
    procs = Processes()
    scratch = tempfile.mkdtemp(prefix="bp-server-bench-")
    try:
        def database(round_):
            return a.db if a.db else os.path.join(scratch, f"round{round_}.db")

        common = ["--sessions", "2000", "--threads", str(a.threads), "--duration", str(a.seconds)]
        if a.memory:
            server = procs.start(server_args(a.build, database(0), SERVER_PORTS[0], a.secret_file, a.server_threads), "listening")
            before = rss_kb(server.pid)
            lg = subprocess.Popen([os.path.join(a.build, "server", "loadgen"), "--port", str(SERVER_PORTS[0]),
                                   "--sessions", "2000", "--rate", "1", "--duration", "8", "--threads", "1"],
                                  stdout=subprocess.DEVNULL)
            time.sleep(6)  # every session bound and idle by now (a real wait: this is a measurement)
            during = rss_kb(server.pid)
            lg.wait(timeout=60)
            print(json.dumps({"rss_kb_before": before, "rss_kb_bound": during,
                              "bytes_per_session": (during - before) * 1024 / 2000}))
            return
        rows = {"bare_sat": [], "srv_sat": [], "bare_p99": [], "srv_p99": [], "two_sat": []}
        for r in range(a.runs):
            bare = procs.start([os.path.join(a.build, "server", "bare_ws_server"), "--port", str(BARE_PORT)],
                               "listening")
            server = procs.start(server_args(a.build, database(r), SERVER_PORTS[0], a.secret_file, a.server_threads), "listening")
            bs = loadgen(a.build, BARE_PORT, common + ["--saturate"])
            ss = loadgen(a.build, SERVER_PORTS[0], common + ["--saturate"])
            br = loadgen(a.build, BARE_PORT, common + ["--rate", "2000"])
            sr = loadgen(a.build, SERVER_PORTS[0], common + ["--rate", "2000"])
            rows["bare_sat"].append(bs["replies_per_second"])
            rows["srv_sat"].append(ss["replies_per_second"])
            rows["bare_p99"].append(br["latency_ms"]["p99"])
            rows["srv_p99"].append(sr["latency_ms"]["p99"])
            line = (f"round {r + 1}: saturation bare {bs['replies_per_second']:.0f}/s server "
                    f"{ss['replies_per_second']:.0f}/s ({ss['replies_per_second'] / bs['replies_per_second']:.2f}x); "
                    f"2000/s p99 bare {br['latency_ms']['p99']:.3f} ms server {sr['latency_ms']['p99']:.3f} ms "
                    f"({sr['latency_ms']['p99'] / max(br['latency_ms']['p99'], 1e-9):.2f}x), "
                    f"server p50 {sr['latency_ms']['p50']:.3f} max {sr['latency_ms']['max']:.3f}")
            if a.instances == 2:
                second = procs.start(server_args(a.build, database(r), SERVER_PORTS[1], a.secret_file,
                                                 a.server_threads),
                                     "listening")
                half = ["--sessions", "1000", "--threads", str(max(1, a.threads // 2)), "--duration",
                        str(a.seconds), "--saturate"]
                two = loadgens_at_once(a.build, SERVER_PORTS, half)
                total = sum(t["replies_per_second"] for t in two)
                rows["two_sat"].append(total)
                line += f"; two instances {total:.0f}/s ({total / ss['replies_per_second']:.2f}x one)"
                procs.stop(second)
            print(line, flush=True)
            procs.stop_all()
        med = {k: statistics.median(v) for k, v in rows.items() if v}
        summary = {"median_" + k: v for k, v in med.items()}
        summary["saturation_ratio"] = med["srv_sat"] / med["bare_sat"]
        summary["p99_ratio"] = med["srv_p99"] / med["bare_p99"]
        # Each round's own ratio (both servers measured minutes apart at most), then their median:
        # steadier than the ratio of the medians when the machine's load swings between rounds.
        summary["median_round_saturation_ratio"] = statistics.median(
            s / b for s, b in zip(rows["srv_sat"], rows["bare_sat"]))
        summary["median_round_p99_ratio"] = statistics.median(
            s / max(b, 1e-9) for s, b in zip(rows["srv_p99"], rows["bare_p99"]))
        if "two_sat" in med:
            summary["two_instances_ratio"] = med["two_sat"] / med["srv_sat"]
        print(json.dumps(summary))
    finally:
        procs.stop_all()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
