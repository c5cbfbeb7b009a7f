"""Speed of the Python package against the command line and the C++ calls.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_speed.py PROTEOME [DRAVETH]

1. draveth.batch over PROTEOME (rows iterated) against `draveth batch -o /dev/null`-like
   output to a temporary file: records per second of both and their ratio;
2. draveth.score on a 300-residue sequence against the same scoring call timed in C++;
3. analyze() of many sequences in one thread against two Python threads sharing them, for
   300, 1800 and 4800 residues (best of five rounds; run on an idle machine).
"""
import os
import subprocess
import sys
import tempfile
import threading
import time

import draveth

SEQUENCE = ("YVYVYVYVYVGGGGGMKKTLLAAGAVLALSSSFTVNAAENDKPQYLSDWWHQSVNVVGSY" * 5)[:300]


def best_of(runs, work):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def batch_speed(proteome, program):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "rows.csv")
        command = best_of(3, lambda: subprocess.run(
            [program, "batch", "--quiet", "-o", out, proteome], check=True))
        records = sum(1 for _ in draveth.batch(proteome))
        python = best_of(3, lambda: sum(1 for _ in draveth.batch(proteome)))
        to_csv = best_of(3, lambda: draveth.batch(proteome).to_csv(out))
    print(f"batch: {records} records; command {records / command:,.0f}/s, "
          f"Python rows {records / python:,.0f}/s ({command / python:.2f}x), "
          f"Python to_csv {records / to_csv:,.0f}/s ({command / to_csv:.2f}x)")


def score_speed():
    calls = 200_000
    python = best_of(3, lambda: [draveth.score(SEQUENCE) for _ in range(calls)]) / calls
    native = min(draveth._engine._time_score_call(SEQUENCE, calls) for _ in range(3))
    print(f"score (300 residues): Python {python * 1e6:.2f} us, C++ {native * 1e6:.2f} us, "
          f"difference {(python - native) * 1e6:.2f} us")


def analyze_speed(rounds=5):
    # Each of two threads runs many analyses (about a quarter of a second of work), so that
    # starting the threads and their first call's set-up weigh nothing. The three ways are
    # timed in turn within each round, so that they share the machine's moments of load; the
    # best round of each counts. analyze() keeps one call on its calling thread (threads=1),
    # so the two Python threads are the only parallelism; "each call on all cores" is
    # threads=None, for comparison (from about 2100 residues one call spreads its randomized
    # test over the cores).
    for repeat, calls in ((1, 300), (6, 60), (16, 20)):
        sequences = [SEQUENCE * repeat, SEQUENCE[::-1] * repeat]

        def run(sequence, threads=1):
            for seed in range(calls):
                draveth.analyze(sequence, seed=seed, threads=threads)

        def two_threads():
            workers = [threading.Thread(target=run, args=(s,)) for s in sequences]
            for worker in workers:
                worker.start()
            for worker in workers:
                worker.join()

        ways = {"one": lambda: [run(s) for s in sequences], "two": two_threads,
                "spread": lambda: [run(s, None) for s in sequences]}
        best = {name: float("inf") for name in ways}
        for _ in range(rounds):
            for name, work in ways.items():
                best[name] = min(best[name], best_of(1, work))
        one, two = best["one"], best["two"]
        print(f"analyze 2x{calls} ({len(sequences[0])} residues): one thread {one:.3f} s, "
              f"two threads {two:.3f} s ({two / one:.2f} of it); "
              f"one thread, each call on all cores {best['spread']:.3f} s")


def per_core_speed(calls=40):
    """Each thread pinned to a core of its own, alone and then beside the other: when the two
    times agree, the threads do not slow each other down, and two threads' share of one
    thread's time is set by the cores' own speeds (virtual machines may give unequal ones)."""
    if not hasattr(os, "sched_setaffinity") or len(os.sched_getaffinity(0)) < 2:
        return
    cores = sorted(os.sched_getaffinity(0))[:2]
    sequence = SEQUENCE * 6

    def run(core, times):
        os.sched_setaffinity(0, {core})
        start = time.perf_counter()
        for seed in range(calls):
            draveth.analyze(sequence, seed=seed)
        times[core] = time.perf_counter() - start

    alone, beside = {}, {}
    for core in cores:
        worker = threading.Thread(target=run, args=(core, alone))
        worker.start()
        worker.join()
    workers = [threading.Thread(target=run, args=(core, beside)) for core in cores]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    print(f"analyze {calls}x{len(sequence)} residues per pinned thread: " + ", ".join(
        f"core {core} alone {alone[core]:.3f} s, beside the other {beside[core]:.3f} s"
        for core in cores))


if __name__ == "__main__":
    program = sys.argv[2] if len(sys.argv) > 2 else "draveth"
    batch_speed(sys.argv[1], program)
    score_speed()
    analyze_speed()
    per_core_speed()
