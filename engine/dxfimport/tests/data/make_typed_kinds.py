"""Writes DXF drawings of the entity kinds the DWG path takes as typed
records (lines, points, circles and arcs, of both extrusions, ellipses,
rays and construction lines, faces with hidden edges, solids of three and
four corners, traces, texts of three alignments, light polylines with
bulges, raised and reversed, splines by control and by fit points,
paragraph texts), in model space and in a block inserted scaled,
mirrored each way, turned, as an array and nested: OUT/<form>/x.dxf for
R2000 text, R2000 binary and R12 text. OUT/<form>/y.dxf holds the other
kinds so placed: polylines (2D with bulges and widths, raised and
reversed, 3D, polyface and polygon meshes), hatches (solid and patterned;
paths of a polyline with bulges, of lines, arcs, elliptic arcs and
splines, of one circle and of one ellipse), dimensions of every kind,
leaders, images (of img.bmp beside it) and attributes (visible, hidden,
aligned, definitions in model space and in the block)."""
import os
import struct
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


def more(space, layer, new, image):
    a = dict(layer=layer)
    # Polylines: 2D with bulges and widths, closed and raised, reversed; 3D.
    space.add_polyline2d([(0, 0, 0, 0, 0.5), (4, 0, 0.2, 0.4, -1), (4, 3), (0, 3)], format="xyseb",
                         dxfattribs=a)
    space.add_polyline2d([(10, 0), (12, 0), (12, 2)], close=True,
                         dxfattribs=dict(layer=layer, elevation=(0, 0, 1.5)))
    space.add_polyline2d([(0, 8), (2, 9, 0, 0, 0.3), (3, 8)], format="xyseb",
                         dxfattribs=dict(layer=layer, extrusion=(0, 0, -1), elevation=(0, 0, 0.5)))
    space.add_polyline3d([(0, 0, 0), (3, 1, 2), (5, -1, 4)], dxfattribs=a)
    space.add_polyline3d([(20, 0, 0), (23, 0, 1), (23, 3, 2)], close=True, dxfattribs=a)
    face = space.add_polyface(dxfattribs=a)
    face.append_face([(30, 0, 0), (32, 0, 0), (32, 2, 1), (30, 2, 1)])
    face.append_face([(32, 0, 0), (34, 0, 0), (32, 2, 1)])
    mesh = space.add_polymesh((2, 3), dxfattribs=a)
    for m in range(2):
        for n in range(3):
            mesh.set_mesh_vertex((m, n), (40 + m, n, m * n))
    # Attributes: a definition shown in model space; in the block those of
    # the inserts alone.
    space.add_attdef("MODEL", (0, 30), "定義", dxfattribs=dict(layer=layer, height=1))
    if not new:
        return
    # Hatches: solid by a polyline with bulges and a hole; patterned by
    # lines, an arc, an elliptic arc and a spline; by one circle; by one
    # ellipse.
    h = space.add_hatch(color=2, dxfattribs=a)
    h.paths.add_polyline_path([(0, 40, 0.4), (6, 40, 0), (6, 44, -0.3), (0, 44, 0)], is_closed=True, flags=1)
    h.paths.add_polyline_path([(2, 41), (3, 41), (3, 42)], is_closed=True, flags=16)
    h = space.add_hatch(color=3, dxfattribs=a)
    h.set_pattern_fill("ANSI31", scale=0.5)
    p = h.paths.add_edge_path(flags=1)
    p.add_line((10, 40), (16, 40))
    p.add_arc((16, 42), 2, -90, 90)
    p.add_line((16, 44), (13, 44))
    p.add_ellipse((12, 44), major_axis=(1, 0), ratio=0.5, start_angle=0, end_angle=180)
    p.add_spline(control_points=[(11, 44), (10, 43), (10.5, 41.5), (10, 40)], degree=3)
    h = space.add_hatch(color=4, dxfattribs=a)
    h.paths.add_edge_path(flags=1).add_arc((25, 42), 2, 0, 360)
    h = space.add_hatch(color=5, dxfattribs=a)
    h.paths.add_edge_path(flags=1).add_ellipse((32, 42), major_axis=(2, 1), ratio=0.5)
    # Dimensions of every kind, each drawn by its block.
    space.add_linear_dim(base=(0, 53), p1=(0, 50), p2=(5, 50), dxfattribs=a).render()
    space.add_linear_dim(base=(10, 55), p1=(10, 50), p2=(14, 52), angle=30, dxfattribs=a).render()
    space.add_aligned_dim(p1=(20, 50), p2=(24, 53), distance=1, dxfattribs=a).render()
    space.add_angular_dim_2l(base=(33, 53), line1=((30, 50), (35, 50)), line2=((30, 50), (33, 54)),
                             dxfattribs=a).render()
    space.add_angular_dim_3p(base=(43, 54), center=(40, 50), p1=(44, 50), p2=(42, 54), dxfattribs=a).render()
    space.add_diameter_dim(center=(50, 52), radius=2, angle=30, dxfattribs=a).render()
    space.add_radius_dim(center=(56, 52), radius=2, angle=60, dxfattribs=a).render()
    space.add_ordinate_x_dim(feature_location=(62, 51), offset=(1, 2), origin=(60, 50), dxfattribs=a).render()
    space.add_arc_dim_3p(base=(70, 55), center=(70, 50), p1=(73, 50), p2=(70, 53), dxfattribs=a).render()
    # A leader of three points, with its hook line direction.
    ld = space.add_leader([(0, 60), (3, 63), (6, 63)], dxfattribs=a)
    ld.dxf.hookline_direction = 1
    space.add_leader([(10, 60, 1), (12, 61, 1)], dxfattribs=dict(layer=layer, has_arrowhead=0))
    # An image, turned.
    space.add_image(image, (0, 70), (4, 3), rotation=20, dxfattribs=a)


