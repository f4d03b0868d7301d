#!/usr/bin/env python3
"""Whole-command timings, as medians of interleaved runs (so that the machine's load hits all alike).

  bench/startup.py first-frame BUILD [--runs N]
      The game's first drawn frame (second start of a data folder on tmpfs) / the bare SDL2 frame.
  bench/startup.py autoplay BASE_BUILD NEW_BUILD [--runs N] [--frames F]
      Headless autoplay frames per second on tmpfs: new / base.
  bench/startup.py hall BUILD [--runs N] [--hall-frames F]
      Headless, offline, consent given: the start to the hall's first frame (through the splash, the
      overlay and the "loading" scene; it is frame F, which the HallBench benchmark counts) / the start
      straight into the game scene's first frame, as the game started before the hall.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ENV = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")


def tmpdir():
    root = "/dev/shm" if os.path.isdir("/dev/shm") else None
    return tempfile.mkdtemp(prefix="bp-bench-", dir=root)


def timed(cmd):
    t0 = time.perf_counter()
    subprocess.run(cmd, env=ENV, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - t0


def first_frame(args):
    work = tmpdir()
    try:
        game = os.path.join(args.build, "blockpuzzle")
        bare = os.path.join(args.build, "bench", "bare_frame")
        data = os.path.join(work, "data")
        shot = [game, "--screenshot", os.path.join(work, "x.png"), "--frames", "1", "--data-dir", data]
        subprocess.run(shot, env=ENV, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        games, bares = [], []
        for _ in range(args.runs):
            games.append(timed(shot))
            bares.append(timed([bare, os.path.join(work, "bare.png")]))
        g, b = statistics.median(games), statistics.median(bares)
        print(f"first drawn frame: game {g * 1e3:.1f} ms, bare SDL2 {b * 1e3:.1f} ms, ratio {g / b:.2f} "
              f"(medians of {args.runs})")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def fps(build, data, frames):
    out = subprocess.run([os.path.join(build, "blockpuzzle"), "--headless", "--autoplay", "--seed", "7",
                          "--frames", str(frames), "--data-dir", data],
                         env=ENV, check=True, capture_output=True, text=True).stderr
    m = re.search(r"\(([0-9.]+) frames/s\)", out)
    if not m:
        sys.exit("no autoplay figure in: " + out)
    return float(m.group(1))


def autoplay(args):
    work = tmpdir()
    try:
        base, new = [], []
        for i in range(args.runs):
            base.append(fps(args.base, os.path.join(work, f"b{i}"), args.frames))
            new.append(fps(args.new, os.path.join(work, f"n{i}"), args.frames))
        b, n = statistics.median(base), statistics.median(new)
        print(f"headless autoplay on tmpfs: base {b:.0f} frames/s, new {n:.0f} frames/s, ratio {n / b:.2f} "
              f"(medians of {args.runs} runs of {args.frames} frames)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def hall(args):
    work = tmpdir()
    try:
        game = os.path.join(args.build, "blockpuzzle")
        consent = os.path.join(work, "consent.json")
        with open(consent, "w") as f:
            f.write('{"version":1,"values":[{"key":"Privacy_Key","int":1}]}')
        halls, games = [], []
        for i in range(args.runs):
            h, g = os.path.join(work, f"h{i}"), os.path.join(work, f"g{i}")
            subprocess.run([game, "--import-prefs", consent, "--data-dir", h], env=ENV, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            halls.append(timed([game, "--headless", "--offline", "--frames", str(args.hall_frames),
                                "--data-dir", h]))
            games.append(timed([game, "--headless", "--offline", "--scene", "classicgame", "--frames", "1",
                                "--data-dir", g]))
        h, g = statistics.median(halls), statistics.median(games)
        print(f"start to the first frame: hall {h * 1e3:.1f} ms ({args.hall_frames} frames), game scene "
              f"{g * 1e3:.1f} ms, ratio {h / g:.2f} (medians of {args.runs})")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="what", required=True)
    f = sub.add_parser("first-frame")
    f.add_argument("build")
    f.add_argument("--runs", type=int, default=21)
    a = sub.add_parser("autoplay")
    a.add_argument("base")
    a.add_argument("new")
    a.add_argument("--runs", type=int, default=7)
    a.add_argument("--frames", type=int, default=20000)
    h = sub.add_parser("hall")
    h.add_argument("build")
    h.add_argument("--runs", type=int, default=21)
    h.add_argument("--hall-frames", type=int, default=28)
    args = p.parse_args()
    {"first-frame": first_frame, "autoplay": autoplay, "hall": hall}[args.what](args)


if __name__ == "__main__":
    main()
