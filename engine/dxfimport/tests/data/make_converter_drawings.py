"""Writes DXF drawings that the DXF import must make as recorded (of its
earlier mapping of entities, data/figures/dxfin):
splines by fit points and by control points (rational, closed, raised),
solid and patterned hatches (polyline, circle, ellipse and arc-edged
boundaries), linear, aligned, angular, radial and diameter dimensions,
nested blocks holding hatches, TEXT in every alignment and MTEXT in every
attachment (with format codes and line breaks), light, 2D and 3D polylines
with bulges, widths and spline-fit vertices, a mesh, faces, points on
several layers, ellipses whole and partial, circles and arcs of the
reversed extrusion, rays and construction lines, an invisible entity and
one in paper space: OUT/<form>/c.dxf for R2000 text, R2000 binary and R12
text."""
import math
import os
import sys

import ezdxf


def hatches(space, layer, new):
    if not new:
        return
    h = space.add_hatch(color=1, dxfattribs=dict(layer=layer))
    h.paths.add_polyline_path([(0, 0), (4, 0), (4, 3), (0, 3)], is_closed=True)
    h = space.add_hatch(dxfattribs=dict(layer=layer))
    h.set_pattern_fill("ANSI31", scale=0.5)
    h.paths.add_polyline_path([(10, 0), (14, 0, 0.5), (14, 3), (10, 3)], is_closed=True)
    h = space.add_hatch(color=3, dxfattribs=dict(layer=layer))
    e = h.paths.add_edge_path()
    e.add_arc((20, 2), 2, 0, 360)
    h = space.add_hatch(color=4, dxfattribs=dict(layer=layer))
    e = h.paths.add_edge_path()
    e.add_ellipse((30, 2), (3, 1), 0.5, 0, 360)
    h = space.add_hatch(color=5, dxfattribs=dict(layer=layer))
    e = h.paths.add_edge_path()
    e.add_line((40, 0), (44, 0))
    e.add_arc((44, 2), 2, -90, 90)
    e.add_line((44, 4), (40, 4))
    e.add_line((40, 4), (40, 0))


