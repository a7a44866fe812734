#pragma once
// The P21 form of SXF files: an ISO 10303-21 exchange structure of
// associative-draughting entity instances.
//
// Shared instances, written once and referenced: colours (predefined
// colours, RGB colours), curve fonts (predefined, or patterns), widths
// (lengths with unit), text fonts, curve styles and their presentation
// style assignments, symbol styles, text font styles. The tables are
// groups of them in code order; a code that no table declares is a group
// of its own naming the code. A layer is a layer assignment listing its
// features; hidden layers and composite curves are listed as invisible.
//
// Each feature is one occurrence over its geometry (points, directions,
// placements, lines, circles, ellipses, trimmed curves, polylines,
// B-spline curves):
//   line, circle, arc, ellipse, elliptic arc, polyline, spline: a curve
//     occurrence with the curve style of its colour, line type and width;
//   text: a text occurrence over a text literal (placement, base point as
//     its alignment, writing direction as its path, font) styled by a box
//     (height, width, slant) and a spacing over the colour;
//   point marker, externally defined symbol: a symbol occurrence of a
//     defined symbol (predefined marker or external symbol) at its target
//     (placement, scales), styled by its colour;
//   dimensions: linear, angular, radius and diameter dimension callouts of a
//     dimension curve, projection curves, terminators (origin, target) and
//     the text; labels and balloons: leader callouts of a leader curve, its
//     terminator, a balloon's circle and the text;
//   fill areas: a fill area occurrence over the composite curves bounding
//     it, styled by hatchings, an external hatch, a colour or tiles (two
//     repeat vectors and a symbol);
//   composite figure placement: a subfigure occurrence of a symbol mapping
//     the figure's representation to its target.
// Values the entities have no attribute for (flags, terminator and marker
// codes, a direction code beside its sense) are labels; an angle is also
// the name of its direction, so that it reads back exactly. Where a label
// or name is empty (other writers), the reader takes the entity's own
// form: the sense, the direction's ratios, 1 for a flag.
// Composite curves, composite figures and sheets list their features.
//
// ReadP21 indexes the instances by number in one pass (forward references
// allowed) and resolves the assemblies in the order they appear; tables and
// features through their references, each along a path of fixed depth. A
// dangling reference, a wrong parameter count or type, or a graph that
// is no feature is a message naming the instance, and that feature is
// skipped; a structural fault (syntax, duplicate instance numbers, a
// missing or foreign schema) fails the read.
#include "engine/sxf/SfcFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace kel {

// Reads bytes into doc (cleared first); false on a structural fault.
bool ReadP21(std::string_view bytes, TSfcDocument& doc, std::vector<TSfcIssue>& issues);
// The P21 bytes of doc.
std::string WriteP21(const TSfcDocument& doc);

} // namespace kel
