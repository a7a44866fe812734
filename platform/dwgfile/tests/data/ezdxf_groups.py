"""Entities whose groups the typed records take and put, by ezdxf.

  ezdxf_groups.py write OUT.dxf   writes them (R2000), each on a layer of
                                  its own naming the case
  ezdxf_groups.py read FILE...    prints, for every entity of the files,
                                  its layer and the values the cases check
"""
import sys

import ezdxf


def write(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_text("T", dxfattribs={"layer": "text", "height": 2.5, "thickness": 2.5,
                                  "oblique": 15, "insert": (1, 2)})
    block = doc.blocks.new("B")
    block.add_attdef("DEF", (0, 0), dxfattribs={"layer": "attdef", "height": 2,
                                                  "valign": 3, "halign": 1,
                                                  "align_point": (1, 1),
                                                  "field_length": 5})
    insert = msp.add_blockref("B", (0, 0))
    insert.add_attrib("TAG", "v", (1, 2), dxfattribs={"layer": "attrib", "height": 2,
                                                      "valign": 2, "halign": 2,
                                                      "align_point": (3, 2),
                                                      "field_length": 8})
    msp.add_lwpolyline([(0, 0), (5, 0), (5, 5)], dxfattribs={
        "layer": "lwconst", "thickness": 1.5, "const_width": 0.25})
    msp.add_lwpolyline([(0, 0, 1, 2), (5, 0, 0.5, 0.5), (5, 5, 0, 0)], format="xyse",
                       dxfattribs={"layer": "lwwidths"})
    mesh = msp.add_polymesh((2, 2), dxfattribs={"layer": "mesh", "smooth_type": 6})
    for m in range(2):
        for n in range(2):
            mesh.set_mesh_vertex((m, n), (m, n, m * n))
    doc.saveas(path)


def read(paths):
    for path in paths:
        doc = ezdxf.readfile(path)
        entities = list(doc.modelspace())
        for block in doc.blocks:
            if not block.is_any_layout:
                entities += list(block)
        for e in list(entities):
            if e.dxftype() == "INSERT":
                entities += list(e.attribs)
        for e in entities:
            d = e.dxf
            kind = e.dxftype()
            values = []
            if kind in ("TEXT", "ATTRIB", "ATTDEF"):
                values = [("thickness", d.get("thickness", 0)), ("oblique", d.get("oblique", 0)),
                          ("valign", d.get("valign", 0))]
                if kind != "TEXT":
                    values.append(("field_length", d.get("field_length", 0)))
            elif kind == "LWPOLYLINE":
                values = [("thickness", d.get("thickness", 0)), ("const_width", d.get("const_width", 0))]
                for k, (x, y, s, w, b) in enumerate(e.get_points()):
                    values += [("start%d" % k, s), ("end%d" % k, w)]
            elif kind == "POLYLINE":
                values = [("smooth_type", d.get("smooth_type", 0))]
            else:
                continue
            print(kind, d.layer, " ".join("%s=%r" % (k, float(v)) for k, v in values))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2])
    else:
        read(sys.argv[2:])
