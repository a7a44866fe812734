#!/usr/bin/python3
# The reference side of bench/dxf_write_bench.cpp: ezdxf's r12writer writes
# the same entities (1 000 000 lines, 200 000 polylines of 10 vertices,
# 100 000 texts, 10 000 arcs) and the time is taken inside Python.
import os
import sys
import tempfile
import time

from ezdxf.addons import r12writer


def x(i):
    return (i % 1000) * 1.25


def y(i):
    return (i // 1000) * 0.75


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(tempfile.mkdtemp(), "ezdxf.dxf")
    start = time.perf_counter()
    with r12writer(path) as dxf:
        for i in range(1000000):
            dxf.add_line((x(i), y(i), 0), (x(i) + 1, y(i) + 0.5, 0), layer="L1", color=3)
        for i in range(200000):
            dxf.add_polyline_2d([(x(i) + k * 0.1, y(i) + (k % 2) * 0.2) for k in range(10)], layer="L1", color=3)
        for i in range(100000):
            dxf.add_text("T%d" % i, (x(i), y(i)), height=2.5, layer="L1", color=3)
        for i in range(10000):
            dxf.add_arc((x(i), y(i)), 0.5, 0, 1.5 * 180 / 3.141592653589793, layer="L1", color=3)
    seconds = time.perf_counter() - start
    mb = os.path.getsize(path) / 1e6
    print("ezdxf r12writer: %.2f s, %.1f MB, %.1f MB/s" % (seconds, mb, mb / seconds))


if __name__ == "__main__":
    main()