def kinds(doc, space, layer, new):
    a = dict(layer=layer)
    space.add_line((0, 0, 0), (5, 3, 1), dxfattribs=a)
    space.add_line((0, 0), (1, 1), dxfattribs=dict(layer=layer, thickness=2))
    for i, l in enumerate(("P1", "P2", layer)):
        space.add_point((i, 2 * i, 0.5 * i), dxfattribs=dict(layer=l))
    space.add_circle((3, 4), 2, dxfattribs=a)
    space.add_arc((1, 1), 3, 30, 200, dxfattribs=a)
    space.add_arc((1, 1), 3, 300, 20, dxfattribs=a)
    space.add_circle((1, -1), 1.5, dxfattribs=dict(layer=layer, extrusion=(0, 0, -1)))
    space.add_arc((2, -1), 1, 10, 100, dxfattribs=dict(layer=layer, extrusion=(0, 0, -1)))
    space.add_arc((2, -1), 1, 10, 100, dxfattribs=dict(layer=layer, extrusion=(0.6, 0, 0.8)))
    space.add_line((9, 9), (10, 10), dxfattribs=dict(layer=layer, invisible=1))
    space.add_line((9, 9), (11, 11), dxfattribs=dict(layer=layer, paperspace=1))
    space.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)], dxfattribs=a)
    for bits in (1, 2, 5, 8, 15):
        f = space.add_3dface([(0, 0, bits), (2, 0, 0), (2, 2, 0), (2, 2, 0)], dxfattribs=a)
        f.dxf.invisible = bits
        g = space.add_3dface([(0, 0, bits), (2, 0, 0), (2, 2, 0), (0, 2, 0)], dxfattribs=a)
        g.dxf.invisible = bits
    space.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs=a)
    space.add_trace([(7, 0), (8, 0), (7, 1), (8, 1)], dxfattribs=a)
    # TEXT in every alignment, turned, with a width factor and a style.
    aligns = ["LEFT", "CENTER", "RIGHT", "BOTTOM_LEFT", "BOTTOM_CENTER", "BOTTOM_RIGHT", "MIDDLE_LEFT",
              "MIDDLE_CENTER", "MIDDLE_RIGHT", "TOP_LEFT", "TOP_CENTER", "TOP_RIGHT", "MIDDLE"]
    for i, al in enumerate(aligns):
        t = space.add_text("文字%d" % i, dxfattribs=dict(layer=layer, height=1 + i * 0.1, rotation=i * 15,
                                                       width=1 if i % 2 else 0.8, style="NARROW"))
        t.set_pos((i * 5, 30), align=al)
    t = space.add_text("両端", dxfattribs=dict(layer=layer, height=1))
    t.set_pos((0, 40), (10, 42), align="ALIGNED")
    t = space.add_text("フィット", dxfattribs=dict(layer=layer, height=1))
    t.set_pos((0, 45), (10, 45), align="FIT")
    space.add_text("%%c100 %%d %%p", dxfattribs=dict(layer=layer, height=1, insert=(0, 50)))
    for flags in (2, 4, 6):
        t = space.add_text("反転%d" % flags, dxfattribs=dict(layer=layer, height=1, text_generation_flag=flags,
                                                          rotation=10))
        t.set_pos((flags * 5, 55), align="MIDDLE_RIGHT")
    space.add_text("高さ", dxfattribs=dict(layer=layer, height=1, insert=(0, 57, 4)))
    for i, rot in enumerate((33.3, 77.77, 123.456, 271.1, -17.9, 359.99)):
        space.add_text("角%d" % i, dxfattribs=dict(layer=layer, height=1.3, rotation=rot, insert=(i * 3, 58)))
        space.add_arc((i * 3, 62), 1, rot, rot * 1.7, dxfattribs=a)
    space.add_ellipse((4, 4), major_axis=(3, 1), ratio=0.4, start_param=0.3, end_param=4, dxfattribs=a) \
        if new else None
    if new:
        space.add_ellipse((0, 6), major_axis=(0, 2), ratio=1.0, dxfattribs=a)
        space.add_ellipse((8, 6), major_axis=(2, 2), ratio=0.5, dxfattribs=a)
        space.add_ellipse((8, 9), major_axis=(2, 0), ratio=1.0, start_param=1, end_param=2, dxfattribs=a)
        space.add_xline((1, 1), (1, 2), dxfattribs=a)
        space.add_ray((0, 0), (-1, 0.5), dxfattribs=a)
        # Splines: by control points (open, rational, closed, raised) and by
        # fit points with and without end tangents.
        space.add_open_spline([(0, 20), (2, 24), (5, 19), (8, 23)], degree=3, dxfattribs=a)
        space.add_rational_spline([(10, 20), (12, 25), (15, 20)], [1, 3, 1], degree=2, dxfattribs=a)
        c = space.add_open_spline([(20, 20), (22, 24), (25, 19), (28, 23), (20, 20)], degree=3, dxfattribs=a)
        c.dxf.flags = c.dxf.flags | 1
        space.add_open_spline([(0, 60, 2), (2, 64, 2), (5, 59, 2), (8, 63, 2)], degree=2, dxfattribs=a)
        s = space.add_spline([(30, 20), (32, 23), (35, 21), (37, 24)], dxfattribs=a)
        s.dxf.start_tangent = (1, 1, 0)
        s.dxf.end_tangent = (1, -0.5, 0)
        space.add_spline([(40, 20), (42, 23), (45, 21), (47, 24), (50, 20)], dxfattribs=a)
        # MTEXT in every attachment, with format codes and line breaks.
        for i in range(1, 10):
            space.add_mtext("{\\fArial|b1;第%d}\\P\\C1;二行目\\~三" % i,
                            dxfattribs=dict(layer=layer, char_height=1.2, insert=(i * 8, 70),
                                            attachment_point=i, rotation=10 * i))
        space.add_mtext("方向", dxfattribs=dict(layer=layer, char_height=1, insert=(30, 5), attachment_point=1,
                                              text_direction=(0, 1, 0)))
        m = space.add_mtext("間隔\\P広い", dxfattribs=dict(layer=layer, char_height=1, insert=(40, 5)))
        m.dxf.line_spacing_factor = 2
        space.add_lwpolyline([(0, 0, 0, 0, 0.5), (4, 0, 0, 0, -1), (4, 3), (0, 3)], format="xyseb",
                             dxfattribs=a)
        space.add_lwpolyline([(10, 0), (12, 0), (12, 2)], close=True,
                             dxfattribs=dict(layer=layer, elevation=1.5))
        space.add_lwpolyline([(0, 8, 0.5, 0.5), (2, 9), (3, 8)], format="xyse", dxfattribs=a)
        space.add_lwpolyline([(0, 8), (2, 9, 0, 0, 0.3), (3, 8, 0, 0, 1)], format="xyseb", close=True,
                             dxfattribs=dict(layer=layer, extrusion=(0, 0, -1)))
        hatches(space, layer, new)
    # POLYLINE: 2D with bulges, 3D, spline-fit, a mesh.
    p = space.add_polyline2d([(0, 80), (4, 80), (4, 83)], dxfattribs=a)
    p.vertices[0].dxf.bulge = 0.4
    space.add_polyline2d([(10, 80), (14, 80), (14, 83)], close=True, dxfattribs=a)
    space.add_polyline3d([(20, 80, 1), (24, 80, 2), (24, 83, 3)], dxfattribs=a)
    fit = space.add_polyline2d([(30, 80), (34, 84), (38, 80), (42, 84)], dxfattribs=a)
    fit.dxf.flags = fit.dxf.flags | 4
    if new:
        mesh = space.add_polymesh((3, 3), dxfattribs=a)
        for m in range(3):
            for n in range(3):
                mesh.set_mesh_vertex((m, n), (m, n, m * n))


