# Reads a SAT file with an independent ACIS reader and prints, per body and
# lump mesh, its vertex and face counts and every vertex.
import sys
from ezdxf.acis import api

with open(sys.argv[1], "r", newline="") as f:
    text = f.read()
bodies = api.load(text)
print("bodies", len(bodies))
for body in bodies:
    for mesh in api.mesh_from_body(body):
        print("mesh", len(mesh.vertices), len(mesh.faces))
        for v in mesh.vertices:
            print("v %.12f %.12f %.12f" % (v.x, v.y, v.z))
