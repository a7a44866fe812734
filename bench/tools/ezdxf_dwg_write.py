#!/usr/bin/python3
# The reference of dwg_dxf_bench: the same entities (a 500 x 500 grid of
# triangles as polyface meshes of at most 32767 faces, 200k 3D polylines of
# 5 points, 50k texts) through ezdxf's document path, saved as R2018.
# Usage: ezdxf_dwg_write.py OUT.dxf [fraction]; prints seconds and MB/s.
import os, sys, time
import ezdxf

out = sys.argv[1]
frac = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
gx = max(1, int(500 * frac ** 0.5))
npoly, ntext = int(200000 * frac), int(50000 * frac)
t0 = time.perf_counter()
doc = ezdxf.new("R2018")
msp = doc.modelspace()
faces = []
for i in range(gx):
    for j in range(500 if frac == 1.0 else gx):
        z = lambda x, y: 0.01 * x + 0.02 * y
        a, b, c, d = (i, j, z(i, j)), (i + 1, j, z(i + 1, j)), (i + 1, j + 1, z(i + 1, j + 1)), (i, j + 1, z(i, j + 1))
        faces.append((a, b, c))
        faces.append((a, c, d))
for k in range(0, len(faces), 32767):
    mesh = msp.add_polyface(dxfattribs={"layer": "TIN"})
    mesh.append_faces(faces[k:k + 32767])
    mesh.optimize()
for i in range(npoly):
    msp.add_polyline3d([(i * 0.5 + k, k * 1.25, 10.0 + k * 0.1) for k in range(5)], dxfattribs={"layer": "線"})
for i in range(ntext):
    msp.add_text("測点 No.123+45.678", dxfattribs={"layer": "文字", "height": 2.5, "insert": (i * 2.0, 100.0)})
doc.saveas(out)
t = time.perf_counter() - t0
size = os.path.getsize(out)
print("ezdxf %.2f s, %.1f MB, %.2f MB/s" % (t, size / 1e6, size / 1e6 / t))
