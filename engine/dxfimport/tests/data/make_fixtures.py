#!/usr/bin/python3
"""Writes the DXF fixtures of the import tests with an independent writer.

make_fixtures.py OUTDIR: for each form a folder holding "x.dxf" (the same
file name everywhere, so that the drawings' titles agree):
  r2010/     R2010 text, UTF-8          r2010bin/  its binary twin
  r2000cp/   R2000 text, ANSI_932       r12/       R12 text (polylines, no LWPOLYLINE)
  r12bin/    the binary twin of r12
"""
import os
import sys

import ezdxf


def content(doc, r12):
    msp = doc.modelspace()
    doc.layers.add("壁", color=3)
    doc.layers.add("PLAIN", color=5)
    blk = doc.blocks.new(name="MARK")
    blk.add_line((0, 0), (1, 0))
    blk.add_circle((0, 0), 0.5)
    msp.add_line((1, 2, 3), (4, 5, 6), dxfattribs={"layer": "壁"})
    msp.add_text("文字列", dxfattribs={"layer": "壁", "height": 2.5, "insert": (1, 1)})
    pts = [(0, 0, 1), (2, 0, 0), (2, 3, 0)]  # x, y, bulge of the segment from the vertex
    if r12:
        pl = msp.add_polyline2d([(0, 0), (2, 0), (2, 3)], dxfattribs={"layer": "PLAIN"})
        pl.vertices[0].dxf.bulge = 1
    else:
        msp.add_lwpolyline(pts, format="xyb", dxfattribs={"layer": "PLAIN"})
        msp.add_mtext("abc\\Pdef", dxfattribs={"char_height": 2, "insert": (3, 4), "attachment_point": 7})
        sp = msp.add_rational_spline(
            control_points=[(0, 0), (1, 2), (3, 2), (4, 0)], weights=[1, 2, 2, 1], degree=3)
    msp.add_arc((0, 0), 1, 0, 90)
    face = msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0), (1, 1, 0)])
    face.dxf.invisible = 1
    ins = msp.add_blockref("MARK", (10, 5), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 90})
    if not r12:
        arr = msp.add_blockref("MARK", (100, 0))
        arr.grid(size=(2, 3), spacing=(4, 5))


def main(out):
    forms = [("r2010", "R2010", None, False), ("r2000cp", "R2000", "ANSI_932", False), ("r12", "R12", "ANSI_932", True)]
    for folder, version, codepage, r12 in forms:
        doc = ezdxf.new(version)
        if codepage:
            doc.header["$DWGCODEPAGE"] = codepage
        content(doc, r12)
        os.makedirs(os.path.join(out, folder), exist_ok=True)
        doc.saveas(os.path.join(out, folder, "x.dxf"))
        if folder in ("r2010", "r12"):
            # Binary twins: two-byte group codes from R13 on, one byte before.
            os.makedirs(os.path.join(out, folder + "bin"), exist_ok=True)
            doc.saveas(os.path.join(out, folder + "bin", "x.dxf"), fmt="bin")


if __name__ == "__main__":
    main(sys.argv[1])
