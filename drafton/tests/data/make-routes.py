# The drawing the open routes are compared on, written by ezdxf: a spline
# by its fit points and one by its control points, a solid and a patterned
# hatch, a linear dimension drawn by its block, symbols of filled blocks
# (a filled triangle and a filled circle each) nested four rows of ten in
# another block and once mirrored, and texts and paragraph texts set by
# each of their nine alignments.
# Usage: make-routes.py OUT.dxf
import sys
import ezdxf
from ezdxf.enums import TextEntityAlignment

doc = ezdxf.new("R2010")
msp = doc.modelspace()
msp.add_spline(fit_points=[(0, 0), (10, 5), (20, 0), (30, 8)])
msp.add_open_spline([(0, 20), (10, 30), (20, 20), (30, 30)], degree=3)
solid = msp.add_hatch(color=2)
solid.paths.add_polyline_path([(0, 40), (10, 40), (10, 50), (0, 50)], is_closed=True)
pattern = msp.add_hatch(color=3)
pattern.set_pattern_fill("ANSI31", scale=0.5)
pattern.paths.add_polyline_path([(20, 40), (30, 40), (30, 50), (20, 50)], is_closed=True)
msp.add_linear_dim(base=(0, 70), p1=(0, 65), p2=(20, 65)).render()
sym = doc.blocks.new("SYM")
sym.add_hatch(color=1).paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)
disc = sym.add_hatch(color=5)
disc.paths.add_edge_path().add_arc((2, 0), 0.5, 0, 360)
sym.add_line((0, 0), (1, 1))
row = doc.blocks.new("ROW")
for i in range(10):
    row.add_blockref("SYM", (i * 3, 0))
for j in range(4):
    msp.add_blockref("ROW", (100, j * 5), dxfattribs={"rotation": 15 * j})
msp.add_blockref("SYM", (150, 0), dxfattribs={"xscale": -1})
aligns = ["TOP_LEFT", "TOP_CENTER", "TOP_RIGHT", "MIDDLE_LEFT", "MIDDLE_CENTER", "MIDDLE_RIGHT",
          "BOTTOM_LEFT", "BOTTOM_CENTER", "BOTTOM_RIGHT"]
for a, name in enumerate(aligns):
    x, y = 200 + (a % 3) * 30, 100 - (a // 3) * 10
    msp.add_text("T%d 文字" % (a + 1), dxfattribs={"height": 2.5}).set_placement(
        (x, y), align=TextEntityAlignment[name])
    msp.add_mtext("M%d\\P二行目" % (a + 1),
                  dxfattribs={"insert": (x, y - 50), "char_height": 2.5, "attachment_point": a + 1})
doc.saveas(sys.argv[1])
