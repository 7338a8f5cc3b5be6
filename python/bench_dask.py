# SPDX-License-Identifier: BSD-3-Clause
"""Sobel, erosion and PyrDown of an 8192 x 8192 uint8 image through
derivi6.dask on a local cluster of 1 and then 2 single-threaded worker
processes; prints the best of a few runs and the speed-up.

    DERIVI6_LIBRARY=build/src/libderivi6.so.2 PYTHONPATH=python \\
        python3 python/bench_dask.py [--size 8192] [--chunk 2048] [--repeat 3]

The images (one per repeat) are made and kept on the workers, and each
result is kept there too (persist, then wait), so the times are those of the
chunked library calls and their overlaps, not of moving images to the
client.
"""

import argparse
import os
import time

import dask.array as da
import distributed
import numpy as np

import derivi6.dask as dd

OPERATIONS = [("sobel", dd.sobel), ("erode 3x3", dd.erode),
              ("pyr_down", dd.pyr_down)]


def load():
    return " ".join(f"{v:.2f}" for v in os.getloadavg())


def run(workers, size, chunk, repeat):
    times = {}
    with distributed.LocalCluster(n_workers=workers, processes=True,
                                  threads_per_worker=1,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        # One image per repeat: a repeated graph over the same image has the
        # same keys, and the scheduler would hand back the result still held
        # from the run before instead of computing it again.
        images = []
        for seed in range(repeat):
            state = da.random.RandomState(6 + seed)
            images.append(client.persist(
                state.randint(0, 256, size=(size, size), chunks=chunk,
                              dtype=np.uint8)))
        distributed.wait(images)
        for name, op in OPERATIONS:
            best = float("inf")
            for x in images:
                start = time.perf_counter()
                y = client.persist(op(x))
                distributed.wait(y)
                best = min(best, time.perf_counter() - start)
                del y
            times[name] = best
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--size", type=int, default=8192)
    parser.add_argument("--chunk", type=int, default=2048)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    print(f"{args.size} x {args.size} uint8, chunks {args.chunk}, "
          f"best of {args.repeat}; {os.cpu_count()} cores")
    results = {}
    for workers in (1, 2):
        print(f"load average before {workers} worker(s): {load()}")
        results[workers] = run(workers, args.size, args.chunk, args.repeat)
    print(f"{'operation':<12} {'1 worker':>10} {'2 workers':>10} {'speed-up':>9}")
    for name, _ in OPERATIONS:
        one, two = results[1][name], results[2][name]
        print(f"{name:<12} {one:>9.3f}s {two:>9.3f}s {one / two:>8.2f}x")
    print(f"load average after: {load()}")


if __name__ == "__main__":
    main()