def dimensions(doc, msp, new):
    if not new:
        return
    msp.add_linear_dim(base=(0, -10), p1=(0, -5), p2=(10, -5)).render()
    msp.add_aligned_dim(p1=(0, -20), p2=(10, -15), distance=2).render()
    msp.add_radius_dim(center=(30, -10), radius=3, angle=45).render()
    msp.add_diameter_dim(center=(40, -10), radius=3, angle=30).render()
    msp.add_angular_dim_3p(base=(55, -5), center=(50, -10), p1=(55, -10), p2=(50, -5)).render()


def main(out):
    for form, version, binary in (("r2000", "R2000", False), ("r2000bin", "R2000", True),
                                  ("r12", "R12", False)):
        new = version != "R12"
        doc = ezdxf.new(version)
        doc.layers.add("A", color=3)
        doc.layers.add("P1", color=2)
        doc.layers.add("P2", color=5)
        doc.styles.add("NARROW", font="txt.shx").dxf.width = 0.7
        msp = doc.modelspace()
        kinds(doc, msp, "A", new)
        dimensions(doc, msp, new)
        # Nested blocks: the inner holds hatches and a circle, the outer the
        # inner and lines; inserted scaled, turned, mirrored and as arrays.
        inner = doc.blocks.new("INNER", base_point=(1, 1))
        inner.add_circle((0, 0), 1, dxfattribs=dict(layer="0"))
        inner.add_line((0, 0), (3, 1), dxfattribs=dict(layer="A", color=4))
        hatches(inner, "0", new)
        outer = doc.blocks.new("OUTER")
        outer.add_blockref("INNER", (5, 5), dxfattribs=dict(rotation=30, xscale=2, yscale=2))
        outer.add_line((0, 0), (10, 0), dxfattribs=dict(layer="0"))
        outer.add_point((1, 1), dxfattribs=dict(layer="0"))
        outer.add_text("入れ子", dxfattribs=dict(layer="0", height=1, insert=(0, 2)))
        kinds(doc, doc.blocks.new("ALL"), "0", new)
        msp.add_blockref("OUTER", (100, 0))
        msp.add_blockref("OUTER", (100, 50), dxfattribs=dict(rotation=45, xscale=1.5, yscale=0.5))
        msp.add_blockref("OUTER", (150, 0), dxfattribs=dict(xscale=-1))
        msp.add_blockref("INNER", (200, 0), dxfattribs=dict(layer="A", color=6))
        arr = msp.add_blockref("INNER", (300, 0))
        arr.grid(size=(2, 3), spacing=(10, 20))
        msp.add_blockref("ALL", (400, 0), dxfattribs=dict(rotation=20, xscale=2, yscale=2))
        d = os.path.join(out, form)
        os.makedirs(d, exist_ok=True)
        path = os.path.join(d, "c.dxf")
        if binary:
            doc.saveas(path, fmt="bin")
        else:
            doc.saveas(path)


if __name__ == "__main__":
    main(sys.argv[1])
