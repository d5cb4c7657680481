#!/usr/bin/env python3
"""Kills the game on purpose and checks that no saved progress is ever lost.

Each worker plays one career in its own data folder. A trial runs the game with the bot and
kills it (SIGKILL) either after a random delay or at the N-th write system call (through
strace's fault injection); every fifth trial first damages the save, so the kill can land in
the restore from the last good copy. The next start must come up (no crash, hang or lock-out),
and the player's progress must be at least what the save held before the trial and what the
last good copy (refreshed at each race's end) held when the game died.

  bench/persistence/kill_trials.py build/default/bin/dumbbell-dash --trials 1000 --jobs 4
"""
import argparse
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ProcessPoolExecutor

WRITE_CALLS = ["write", "pwrite64", "fsync", "fdatasync", "rename"]


def progress(db):
    """(games played, level, stage, coins) of a save, or None when it cannot be read."""
    if not os.path.isfile(db):
        return None
    try:
        con = sqlite3.connect(f"file:{db}?mode=ro", uri=True, timeout=1)
        try:
            level, stage, coin = con.execute("SELECT Level, Stage, Coin FROM PlayerDetail WHERE Id = 1").fetchone()
            games = con.execute("SELECT TotalGamesCount FROM PlayerAnalytics WHERE Id = 1").fetchone()[0]
            return (int(games), int(level), int(stage), int(coin))
        finally:
            con.close()
    except Exception:
        return None


def not_behind(now, floor):
    return now[0] >= floor[0] and (now[1], now[2]) >= (floor[1], floor[2])


def run(cmd, timeout):
    try:
        p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=timeout)
        return p.returncode, p.stderr.decode(errors="replace")
    except subprocess.TimeoutExpired:
        return "hang", ""


def worker(args):
    binary, worker_id, trials, seed = args
    data = tempfile.mkdtemp(prefix=f"dd-kill-{worker_id}-")
    try:
        return trials_in(binary, data, trials, seed)
    finally:
        shutil.rmtree(data, ignore_errors=True)


def trials_in(binary, data, trials, seed):
    rng = random.Random(seed)
    with open(os.path.join(data, "services.json"), "w") as f:
        f.write('{"ads": {"consent": "not_applicable"}}')
    save = os.path.join(data, "database.db")
    good = save + ".good"
    base = [binary, "--headless", "--data-dir", data]
    results = {"trials": 0, "random": 0, "write": 0, "restores": 0, "lost": [], "crash": [], "hang": [], "lockout": []}
    rc, _ = run(base + ["--autoplay", "--seconds", "120", "--seed", str(seed)], 120)
    if rc != 0:
        results["crash"].append(f"warm-up exited {rc}")
        return results
    for t in range(trials):
        before = progress(save)
        restore = t % 5 == 4
        if restore:
            with open(save, "wb") as f:
                f.write(b"damaged on purpose")
            before = progress(good) or before
            results["restores"] += 1
        play = base + ["--autoplay", "--seconds", "300", "--seed", str(rng.randrange(1, 10**6))]
        if rng.random() < 0.5:
            results["random"] += 1
            p = subprocess.Popen(play, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0.0, 0.05 if restore else 1.2))
            p.send_signal(signal.SIGKILL)
            p.wait()
        else:
            results["write"] += 1
            call = rng.choice(WRITE_CALLS)
            when = rng.randrange(1, 40 if restore else 700)
            run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + ",".join(WRITE_CALLS),
                 "-e", f"inject={call}:signal=KILL:when={when}"] + play, 120)
        shown = progress(good)
        rc, err = run(base + ["--seconds", "3", "--seed", "1"], 60)
        results["trials"] += 1
        if rc == "hang":
            results["hang"].append(t)
            continue
        if rc != 0:
            (results["lockout"] if "could not start" in err or "already running" in err else results["crash"]).append(
                f"trial {t}: exit {rc}: {err.strip().splitlines()[-1:]}")
            continue
        now = progress(save)
        floors = [p for p in (before, shown) if p]
        if now is None or any(not not_behind(now, f) for f in floors):
            results["lost"].append(f"trial {t}: before {before}, good copy {shown}, after {now}")
    return results


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("binary")
    ap.add_argument("--trials", type=int, default=1000)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    per = [a.trials // a.jobs + (1 if i < a.trials % a.jobs else 0) for i in range(a.jobs)]
    with ProcessPoolExecutor(a.jobs) as pool:
        parts = list(pool.map(worker, [(a.binary, i, n, a.seed * 1000 + i) for i, n in enumerate(per)]))
    total = {k: (sum(p[k] for p in parts) if isinstance(parts[0][k], int) else sum((p[k] for p in parts), []))
             for k in parts[0]}
    print(f"{total['trials']} kills ({total['random']} at random moments, {total['write']} at write calls; "
          f"{total['restores']} during restores): {len(total['lost'])} lost progress, {len(total['crash'])} crashes, "
          f"{len(total['hang'])} hangs, {len(total['lockout'])} lock-outs")
    for kind in ("lost", "crash", "hang", "lockout"):
        for line in total[kind][:10]:
            print(f"  {kind}: {line}")
    return 0 if not any(total[k] for k in ("lost", "crash", "hang", "lockout")) else 1


if __name__ == "__main__":
    sys.exit(main())
