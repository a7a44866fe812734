"""Writes DXF drawings of the entity kinds the DWG path takes as typed
records (lines, points, circles and arcs, of both extrusions, ellipses,
rays and construction lines, faces with hidden edges, solids of three and
four corners, traces, texts of three alignments, light polylines with
bulges, raised and reversed, splines by control and by fit points,
paragraph texts), in model space and in a block inserted scaled,
mirrored each way, turned, as an array and nested: OUT/<form>/x.dxf for
R2000 text, R2000 binary and R12 text."""
import os
import sys

import ezdxf


def kinds(space, layer, new):
    a = dict(layer=layer)
    space.add_line((0, 0, 0), (5, 3, 1), dxfattribs=a)
    space.add_point((2, 2, 0.5), dxfattribs=a)
    space.add_circle((3, 4), 2, dxfattribs=a)
    space.add_arc((1, 1), 3, 30, 200, dxfattribs=a)
    space.add_circle((1, -1), 1.5, dxfattribs=dict(layer=layer, extrusion=(0, 0, -1)))
    space.add_arc((2, -1), 1, 10, 100, dxfattribs=dict(layer=layer, extrusion=(0, 0, -1)))
    if new:
        space.add_ellipse((4, 4), major_axis=(3, 1), ratio=0.4, start_param=0.3, end_param=4, dxfattribs=a)
        space.add_ellipse((0, 6), major_axis=(0, 2), ratio=1.0, dxfattribs=a)
        space.add_xline((1, 1), (1, 2), dxfattribs=a)
        space.add_ray((0, 0), (-1, 0.5), dxfattribs=a)
    space.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)], dxfattribs=a)
    f = space.add_3dface([(0, 0, 0), (2, 0, 0), (2, 2, 0), (2, 2, 0)], dxfattribs=a)
    f.dxf.invisible = 2
    space.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs=a)
    space.add_solid([(5, 0), (6, 0), (5, 1)], dxfattribs=a)
    space.add_trace([(7, 0), (8, 0), (7, 1), (8, 1)], dxfattribs=a)
    # Texts: left on the base line without a rotation, turned and aligned,
    # with a width factor.
    space.add_text("左下", dxfattribs=dict(layer=layer, height=2, insert=(1, 10)))
    t = space.add_text("中央", dxfattribs=dict(layer=layer, height=1.5, rotation=30, width=0.8))
    t.set_pos((5, 12), align="MIDDLE_CENTER")
    space.add_text("右上", dxfattribs=dict(layer=layer, height=1, rotation=-45)).set_pos((9, 14), align="TOP_RIGHT")
    if not new:
        return
    # Splines (from R2000): by control points, rational, and by fit points
    # with end tangents.
    space.add_open_spline([(0, 20), (2, 24), (5, 19), (8, 23)], degree=3, dxfattribs=a)
    space.add_rational_spline([(10, 20), (12, 25), (15, 20)], [1, 3, 1], degree=2, dxfattribs=a)
    s = space.add_spline([(20, 20), (22, 23), (25, 21), (27, 24)], dxfattribs=a)
    s.dxf.start_tangent = (1, 1, 0)
    s.dxf.end_tangent = (1, -0.5, 0)
    # Paragraph texts (from R2000): two lines in the middle, turned by
    # their rotation; one line at the top left along a direction.
    space.add_mtext("一行目\\P二行目", dxfattribs=dict(layer=layer, char_height=1.2, insert=(30, 0),
                                                    attachment_point=5, rotation=20))
    space.add_mtext("上左", dxfattribs=dict(layer=layer, char_height=1, insert=(30, 5), attachment_point=1,
                                          text_direction=(0, 1, 0)))
    # Light polylines (from R2000): open with bulges, closed straight,
    # raised, and of the reversed extrusion.
    space.add_lwpolyline([(0, 0, 0, 0, 0.5), (4, 0, 0, 0, -1), (4, 3), (0, 3)], format="xyseb",
                         dxfattribs=a)
    space.add_lwpolyline([(10, 0), (12, 0), (12, 2)], close=True, dxfattribs=dict(layer=layer, elevation=1.5))
    space.add_lwpolyline([(0, 8), (2, 9, 0, 0, 0.3), (3, 8)], format="xyseb",
                         dxfattribs=dict(layer=layer, extrusion=(0, 0, -1), elevation=0.5))


def drawing(version):
    new = version != "R12"
    doc = ezdxf.new(version)
    for name, colour in [("M", 1), ("I", 3), ("N", 5)]:
        doc.layers.add(name, color=colour)
    msp = doc.modelspace()
    blk = doc.blocks.new("SYM", base_point=(1, 2, 0))
    kinds(msp, "M", new)
    kinds(blk, "0", new)
    nest = doc.blocks.new("NEST", base_point=(0, 0, 0))
    nest.add_blockref("SYM", (10, 0), dxfattribs=dict(xscale=2, yscale=2, rotation=30))
    i = dict(layer="I")
    for at, sx, sy, rot in [((20, 5), 1.5, 0.5, 15), ((40, 5), -1, 1, 45), ((60, 5), 1, -2, 0),
                            ((80, 5, 2), -1, -1, 70)]:
        msp.add_blockref("SYM", at, dxfattribs=dict(i, xscale=sx, yscale=sy, rotation=rot))
    msp.add_blockref("SYM", (0, 40, 3), dxfattribs=dict(i, column_count=3, row_count=2, column_spacing=12,
                                                          row_spacing=9))
    msp.add_blockref("NEST", (0, -40), dxfattribs=dict(layer="N", rotation=-20, xscale=0.5, yscale=0.5))
    return doc


def main(out):
    for form, version, binary in [("r2000", "R2000", False), ("r2000bin", "R2000", True), ("r12", "R12", False)]:
        os.makedirs(os.path.join(out, form), exist_ok=True)
        path = os.path.join(out, form, "x.dxf")
        doc = drawing(version)
        if binary:
            doc.saveas(path, fmt="bin")
        else:
            doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1])