def bitmap(path):
    # A 4 by 3 bitmap of 24 bits a pixel.
    w, hgt = 4, 3
    row = bytes([40, 80, 160] * w)
    pixels = row * hgt
    head = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, hgt, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(head + info + pixels)


def placements(doc, msp, block):
    nest = doc.blocks.new("NEST" + block, base_point=(0, 0, 0))
    nest.add_blockref(block, (10, 0), dxfattribs=dict(xscale=2, yscale=2, rotation=30))
    i = dict(layer="I")
    for at, sx, sy, rot in [((20, 5), 1.5, 0.5, 15), ((40, 5), -1, 1, 45), ((60, 5), 1, -2, 0),
                            ((80, 5, 2), -1, -1, 70)]:
        msp.add_blockref(block, at, dxfattribs=dict(i, xscale=sx, yscale=sy, rotation=rot))
    msp.add_blockref(block, (0, 40, 3), dxfattribs=dict(i, column_count=3, row_count=2, column_spacing=12,
                                                          row_spacing=9))
    msp.add_blockref("NEST" + block, (0, -40), dxfattribs=dict(layer="N", rotation=-20, xscale=0.5, yscale=0.5))


def other_kinds(version, folder):
    new = version != "R12"
    doc = ezdxf.new(version)
    for name, colour in [("M", 1), ("I", 3), ("N", 5)]:
        doc.layers.add(name, color=colour)
    msp = doc.modelspace()
    image = None
    if new:
        bitmap(os.path.join(folder, "img.bmp"))
        image = doc.add_image_def("img.bmp", (4, 3))
    blk = doc.blocks.new("SYM", base_point=(1, 2, 0))
    more(msp, "M", new, image)
    more(blk, "0", new, image)
    # A block of attributes: shown, hidden, aligned to the middle; its
    # inserts' attributes, the hidden one too.
    tag = doc.blocks.new("TAG", base_point=(0, 0, 0))
    tag.add_circle((0, 0), 1)
    tag.add_attdef("NO", (1, 0), "1", dxfattribs=dict(height=0.8))
    tag.add_attdef("HIDE", (1, -1), "x", dxfattribs=dict(height=0.8, flags=1))
    tag.add_attdef("MID", (0, 2), "中", dxfattribs=dict(height=0.5, rotation=10)).set_placement(
        (0, 2), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    for k, (at, rot) in enumerate([((0, 90), 0), ((10, 90), 30)]):
        ref = msp.add_blockref("TAG", at, dxfattribs=dict(layer="I", rotation=rot))
        ref.add_auto_attribs({"NO": str(k + 1), "HIDE": "隠", "MID": "中央"})
    blk.add_blockref("TAG", (0, 80))
    placements(doc, msp, "SYM")
    return doc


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
        for name, doc in [("x.dxf", drawing(version)), ("y.dxf", other_kinds(version, os.path.dirname(path)))]:
            at = os.path.join(out, form, name)
            if binary:
                doc.saveas(at, fmt="bin")
            else:
                doc.saveas(at)


if __name__ == "__main__":
    main(sys.argv[1])
