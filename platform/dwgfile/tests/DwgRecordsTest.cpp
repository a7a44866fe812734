// The typed field records both readers give: a DWG entity's, read from its
// bits, and the one its DXF groups make, agree on every field the drawing
// conversion takes; DXF groups give the readers' defaults where a group is
// left out.
#include "platform/dwgfile/DwgRecords.h"
#include "cmake/KelTestTools.h"
#include "platform/dwgfile/DwgOld.h"
#include "platform/dwgfile/DwgRead.h"
#include "platform/dwgfile/tests/DwgReaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace kel::dwgfile;
using namespace kel::dwgfile::fields;

namespace {

// The numbers of a record the conversion takes, in one list.
void Add(std::vector<double>& v, const double* p, int n) {
    // The count is the caller's to get right: n doubles are read from p on, so n must not pass the
    // end of the field's storage. Here it is 3 for a point or a vector, 2 for a flat pair and 12
    // for four corners laid end to end.
    v.insert(v.end(), p, p + n);
}
// The list carries no labels, so a number is known by its place alone. Two lists can be compared
// only when both records hold the same alternative of the variant, which is why the tests check
// the index first, then the size, then the numbers. A field that is not added here goes
// uncompared, so a new field of a record needs its line in the matching branch.
std::vector<double> Numbers(const TEntityRecord& r) {
    std::vector<double> v;
    std::visit(
        [&](const auto& f) {
            using F = std::decay_t<decltype(f)>;
            // The branches are chosen at compile time by the field type, so each may name members
            // that the other types lack. A type that matches no branch adds nothing, and two
            // records of it would give equal, empty lists; a new alternative of the variant
            // therefore needs a branch of its own.
            if constexpr (std::is_same_v<F, TLineFields>) {
                Add(v, f.a, 3);
                Add(v, f.b, 3);
                Add(v, f.n, 3);
            } else if constexpr (std::is_same_v<F, TPointFields>) {
                Add(v, f.p, 3);
            } else if constexpr (std::is_same_v<F, TCircleFields>) {
                Add(v, f.c, 3);
                Add(v, f.n, 3);
                // Circles and arcs share one type. A full circle puts 0 for both angles, whatever
                // its record holds there, so the list has nine numbers either way and only an
                // arc's angles can make a difference.
                v.insert(v.end(), {f.radius, f.arc ? f.start : 0, f.arc ? f.end : 0});
            } else if constexpr (std::is_same_v<F, TEllipseFields>) {
                Add(v, f.c, 3);
                Add(v, f.major, 3);
                v.insert(v.end(), {f.ratio, f.start, f.end});
            } else if constexpr (std::is_same_v<F, TRayFields>) {
                Add(v, f.p, 3);
                Add(v, f.v, 3);
            } else if constexpr (std::is_same_v<F, TFace3dFields>) {
                // The four corners of three coordinates are one contiguous block, so they go in as
                // 12 doubles from the first, corner by corner.
                Add(v, &f.p[0][0], 12);
                v.push_back(f.invisible);
            } else if constexpr (std::is_same_v<F, TSolidFields>) {
                Add(v, &f.p[0][0], 12);
                Add(v, f.n, 3);
            } else if constexpr (std::is_same_v<F, TTextFields>) {
                Add(v, f.p, 3);
                // The alignment point counts only when the text has one. Two records that disagree
                // on this give lists three numbers apart, so the comparison stops at the size and
                // does not set unrelated numbers against each other.
                if (f.aligned)
                    Add(v, f.a, 3);
                // The list holds doubles, so a text enters by its length and not by its
                // characters. Enumerations and flags are cast, because a braced list of doubles
                // takes no narrowing from integers.
                v.insert(v.end(), {f.rotation, f.height, f.width, double(f.horizontal), double(f.vertical),
                                   double(f.text.size()), f.thickness, f.oblique});
                Add(v, f.n, 3);
                // An attribute's tag, flags and field length (one of several
                // lines has none).
                if (f.kind != TKind::Text && !f.multiline)
                    v.insert(v.end(),
                             {double(f.tag.size()), double(f.attributeFlags), double(f.fieldLength)});
            } else if constexpr (std::is_same_v<F, TInsertFields>) {
                Add(v, f.p, 3);
                Add(v, f.s, 3);
                v.push_back(f.rotation);
                // An insert's columns and rows: one of each unless an array.
                const bool array = f.kind == TKind::Minsert;
                // An insert that is not an array adds 1, 1, 0, 0 in place of its own fields, so
                // whatever a reader left in them cannot cause a difference. A table is held in
                // this type too and takes the same four numbers.
                v.insert(v.end(), {array ? double(f.columns) : 1, array ? double(f.rows) : 1,
                                   array ? f.columnSpacing : 0, array ? f.rowSpacing : 0});
            } else if constexpr (std::is_same_v<F, TSplineFields>) {
                // Which of the two forms the spline has goes in first, because the numbers after
                // it depend on it: fit points with tangents and tolerance, or control points with
                // knots and weights.
                v.insert(v.end(), {double(f.Fit()), double(f.degree)});
                if (f.Fit()) {
                    for (const auto& q : f.fit)
                        Add(v, q.data(), 3);
                    Add(v, f.start, 3);
                    Add(v, f.end, 3);
                    // A knotParameter of 15 is counted as 0, so a record with the one agrees with
                    // a record that has the other. Other values are compared as they are.
                    v.insert(v.end(), {f.fitTolerance, double(f.knotParameter == 15 ? 0 : f.knotParameter)});
                } else {
                    for (const auto& q : f.control)
                        Add(v, q.data(), 3);
                    // Knots and weights are appended without their counts. The total length is
                    // compared before the numbers, so a missing weight shows there.
                    v.insert(v.end(), f.knots.begin(), f.knots.end());
                    v.insert(v.end(), f.weights.begin(), f.weights.end());
                    v.push_back(f.closed);
                }
            } else if constexpr (std::is_same_v<F, TMtextFields>) {
                Add(v, f.p, 3);
                Add(v, f.x, 3);
                v.insert(v.end(), {f.height, double(f.attachment), f.spacingFactor, double(f.text.size())});
            } else if constexpr (std::is_same_v<F, TLwpolylineFields>) {
                for (const auto& [x, y] : f.pts)
                    v.insert(v.end(), {x, y});
                // Bulges of 0 alone are as none.
                if (std::any_of(f.bulges.begin(), f.bulges.end(), [](double b) { return b != 0; }))
                    v.insert(v.end(), f.bulges.begin(), f.bulges.end());
                // Widths of 0 alone are as none too.
                if (std::any_of(f.startWidths.begin(), f.startWidths.end(),
                                [](double w) { return w != 0; }) ||
                    std::any_of(f.endWidths.begin(), f.endWidths.end(), [](double w) { return w != 0; })) {
                    v.insert(v.end(), f.startWidths.begin(), f.startWidths.end());
                    v.insert(v.end(), f.endWidths.begin(), f.endWidths.end());
                }
                // Of the flags only the bit 512 is compared. The others, such as the 32 that says
                // whether widths are present, are left out, since bulges and widths have been
                // compared by their values above and lists of zeros alone count as absent there.
                v.insert(v.end(), {f.elevation, double(f.flags & 512), f.width, f.thickness});
                Add(v, f.n, 3);
            } else if constexpr (std::is_same_v<F, TDimensionFields>) {
                // These are the fields every kind of dimension adds. The kind comes first and
                // decides which points follow; the text's own position is a pair, with its height
                // in the elevation.
                v.insert(v.end(), {double(f.kind), f.mid[0], f.mid[1], f.elevation, f.textRotation,
                                   double(f.text.size())});
                Add(v, f.n, 3);
                // Linear and aligned dimensions take the same three points. The angle is added for
                // a linear one alone, so an angle kept in an aligned record is not compared.
                if (f.kind == TKind::DimLinear || f.kind == TKind::DimAligned) {
                    Add(v, f.p10, 3);
                    Add(v, f.p13, 3);
                    Add(v, f.p14, 3);
                    if (f.kind == TKind::DimLinear)
                        v.push_back(f.angle);
                } else if (f.kind != TKind::ArcDimension && f.kind != TKind::LargeRadialDimension) {
                    // The remaining kinds name their points by DXF group code, and Point gives the
                    // coordinates for a code. Code 16 is passed over. Arc and large radial
                    // dimensions do not come here, so they are compared by the common fields above
                    // only.
                    for (const int code : f.Points())
                        if (code != 16)
                            Add(v, f.Point(code), 3);
                }
            } else if constexpr (std::is_same_v<F, TLeaderFields>) {
                for (const auto& q : f.points)
                    Add(v, q.data(), 3);
                v.insert(v.end(), {double(f.arrowhead), double(f.pathType), double(f.annotationType),
                                   double(f.hookOnX), f.boxHeight, f.boxWidth});
                Add(v, f.normal, 3);
                Add(v, f.xdir, 3);
                Add(v, f.blockOffset, 3);
                Add(v, f.annotOffset, 3);
            } else if constexpr (std::is_same_v<F, TImageFields>) {
                Add(v, f.p, 3);
                Add(v, f.u, 3);
                Add(v, f.v, 3);
                Add(v, f.size, 2);
            } else if constexpr (std::is_same_v<F, THatchFields>) {
                v.insert(v.end(), {f.elevation, double(f.pathCount)});
                Add(v, f.n, 3);
                for (const auto& p : f.paths) {
                    // Each path leads with its flags and its count, then its points and bulges,
                    // then its edges. A path made of a polyline and one made of edges go through
                    // the same lines, the part that a path does not use being empty.
                    v.insert(v.end(), {double(p.flags), double(p.count)});
                    for (const auto& [x, y] : p.pts)
                        v.insert(v.end(), {x, y});
                    v.insert(v.end(), p.bulge.begin(), p.bulge.end());
                    for (const auto& e : p.edges) {
                        // The type heads each edge, as the numbers after it vary with it. Type 1,
                        // a line, adds two points, 5 numbers with the type; type 2, an arc, adds a
                        // centre and four values, 7 in all; type 3 adds both pairs and the four
                        // values, 9 in all. Type 4, a spline, is dealt with apart and leaves the
                        // loop early.
                        v.push_back(e.type);
                        if (e.type == 4) {
                            v.insert(v.end(), {double(e.degree), double(e.rational), double(e.periodic)});
                            v.insert(v.end(), e.knots.begin(), e.knots.end());
                            for (const auto& [x, y] : e.points)
                                v.insert(v.end(), {x, y});
                            v.insert(v.end(), e.weights.begin(), e.weights.end());
                            for (const auto& [x, y] : e.fit)
                                v.insert(v.end(), {x, y});
                            // Tangents belong to fit points. Without fit points whatever the two
                            // fields hold is ignored.
                            if (!e.fit.empty()) {
                                Add(v, e.startTangent, 2);
                                Add(v, e.endTangent, 2);
                            }
                            continue;
                        }
                        Add(v, e.a, 2);
                        if (e.type != 2)
                            Add(v, e.b, 2);
                        if (e.type != 1)
                            v.insert(v.end(), {e.radius, e.start, e.end, double(e.ccw)});
                    }
                }
            } else if constexpr (std::is_same_v<F, TPolyline2dFields>) {
                // The bits 8, 16 and 64 are masked out because they tell which kind of polyline
                // this is, and the comparison of the variant's index has settled that already. The
                // same mask serves the mesh below.
                v.insert(v.end(), {double(f.flags & ~(8 | 16 | 64)), double(f.curve), f.startWidth,
                                   f.endWidth, f.thickness, f.elevation});
                Add(v, f.n, 3);
            } else if constexpr (std::is_same_v<F, TPolylineFields>) {
                v.push_back(f.pface);
                // One type holds both a polyface and a polyline in space. A polyface is compared
                // by its numbers of vertices and faces; the other by its closed bit and by whether
                // it is splined at all, not by which spline it has.
                if (f.pface)
                    v.insert(v.end(), {double(f.vertices), double(f.faces)});
                else
                    v.insert(v.end(), {double(f.closed & 1), double(f.spline != 0)});
            } else if constexpr (std::is_same_v<F, TMeshFields>) {
                v.insert(v.end(),
                         {double(f.flags & ~(8 | 16 | 64)), double(f.curve), double(f.m), double(f.nCount)});
            } else if constexpr (std::is_same_v<F, TVertex2dFields>) {
                Add(v, f.p, 3);
                v.insert(v.end(), {double(f.flags), f.startWidth, f.endWidth, f.bulge});
            } else if constexpr (std::is_same_v<F, TVertexFields>) {
                Add(v, f.p, 3);
                // The flags come from DxfFlags, which gives them in the form of group 70, so a
                // kind that was read wrongly shows in both numbers.
                v.insert(v.end(), {double(f.kind), double(f.DxfFlags())});
            } else if constexpr (std::is_same_v<F, TFaceFields>) {
                v.insert(v.end(), f.index, f.index + 4);
            }
        },
        r.value);
    return v;
}

// Only the type and the groups are set. Layer, children and record stay as a new entity has them,
// so what RecordOfGroups makes of the result can come from the groups alone.
TEntity Ent(const char* type, std::vector<TGroup> g) {
    TEntity e;
    e.type = type;
    e.body = std::move(g);
    return e;
}

// The entities of a DXF file's entities and blocks by their layers (the
// first of each), their groups as they stand but for the layer (8) and the
// handles and markers (5, 330, 100).
std::map<std::string, TEntity> DxfEntitiesByLayer(const fs::path& file) {
    // Read as binary, the file keeps its line ends as they are on every platform; the carriage
    // return of a CRLF pair is then taken off by hand, so files of either kind give the same
    // lines.
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        lines.push_back(l);
    }
    std::map<std::string, TEntity> byLayer;
    TEntity e;
    bool inside = false;
    // An entity has no end mark of its own in a DXF: the next group 0 ends it. This closes the one
    // being gathered and is called at every 0 and once after the loop.
    auto done = [&] {
        // An empty type means that no entity is open, as after a section's start. emplace leaves
        // an entry that is already there, so of a polyline and vertices after it on the same layer
        // the polyline is kept.
        if (!e.type.empty())
            byLayer.emplace(e.layer, std::move(e));
        // The entity may have been moved from, so it is replaced by a new one. That also empties
        // the type, and groups that follow a marker such as ENDSEC are then dropped instead of
        // joining the last entity.
        e = TEntity();
    };
    // A DXF is pairs of lines, a code and its value, hence the step of two. A last line without a
    // partner is left unread.
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const int code = std::stoi(lines[i]);
        std::string v = lines[i + 1];
        // For a value of blanks alone find_first_not_of gives npos; the minimum brings that down
        // to the length, and the whole value is erased. Codes need no such step, since stoi skips
        // leading blanks.
        v.erase(0, std::min(v.find_first_not_of(' '), v.size()));
        if (code == 0) {
            done();
            // A section's name stands in the pair after its 0. With 0 at line i and SECTION at i +
            // 1, line i + 2 holds the code 2 and line i + 3 the name. The state holds until the
            // next SECTION changes it.
            if (v == "SECTION" && i + 3 < lines.size())
                inside = lines[i + 3] == "ENTITIES" || lines[i + 3] == "BLOCKS";
            else if (inside && v != "ENDSEC" && v != "BLOCK" && v != "ENDBLK")
                e.type = v;
        } else if (!e.type.empty() && code == 8) {
            e.layer = v;
        } else if (!e.type.empty() && code != 5 && code != 330 && code != 100) {
            // Values stay texts here, numbers included. The record's readers turn a text into a
            // number where they need one, so the groups reach them just as the file spells them.
            e.body.emplace_back(code, v);
        }
    }
    // An entity that runs to the end of the file has no group 0 after it to close it.
    done();
    return byLayer;
}

// A DXF of one entity of groups for an outside reader: of R2000 with its
// subclass markers for a light polyline, else of R12.
void WriteDxfOf(const fs::path& file, const std::string& type, const std::string& layer,
                const std::vector<TGroup>& body) {
    std::ofstream o(file, std::ios::binary);
    // A light polyline came with the releases after R12, so it needs a header that names AC1015
    // and the subclass markers. The other types go without a header, which readers take as an old
    // file.
    const bool r2000 = type == "LWPOLYLINE";
    if (r2000)
        o << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n";
    o << "0\nSECTION\n2\nENTITIES\n0\n" << type << "\n";
    if (r2000)
        o << "100\nAcDbEntity\n";
    o << "8\n" << layer << "\n";
    if (r2000)
        o << "100\nAcDbPolyline\n";
    for (const TGroup& g : body)
        o << g.code << "\n" << g.Text() << "\n";
    // A polyline of the old form is followed by its vertices up to a SEQEND. None are written
    // here, but the end mark is still needed, or a reader would look for vertices in what follows.
    if (type == "POLYLINE")
        o << "0\nSEQEND\n8\n" << layer << "\n";
    o << "0\nENDSEC\n0\nEOF\n";
}

// The values ezdxf prints of the entity of a layer in a file:
// "TYPE layer key=value ...".
std::map<std::string, double> EzdxfValues(const std::string& python, const fs::path& file,
                                          const std::string& layer) {
    // The error output is joined to the normal one, so a Python traceback lands in the failure
    // message below when the script gives no usable line.
    const std::string out = kel::testtools::Shell(python + " " + KEL_TEST_DATA_DIR "/ezdxf_groups.py read '" +
                                                  file.string() + "' 2>&1");
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string type, on;
        words >> type >> on;
        if (on != layer)
            continue;
        std::map<std::string, double> values;
        // Words without an equals sign are passed over. The rest must be numbers, since stod
        // throws on any other text. The first line on the layer is the one that counts.
        for (std::string w; words >> w;)
            if (const size_t eq = w.find('='); eq != std::string::npos)
                values[w.substr(0, eq)] = std::stod(w.substr(eq + 1));
        return values;
    }
    // A fatal assertion cannot be used in a function that returns a value, so the failure is only
    // noted and an empty map returned. The caller's lookup then gives 0, which could match a
    // wanted 0, but the test has failed by then.
    ADD_FAILURE() << "ezdxf gives no entity on " << layer << ": " << out;
    return {};
}

// The value an outside DWG reader lists of an entity (dwg-list.mjs) by
// ezdxf's name of it: an oblique angle in degrees, a vertex's width by its
// number.
double Listed(const nlohmann::json& e, const std::string& key) {
    // The listing has this angle in radians, while the wanted values are in degrees as ezdxf
    // writes them.
    if (key == "oblique")
        return e.value("oblique", 0.0) * 180 / kPi;
    if (key == "const_width")
        return e.value("width", 0.0);
    // A key such as end1 is split into the side and the vertex number: side 1, vertex 1, so
    // widths[1][1] is read. A vertex without an entry gives -1, the same answer as vertexWidth
    // gives in the test below, so a missing width cannot pass for a width of 0.
    for (const auto& [side, name] : {std::pair{0, "start"}, std::pair{1, "end"}})
        if (key.rfind(name, 0) == 0) {
            const size_t k = std::stoul(key.substr(std::string(name).size()));
            return e.contains("widths") && k < e["widths"].size() ? e["widths"][k][side].get<double>() : -1;
        }
    // A key the listing lacks reads as 0 too.
    return e.value(key, 0.0);
}

} // namespace

// Values ezdxf wrote: each taken from its groups, the same after the
// entity is written into a DWG and read back, by us and by the outside DWG
// readers (of the kinds the writer writes), and put back as groups ezdxf
// reads as it wrote them.
TEST(DwgRecords, OutsideValuesTakenWrittenAndPutBack) {
    // The test goes in stages: ezdxf writes a fixture, its groups become records, the records go
    // through a DWG of ours and back, then into a DXF that ezdxf reads again. Last, the outside
    // readers list the DWG files gathered on the way.
    const std::string python = kel::testtools::PythonWith("ezdxf");
    if (python.empty())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    const fs::path dir = fs::path(KEL_TEST_OUTPUT_DIR) / "dwgfile" / "outside-values";
    fs::create_directories(dir);
    const fs::path fixture = dir / "ezdxf.dxf";
    int status = -1;
    // The status starts as a failure and is set by the run. Everything after depends on the
    // fixture, so a script that fails ends the test here.
    kel::testtools::Shell(python + " " KEL_TEST_DATA_DIR "/ezdxf_groups.py write '" + fixture.string() + "'",
                          &status);
    ASSERT_EQ(status, 0);
    const std::map<std::string, TEntity> byLayer = DxfEntitiesByLayer(fixture);
    using TGet = std::function<double(const TEntityRecord::TValue&)>;
    // The getters are kept as functions of the whole variant, so one table can hold fields of
    // different types. std::get throws when the value holds another type, which would fail the
    // case. An angle is turned from the record's radians into the degrees of the table.
    auto text = [](double TTextFields::*m, bool angle = false) -> TGet {
        return [=](const TEntityRecord::TValue& v) {
            const double x = std::get<TTextFields>(v).*m;
            return angle ? x * 180 / kPi : x;
        };
    };
    // The member may be of any type that converts to double, so the enumerations and counts of a
    // text share this one getter.
    auto textInt = [](auto TTextFields::*m) -> TGet {
        return [=](const TEntityRecord::TValue& v) { return double(std::get<TTextFields>(v).*m); };
    };
    auto light = [](double TLwpolylineFields::*m) -> TGet {
        return [=](const TEntityRecord::TValue& v) { return std::get<TLwpolylineFields>(v).*m; };
    };
    // A vertex's width (-1 when it has none).
    auto vertexWidth = [](size_t k, bool end) -> TGet {
        return [=](const TEntityRecord::TValue& v) {
            const auto& f = std::get<TLwpolylineFields>(v);
            const auto& w = end ? f.endWidths : f.startWidths;
            // A width counts only if the vertex lies within both the list and widthCount and the
            // flags say that widths are present. Lists left filled with the flag off give -1.
            return k < w.size() && k < f.widthCount && (f.flags & 32) ? w[k] : -1;
        };
    };
    struct TCase {
        const char* layer;
        const char* key; // ezdxf's name
        // The wanted value is in ezdxf's unit, so an oblique angle is in degrees.
        double want;
        TGet get;
    };
    // The third vertex of lwwidths is wanted as 0 and not -1: the polyline has widths, so a vertex
    // without any width of its own still has an entry.
    const TCase cases[] = {
        {"text", "thickness", 2.5, text(&TTextFields::thickness)},
        {"text", "oblique", 15, text(&TTextFields::oblique, true)},
        // An attribute's vertical alignment is its 74, its field length 73.
        {"attrib", "valign", 2, textInt(&TTextFields::vertical)},
        {"attrib", "field_length", 8, textInt(&TTextFields::fieldLength)},
        {"attdef", "valign", 3, textInt(&TTextFields::vertical)},
        {"attdef", "field_length", 5, textInt(&TTextFields::fieldLength)},
        {"lwconst", "thickness", 1.5, light(&TLwpolylineFields::thickness)},
        {"lwconst", "const_width", 0.25, light(&TLwpolylineFields::width)},
        {"lwwidths", "start0", 1, vertexWidth(0, false)},
        {"lwwidths", "end0", 2, vertexWidth(0, true)},
        {"lwwidths", "start1", 0.5, vertexWidth(1, false)},
        {"lwwidths", "end1", 0.5, vertexWidth(1, true)},
        {"lwwidths", "start2", 0, vertexWidth(2, false)},
        {"mesh", "smooth_type", 6,
         [](const TEntityRecord::TValue& v) { return double(std::get<TMeshFields>(v).curve); }},
    };
    // The DWG files written, for the outside readers: the case of each.
    std::vector<fs::path> written;
    // Both lists grow together, so index i of one belongs to index i of the other. The pointers go
    // into the fixed array of cases, which does not move.
    std::vector<const TCase*> writtenCase;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " " + c.key);
        const auto found = byLayer.find(c.layer);
        ASSERT_NE(found, byLayer.end());
        const TEntity& e = found->second;
        const TEntityRecord::TValue taken = ValueOfGroups(e);
        EXPECT_NEAR(c.get(taken), c.want, 1e-12);
        if (const auto* t = std::get_if<TTextFields>(&taken)) {
            // The same by the record's own Take.
            TTextFields own{.kind = t->kind};
            // The kind is set before Take runs, since a text and an attribute do not use groups 73
            // and 74 alike.
            own.Take(TGroups(e), bits::TVersion{1015});
            EXPECT_NEAR(c.get(own), c.want, 1e-12);
        }
        // Kinds that are not written into a DWG below go on to Put with the value taken from their
        // groups.
        TEntityRecord::TValue back = taken;
        if (e.type == "TEXT" || e.type == "LWPOLYLINE") {
            for (const char* release : {"AC1014", "AC1015", "AC1018", "AC1032"}) {
                TDrawing d;
                // The layer and the text style the entity names are entered in the drawing's
                // tables before it is written, so that its references have something to point to.
                NeedLayer(d.layers, e.layer);
                NeedStyle(d.styles, e.textStyle);
                d.model = {e};
                const std::string bytes = WriteDwg(d, release);
                // Layer, key and release together make the name unique; the outside readers see
                // these files only after all cases are done, so none may overwrite another.
                written.push_back(dir / (std::string(c.layer) + "-" + c.key + "-" + release + ".dwg"));
                writtenCase.push_back(&c);
                // The stream is a temporary and closes at the end of this statement, so the file
                // is complete before anything else opens it.
                std::ofstream(written.back(), std::ios::binary) << bytes;
                const TReadDrawing read = ReadDwg(bytes);
                ASSERT_EQ(read.drawing.model.size(), 1u);
                ASSERT_TRUE(read.drawing.model[0].record);
                // Each release replaces the value of the one before, so the groups put back below
                // come from the last, AC1032. Each is checked right away, which is why the release
                // is in the message.
                back = read.drawing.model[0].record->value;
                EXPECT_NEAR(c.get(back), c.want, 1e-12) << release;
            }
        }
        TEntity put;
        std::visit(
            [&](const auto& f) {
                // Types without a Put that takes an entity are skipped at compile time; for them
                // the body stays empty. Put is used for the groups alone, and the type and layer
                // written below come from the entity first read.
                if constexpr (requires { f.Put(put); })
                    f.Put(put);
            },
            back);
        // Cases of one layer share this file. That does no harm, as each is read back before the
        // next case writes.
        const fs::path file = dir / (std::string(c.layer) + ".dxf");
        WriteDxfOf(file, e.type, e.layer, put.body);
        // The tolerance is wider than for the records, as the value has passed through printed
        // decimals here.
        EXPECT_NEAR(EzdxfValues(python, file, c.layer)[c.key], c.want, 1e-9);
    }
    // This comes after the checks that need no outside reader, so those have run even when the
    // readers are absent.
    if (!kel::dwgtest::ReadersInstalled())
        GTEST_SKIP() << "the DWG readers are not installed in " << kel::testtools::NpmFolder();
    for (const char* reader : kel::dwgtest::kReaders) {
        // One call lists all the files, and the result has one entry for each in the same order,
        // with an error entry where a listing is missing. That is what lets i index the files, the
        // cases and the listings alike.
        const std::vector<nlohmann::json> lists = kel::dwgtest::ListEach(reader, written);
        for (size_t i = 0; i < written.size(); ++i) {
            SCOPED_TRACE(std::string(reader) + " " + written[i].filename().string());
            // A listing without an error field counts as -1, so it must state a 0 of its own to
            // pass. The entities are looked at only after that.
            ASSERT_EQ(lists[i].value("error", -1), 0) << lists[i].dump();
            ASSERT_EQ(lists[i]["entities"].size(), 1u);
            EXPECT_NEAR(Listed(lists[i]["entities"][0], writtenCase[i]->key), writtenCase[i]->want, 1e-9);
        }
    }
}

// Every entity of a kind with a record, in every DWG drawing other programs
// wrote, has the record it was read into; the record its groups make is
// the same (angles to the last bits of their trip through degrees).
TEST(DwgRecords, TheRecordOfADwgEntityIsTheRecordOfItsGroups) {
    const fs::path root(KEL_SHARED_DATA_DIR);
    KEL_NEED_SHARED(root / "dwg-drawings");
    // Counted by type, so the end of the test can tell a kind that agreed everywhere from one that
    // never turned up.
    std::map<std::string, int64_t> checked;
    int files = 0;
    for (const char* folder : {"dwg", "dwg-drawings"})
        for (const auto& f : fs::recursive_directory_iterator(root / folder)) {
            if (f.path().extension() != ".dwg")
                continue;
            TReadDrawing d;
            try {
                d = ReadDwgFile(f.path().string());
            } catch (const EDwgReadError&) {
                continue; // the damaged ones are the reader's tests'
            }
            ++files;
            SCOPED_TRACE(f.path().string());
            // A std::function, because the check calls itself for children. An ASSERT inside
            // leaves only the current call, so a mismatch ends the check of that one entity and
            // the loop goes on with the next.
            std::function<void(const TEntity&)> check = [&](const TEntity& e) {
                // An insert's attributes, a polyline's vertices.
                for (const TEntity& c : e.children)
                    check(c);
                // This stands after the loop over the children, so children are checked even when
                // their parent is of a kind without a record.
                if (!HasTypedRecord(e.type))
                    return;
                const auto fromGroups = RecordOfGroups(e);
                ASSERT_TRUE(fromGroups);
                if (!e.record) {
                    // Releases before R13 give groups alone.
                    EXPECT_TRUE(DwgOldRelease(d.release)) << d.release << " " << e.type;
                    return;
                }
                // Only entities with both records are counted; those from old releases, which have
                // groups alone, returned above.
                ++checked[e.type];
                // The numbers mean the same only within one type, so differing types stop the
                // check here.
                ASSERT_EQ(e.record->value.index(), fromGroups->value.index()) << e.type;
                const std::vector<double> a = Numbers(*e.record), b = Numbers(*fromGroups);
                ASSERT_EQ(a.size(), b.size());
                // The tolerance is absolute for values up to 1 and relative above: a coordinate of
                // 250000 may differ by 2.5e-7, an angle of 0.5 by 1e-12.
                for (size_t i = 0; i < a.size(); ++i)
                    EXPECT_NEAR(a[i], b[i], 1e-12 * std::max(1.0, std::fabs(a[i]))) << e.type << " #" << i;
            };
            for (const TEntity& e : d.drawing.model)
                check(e);
            for (const TBlock& b : d.drawing.blocks)
                for (const TEntity& e : b.entities)
                    check(e);
        }
    // Without a lower bound a folder with no readable drawings would let the test pass with
    // nothing compared.
    EXPECT_GE(files, 10);
    for (const char* kind :
         {"LINE", "CIRCLE", "ARC", "LWPOLYLINE", "TEXT", "INSERT", "SPLINE", "ATTDEF", "DIMENSION",
          "ARC_DIMENSION", "ACAD_TABLE", "LEADER", "IMAGE", "HATCH", "POLYLINE", "VERTEX"})
        EXPECT_GT(checked[kind], 0) << kind;
}

// The groups a DXF leaves out take what DXF readers take: an arc without
// its end a whole turn, an ellipse without its ratio round, a solid of
// three corners its third repeated, a face's hidden edges from its flags.
TEST(DwgRecords, GroupsLeftOutTakeTheReadersDefaults) {
    const auto arc = RecordOfGroups(Ent("ARC", {{10, 1.0}, {20, 2.0}, {40, 3.0}, {50, 90.0}}));
    const auto& a = std::get<TCircleFields>(arc->value);
    EXPECT_TRUE(a.arc);
    // The start of 90 degrees becomes half of pi; the end, group 51, is left out and becomes a
    // whole turn rather than 0.
    EXPECT_DOUBLE_EQ(a.start, kPi / 2);
    EXPECT_DOUBLE_EQ(a.end, 2 * kPi);
    EXPECT_DOUBLE_EQ(a.radius, 3);
    const auto circle = RecordOfGroups(Ent("CIRCLE", {{10, 1.0}, {40, 3.0}}));
    EXPECT_FALSE(std::get<TCircleFields>(circle->value).arc);

    const auto ell = RecordOfGroups(Ent("ELLIPSE", {{10, 0.0}, {11, 2.0}}));
    const auto& e = std::get<TEllipseFields>(ell->value);
    EXPECT_EQ(e.ratio, 1);
    EXPECT_EQ(e.start, 0);
    EXPECT_DOUBLE_EQ(e.end, 2 * kPi);
    EXPECT_EQ(e.major[0], 2);

    const auto solid = RecordOfGroups(
        Ent("SOLID", {{10, 0.0}, {20, 0.0}, {11, 1.0}, {21, 0.0}, {12, 1.0}, {22, 1.0}, {32, 5.0}}));
    const auto& s = std::get<TSolidFields>(solid->value);
    // The solid gives groups 10 to 12 and no 13, so the fourth corner must be the third, (1, 1,
    // 5), its height from 32 included. The trace after it gives a 13 alone, and that one is kept.
    EXPECT_EQ(s.p[3][0], 1);
    EXPECT_EQ(s.p[3][1], 1);
    EXPECT_EQ(s.p[3][2], 5);
    const auto four = RecordOfGroups(Ent("TRACE", {{13, 7.0}}));
    EXPECT_EQ(std::get<TSolidFields>(four->value).p[3][0], 7);

    const auto face = RecordOfGroups(Ent("3DFACE", {{10, 1.0}, {13, 4.0}, {70, 5.0}}));
    // The flags are kept as one number of bits: 5 is 1 + 4, the first and the third edge.
    EXPECT_EQ(std::get<TFace3dFields>(face->value).invisible, 5);
    EXPECT_EQ(std::get<TFace3dFields>(face->value).p[3][0], 4);

    // A number given as a text is read; a text that is none is refused.
    const auto line = RecordOfGroups(Ent("LINE", {{10, std::string("1.5")}, {31, std::string("-2")}}));
    EXPECT_EQ(std::get<TLineFields>(line->value).a[0], 1.5);
    EXPECT_EQ(std::get<TLineFields>(line->value).b[2], -2);
    EXPECT_THROW(RecordOfGroups(Ent("LINE", {{10, std::string("x")}})), kel::EKelError);

    // A light polyline's bulges follow their points; all 0, there are none.
    const auto pl = RecordOfGroups(Ent(
        "LWPOLYLINE",
        {{70, 1.0}, {38, 2.0}, {10, 0.0}, {20, 0.0}, {10, 1.0}, {20, 0.0}, {42, 0.5}, {10, 1.0}, {20, 1.0}}));
    const auto& l = std::get<TLwpolylineFields>(pl->value);
    ASSERT_EQ(l.pts.size(), 3u);
    // The 42 stands after the second point, so it belongs to that one. The points around it get 0,
    // and the list is as long as the points.
    EXPECT_EQ(l.bulges, (std::vector<double>{0, 0.5, 0}));
    EXPECT_EQ(l.bulgeCount, 3u);
    // These are not the flags of group 70, which is 1 here, but the record's own: three bits for a
    // closed polyline with an elevation and a bulge. The open, flat polyline after it has none of
    // these and its flags are 0.
    EXPECT_EQ(l.flags, 8 | 16 | 512);
    EXPECT_EQ(l.elevation, 2);
    const auto flat =
        RecordOfGroups(Ent("LWPOLYLINE", {{10, 0.0}, {20, 0.0}, {42, 0.0}, {10, 1.0}, {20, 0.0}}));
    EXPECT_TRUE(std::get<TLwpolylineFields>(flat->value).bulges.empty());
    EXPECT_EQ(std::get<TLwpolylineFields>(flat->value).flags, 0);

    // A text: its rotation in radians, its width 1 unless given, its
    // alignment point when it has one.
    const auto text = RecordOfGroups(Ent("TEXT", {{10, 1.0},
                                                  {40, 2.5},
                                                  {1, std::string("道路")},
                                                  {50, 90.0},
                                                  {72, 2.0},
                                                  {11, 3.0},
                                                  {21, 4.0},
                                                  {73, 1.0}}));
    const auto& t = std::get<TTextFields>(text->value);
    EXPECT_EQ(t.text, "道路");
    EXPECT_DOUBLE_EQ(t.rotation, kPi / 2);
    EXPECT_EQ(t.width, 1);
    EXPECT_TRUE(t.aligned);
    // The alignment point is (3, 4), from 11 and 21. The text counts as aligned here, while the
    // one below with an insertion point alone does not.
    EXPECT_EQ(t.a[1], 4);
    EXPECT_EQ(t.horizontal, 2);
    EXPECT_EQ(t.vertical, 1);
    EXPECT_FALSE(std::get<TTextFields>(RecordOfGroups(Ent("TEXT", {{10, 1.0}}))->value).aligned);
    // An attribute's vertical alignment is its 74 (its 73 the field
    // length); its tag, flags and a definition's prompt.
    const auto attrib = RecordOfGroups(
        Ent("ATTRIB",
            {{10, 1.0}, {1, std::string("12")}, {2, std::string("NO")}, {70, 1.0}, {73, 8.0}, {74, 2.0}}));
    const auto& at = std::get<TTextFields>(attrib->value);
    EXPECT_EQ(at.kind, TKind::Attrib);
    EXPECT_EQ(at.vertical, 2);
    EXPECT_EQ(at.fieldLength, 8);
    EXPECT_EQ(at.tag, "NO");
    EXPECT_EQ(at.attributeFlags, 1);
    const auto def = RecordOfGroups(Ent("ATTDEF", {{2, std::string("T")}, {3, std::string("名前?")}}));
    EXPECT_EQ(std::get<TTextFields>(def->value).kind, TKind::Attdef);
    EXPECT_EQ(std::get<TTextFields>(def->value).prompt, "名前?");

    // An insert: its scales 1 unless given, its rotation in radians, the
    // columns and rows of an array.
    const auto ins = RecordOfGroups(Ent("INSERT", {{2, std::string("B")},
                                                   {10, 5.0},
                                                   {42, -2.0},
                                                   {50, 180.0},
                                                   {70, 3.0},
                                                   {71, 2.0},
                                                   {44, 10.0},
                                                   {45, 7.5}}));
    const auto& i = std::get<TInsertFields>(ins->value);
    EXPECT_EQ(i.p[0], 5);
    // Only 42 is given, the scale along the second axis, so the first stays 1 and the second is
    // -2, a mirrored insert.
    EXPECT_EQ(i.s[0], 1);
    EXPECT_EQ(i.s[1], -2);
    EXPECT_DOUBLE_EQ(i.rotation, kPi);
    EXPECT_EQ(i.columns, 3);
    EXPECT_EQ(i.rows, 2);
    EXPECT_EQ(i.columnSpacing, 10);
    EXPECT_EQ(i.rowSpacing, 7.5);
    const auto plain = RecordOfGroups(Ent("INSERT", {}));
    const auto& one = std::get<TInsertFields>(plain->value);
    EXPECT_EQ(one.columns, 1);
    EXPECT_EQ(one.rows, 1);
    // A table: one placement, along its direction when it gives one.
    const auto table = RecordOfGroups(
        Ent("ACAD_TABLE", {{2, std::string("*T1")}, {10, 3.0}, {11, 0.0}, {21, 1.0}, {70, 4.0}, {71, 5.0}}));
    const auto& tb = std::get<TInsertFields>(table->value);
    EXPECT_EQ(tb.kind, TKind::Table);
    EXPECT_TRUE(tb.hasDirection);
    EXPECT_EQ(tb.direction[1], 1);
    // A table's 70 and 71, here 4 and 5, are not an array's columns and rows as they are for an
    // insert. Taking them so would place the table's block twenty times.
    EXPECT_EQ(tb.columns, 1);
    EXPECT_EQ(tb.rows, 1);
    EXPECT_FALSE(std::get<TInsertFields>(RecordOfGroups(Ent("ACAD_TABLE", {}))->value).hasDirection);

    // A spline by its control points, even with fit points; by its fit
    // points alone, with their tangents and spacing.
    const auto byCtrl = RecordOfGroups(Ent("SPLINE", {{70, 1.0},
                                                      {71, 2.0},
                                                      {40, 0.0},
                                                      {40, 1.0},
                                                      {10, 1.0},
                                                      {20, 2.0},
                                                      {30, 3.0},
                                                      {10, 4.0},
                                                      {20, 5.0},
                                                      {11, 9.0}}));
    const auto& c = std::get<TSplineFields>(byCtrl->value);
    EXPECT_FALSE(c.Fit());
    EXPECT_TRUE(c.closed);
    EXPECT_EQ(c.degree, 2);
    ASSERT_EQ(c.control.size(), 2u);
    // The first point has its 30 and the second has none, so the third coordinate must not shift
    // the grouping: each 10 begins a new point and the 20 after it belongs to that point.
    EXPECT_EQ(c.control[0][2], 3);
    EXPECT_EQ(c.control[1][1], 5);
    EXPECT_EQ(c.knots, (std::vector<double>{0, 1}));
    const auto byFit = RecordOfGroups(Ent("SPLINE", {{70, 1024.0 + 64},
                                                     {71, 3.0},
                                                     {44, 0.01},
                                                     {12, 1.0},
                                                     {22, 1.0},
                                                     {11, 0.0},
                                                     {21, 0.0},
                                                     {11, 5.0},
                                                     {21, 1.0}}));
    const auto& fp = std::get<TSplineFields>(byFit->value);
    EXPECT_TRUE(fp.Fit());
    // Two groups 11 make two points. The 12 and 22 before them are the start tangent and must not
    // be counted among the points.
    EXPECT_EQ(fp.fit.size(), 2u);
    EXPECT_EQ(fp.knotParameter, 1);
    EXPECT_EQ(fp.fitTolerance, 0.01);
    EXPECT_EQ(fp.start[1], 1);

    // A paragraph text of pieces; its direction, else its rotation.
    const auto para = RecordOfGroups(
        Ent("MTEXT",
            {{10, 1.0}, {40, 2.0}, {71, 5.0}, {3, std::string("ab")}, {1, std::string("cd")}, {50, 90.0}}));
    const auto& m = std::get<TMtextFields>(para->value);
    // The pieces in 3 come before the last one in 1 and are joined in that order.
    EXPECT_EQ(m.text, "abcd");
    EXPECT_EQ(m.attachment, 5);
    EXPECT_EQ(m.spacingFactor, 1);
    // An exact 0 is asked for. The cosine of 90 degrees worked out in doubles would be about
    // 6e-17, so the turn is to be found in the rotation and not in this direction.
    EXPECT_EQ(m.x[0], 0);
    EXPECT_DOUBLE_EQ(m.rotation, kPi / 2);
    const auto along = RecordOfGroups(Ent("MTEXT", {{11, 0.0}, {21, 2.0}, {50, 90.0}}));
    EXPECT_EQ(std::get<TMtextFields>(along->value).x[1], 2);
    // With a direction given the 50 is dropped, so a reader of the record never has two answers.
    // The direction keeps its length of 2.
    EXPECT_EQ(std::get<TMtextFields>(along->value).rotation, 0);

    // A dimension's kind by its type, else by its flags' low bits.
    const std::pair<std::vector<TGroup>, TKind> dims[] = {
        {{{70, 32.0}}, TKind::DimLinear},       {{{70, 33.0}}, TKind::DimAligned},
        {{{70, 2.0}}, TKind::DimAng2Ln},        {{{70, 3.0}}, TKind::DimDiameter},
        {{{70, 4.0}}, TKind::DimRadius},        {{{70, 5.0}}, TKind::DimAng3Pt},
        {{{70, 6.0 + 64}}, TKind::DimOrdinate}, {{}, TKind::DimLinear}};
    // The kind is in the low bits, with flags above them: 33 is 32 + 1, an aligned dimension, and
    // 70 is 64 + 6, an ordinate one. With no 70 at all the kind is that of 0, linear.
    for (const auto& [groups, kind] : dims)
        EXPECT_EQ(std::get<TDimensionFields>(RecordOfGroups(Ent("DIMENSION", groups))->value).kind, kind);
    // The same 70 of 5 would make a plain DIMENSION an angular one by three points; the entity's
    // own type goes first.
    EXPECT_EQ(std::get<TDimensionFields>(RecordOfGroups(Ent("ARC_DIMENSION", {{70, 5.0}}))->value).kind,
              TKind::ArcDimension);
    const auto dim = RecordOfGroups(
        Ent("DIMENSION",
            {{70, 5.0}, {11, 1.0}, {21, 2.0}, {31, 3.0}, {15, 4.0}, {1, std::string("<>")}, {53, 90.0}}));
    const auto& dm = std::get<TDimensionFields>(dim->value);
    EXPECT_EQ(dm.mid[1], 2);
    EXPECT_EQ(dm.elevation, 3);
    EXPECT_EQ(dm.p15[0], 4);
    EXPECT_DOUBLE_EQ(dm.textRotation, kPi / 2);
    // A DXF's dimension gives its text's placement, spacing and measurement;
    // the writer takes a rotated one (an angle given) by its points, its
    // measurement their distance, the rest at its defaults.
    const TEntity placed = Ent("DIMENSION", {{70, 1.0},
                                             {13, 0.0},
                                             {14, 3.0},
                                             {24, 4.0},
                                             {50, 30.0},
                                             {12, 7.0},
                                             {22, 8.0},
                                             {51, 10.0},
                                             {52, 20.0},
                                             {42, 9.0},
                                             {71, 1.0},
                                             {72, 2.0},
                                             {41, 1.5}});
    const auto placedRecord = RecordOfGroups(placed);
    const auto& any = std::get<TDimensionFields>(placedRecord->value);
    TDimensionFields writer;
    // The groups are taken in two ways, by RecordOfGroups and by the record's own Take. The first
    // goes by the 70 of 1 and gives an aligned dimension; the second sees the angle in 50 and
    // gives a linear one. Points and angle must be the same in both.
    writer.Take(TGroups(placed));
    EXPECT_EQ(any.kind, TKind::DimAligned);
    EXPECT_EQ(writer.kind, TKind::DimLinear);
    for (const TDimensionFields* f : std::initializer_list<const TDimensionFields*>{&any, &writer}) {
        EXPECT_EQ(f->p14[1], 4);
        EXPECT_DOUBLE_EQ(f->angle, kPi / 6);
    }
    const std::array<double, 7> given = {any.p12[1],       any.horizontal,         any.oblique,
                                         any.measurement,  double(any.attachment), double(any.spacingStyle),
                                         any.spacingFactor};
    const std::array<double, 7> byWriter = {
        writer.p12[1],       writer.horizontal,         writer.oblique,
        writer.measurement,  double(writer.attachment), double(writer.spacingStyle),
        writer.spacingFactor};
    // Each value here is the one its group gives: 22, 51, 52, 42, 71, 72 and 41, the two angles
    // turned into radians.
    EXPECT_EQ(given, (std::array<double, 7>{8, Rad(10), Rad(20), 9, 1, 2, 1.5}));
    // The points (0, 0) and (3, 4) lie 5 apart, so the measurement is 5 and the 9 of group 42 is
    // not used. The 5 after it is the default attachment and has nothing to do with the distance.
    EXPECT_EQ(byWriter, (std::array<double, 7>{0, 0, 0, 5, 5, 1, 1}));

    // A leader's points, each of 10, 20, 30.
    const auto leader = RecordOfGroups(
        Ent("LEADER", {{76, 2.0}, {10, 1.0}, {20, 2.0}, {10, 3.0}, {20, 4.0}, {30, 5.0}, {74, 1.0}}));
    const auto& ld = std::get<TLeaderFields>(leader->value);
    ASSERT_EQ(ld.points.size(), 2u);
    EXPECT_EQ(ld.points[1][2], 5);
    // The first point has no 30. It gets 0, and the 30 of the second point stays with the second.
    EXPECT_EQ(ld.points[0][2], 0);
    EXPECT_TRUE(ld.hookOnX);

    // A polyline's kind and a vertex's by their flags.
    const std::pair<double, size_t> polylines[] = {
        {0, TEntityRecord::TValue(TPolyline2dFields{}).index()},
        {1, TEntityRecord::TValue(TPolyline2dFields{}).index()},
        {8 + 1, TEntityRecord::TValue(TPolylineFields{}).index()},
        {16, TEntityRecord::TValue(TMeshFields{}).index()},
        {64 + 8, TEntityRecord::TValue(TPolylineFields{}).index()}};
    // The types are compared by their index in the variant. The bits 8 and 64 both lead to
    // TPolylineFields, which tells a polyface by its pface field; 16 leads to a mesh, and 0 and 1
    // stay flat.
    for (const auto& [flags, index] : polylines)
        EXPECT_EQ(RecordOfGroups(Ent("POLYLINE", {{70, flags}}))->value.index(), index) << flags;
    EXPECT_TRUE(std::get<TPolylineFields>(RecordOfGroups(Ent("POLYLINE", {{70, 64.0}}))->value).pface);
    EXPECT_EQ(std::get<TPolylineFields>(RecordOfGroups(Ent("POLYLINE", {{70, 9.0}}))->value).closed, 1);
    const auto p2 = RecordOfGroups(Ent("POLYLINE", {{10, 0.0}, {20, 0.0}, {30, 2.5}, {70, 1.0}}));
    // A flat polyline has its height in the third coordinate of its own point, not in a group 38
    // as the light one.
    EXPECT_EQ(std::get<TPolyline2dFields>(p2->value).elevation, 2.5);
    const std::pair<double, TKind> vertices[] = {
        {32, TKind::Vertex3d}, {64, TKind::VertexMesh}, {192, TKind::VertexPface}};
    for (const auto& [flags, kind] : vertices) {
        const auto v = RecordOfGroups(Ent("VERTEX", {{10, 1.0}, {70, flags}}));
        EXPECT_EQ(std::get<TVertexFields>(v->value).kind, kind);
        // The flags made from the kind must be the ones it was told by, so that reading and
        // writing a vertex agree. 192 is 128 + 64; 128 without 64 is a face, tested next.
        EXPECT_EQ(std::get<TVertexFields>(v->value).DxfFlags(), int(flags));
    }
    const auto faceRecord = RecordOfGroups(Ent("VERTEX", {{70, 128.0}, {71, 1.0}, {72, -2.0}, {73, 3.0}}));
    // The sign is part of the data, as a negative index marks a hidden edge of the face, so it
    // must survive.
    EXPECT_EQ(std::get<TFaceFields>(faceRecord->value).index[1], -2);
    const auto v2 = RecordOfGroups(Ent("VERTEX", {{10, 1.0}, {42, 0.5}, {41, 2.0}, {70, 1.0}}));
    EXPECT_EQ(std::get<TVertex2dFields>(v2->value).bulge, 0.5);
    EXPECT_EQ(std::get<TVertex2dFields>(v2->value).endWidth, 2);

    // A hatch: a spline edge's fit-point count told from its path's count
    // of source objects (both 97); an arc edge without its direction
    // counterclockwise.
    auto spline = [](std::vector<TGroup> tail) {
        // The common start of the three hatches: one path of edges whose first edge is a spline of
        // degree 1 with four knots and two control points. The tail goes on right after the last
        // control point, the place where a 97 can mean either of two counts.
        std::vector<TGroup> g = {{10, 0.0}, {20, 0.0}, {30, 1.5}, {91, 1.0}, {92, 1.0}, {93, 2.0}, {72, 4.0},
                                 {94, 1.0}, {73, 0.0}, {74, 0.0}, {95, 4.0}, {96, 2.0}, {40, 0.0}, {40, 0.0},
                                 {40, 1.0}, {40, 1.0}, {10, 0.0}, {20, 0.0}, {10, 1.0}, {20, 1.0}};
        g.insert(g.end(), tail.begin(), tail.end());
        return RecordOfGroups(Ent("HATCH", std::move(g)));
    };
    const auto noFit = spline({{72, 2.0},
                               {10, 0.0},
                               {20, 0.0},
                               {40, 1.0},
                               {50, 0.0},
                               {51, 90.0},
                               {97, 1.0},
                               {330, std::string("1F")}});
    const auto& h = std::get<THatchFields>(noFit->value);
    EXPECT_EQ(h.elevation, 1.5);
    ASSERT_EQ(h.paths.size(), 1u);
    ASSERT_EQ(h.paths[0].edges.size(), 2u);
    // Here no 97 follows the spline; the next edge begins at once with its 72. The 97 after the
    // arc is the path's, with one source object in 330, and must not reach back to the spline.
    EXPECT_TRUE(h.paths[0].edges[0].fit.empty());
    EXPECT_TRUE(h.paths[0].edges[1].ccw);
    EXPECT_DOUBLE_EQ(h.paths[0].edges[1].end, kPi / 2);
    const auto last = spline({{97, 1.0}, {330, std::string("1F")}});
    // The 97 of 1 comes directly after the spline, but a 330 follows it and no 11, so it is the
    // path's count again.
    EXPECT_TRUE(std::get<THatchFields>(last->value).paths[0].edges[0].fit.empty());
    const auto fit =
        spline({{97, 1.0}, {11, 5.0}, {21, 6.0}, {12, 1.0}, {22, 0.0}, {13, 0.0}, {23, 1.0}, {97, 0.0}});
    const auto& fe = std::get<THatchFields>(fit->value).paths[0].edges[0];
    // The same 97 of 1 is now followed by an 11, so it counts the spline's fit points: one, at (5,
    // 6), with its tangents in 12 and 13. The path's own 97 comes after them.
    ASSERT_EQ(fe.fit.size(), 1u);
    EXPECT_EQ(fe.fit[0].second, 6);
    EXPECT_EQ(fe.endTangent[1], 1);

    // Counts are no bound: a path and an edge hold the points and knots
    // their groups give.
    const auto huge = RecordOfGroups(Ent("HATCH", {{91, 2.0},
                                                   {92, 2.0},
                                                   {72, 0.0},
                                                   {73, 1.0},
                                                   {93, 2e9},
                                                   {10, 1.0},
                                                   {20, 2.0},
                                                   {97, 0.0},
                                                   {92, 1.0},
                                                   {93, 1.0},
                                                   {72, 4.0},
                                                   {94, 3.0},
                                                   {95, 1e12},
                                                   {96, 3e9},
                                                   {40, 0.0},
                                                   {10, 1.0},
                                                   {20, 1.0}}));
    const auto& hh = std::get<THatchFields>(huge->value);
    ASSERT_EQ(hh.paths.size(), 2u);
    // The path claims two billion points and has one. At sixteen bytes a point, room made by the
    // claim would take 32 GB, so storage must follow the groups and the record's count must be
    // what was found.
    EXPECT_EQ(hh.paths[0].pts.size(), 1u);
    EXPECT_EQ(hh.paths[0].count, 1u);
    ASSERT_EQ(hh.paths[1].edges.size(), 1u);
    // 1e12 does not fit a 32-bit integer either, so the claim must not be converted blindly; the
    // knot and the point that are there are both kept.
    EXPECT_EQ(hh.paths[1].edges[0].knotCount, 1u);
    EXPECT_EQ(hh.paths[1].edges[0].pointCount, 1u);
    const auto none =
        RecordOfGroups(Ent("HATCH", {{91, 1.0}, {92, 2.0}, {72, 0.0}, {93, -5.0}, {10, 1.0}, {20, 2.0}}));
    // A negative count means no points, even with a 10 and 20 after it. The path itself is still
    // there, which at would report by throwing if it were not.
    EXPECT_TRUE(std::get<THatchFields>(none->value).paths.at(0).pts.empty());

    // Kinds without a record give none.
    EXPECT_FALSE(HasTypedRecord("WIPEOUT"));
    // HasTypedRecord and RecordOfGroups must agree: callers ask the first and then use the
    // second's pointer. The loop below checks the other side, that each kind listed gives a record
    // even from no groups at all.
    EXPECT_EQ(RecordOfGroups(Ent("WIPEOUT", {{10, 1.0}})), nullptr);
    for (const char* t : {"LINE",          "POINT",
                          "CIRCLE",        "ARC",
                          "ELLIPSE",       "RAY",
                          "XLINE",         "3DFACE",
                          "SOLID",         "TRACE",
                          "LWPOLYLINE",    "TEXT",
                          "INSERT",        "MINSERT",
                          "SPLINE",        "MTEXT",
                          "ATTRIB",        "ATTDEF",
                          "ACAD_TABLE",    "DIMENSION",
                          "ARC_DIMENSION", "LARGE_RADIAL_DIMENSION",
                          "LEADER",        "IMAGE",
                          "HATCH",         "POLYLINE",
                          "VERTEX"})
        EXPECT_NE(RecordOfGroups(Ent(t, {})), nullptr) << t;
}

// Read without the groups of the kinds with a record, a drawing's entities
// of those kinds carry their record alone (and the names of what they refer
// to); every other entity, and every record, is as read with them.
TEST(DwgRecords, ReadWithoutTheirGroupsTheKindsKeepTheirRecords) {
    const fs::path root(KEL_SHARED_DATA_DIR);
    KEL_NEED_SHARED(root / "dwg-drawings");
    for (const fs::path& f :
         {root / "dwg-drawings" / "2000" / "entities-3d.dwg",
          root / "dwg-drawings" / "2013" / "example_2013.dwg", root / "dwg" / "2018" / "Arc.dwg"}) {
        SCOPED_TRACE(f.string());
        // The same file is read twice, with the groups and without, so whatever differs between
        // the two comes from that one option.
        const TReadDrawing all = ReadDwgFile(f.string()),
                           bare = ReadDwgFile(f.string(), {.typedGroups = false});
        // The entities are matched by their index below, so both readings must give the same
        // number in the same order.
        ASSERT_EQ(all.drawing.model.size(), bare.drawing.model.size());
        int typed = 0;
        for (size_t i = 0; i < all.drawing.model.size(); ++i) {
            const TEntity &a = all.drawing.model[i], &b = bare.drawing.model[i];
            ASSERT_EQ(a.type, b.type);
            if (!HasTypedRecord(a.type)) {
                EXPECT_EQ(a.body.size(), b.body.size()) << a.type;
                continue;
            }
            ++typed;
            ASSERT_TRUE(a.record && b.record) << a.type;
            // The names of what it refers to (no handle): an insert's or a
            // table's block, a dimension's block and style, an image's
            // file; read with its groups, the handle first, then these.
            const std::string_view t = a.type;
            // The group codes the bare entity still carries, in their order. A record holds what
            // the entity's bits say, while these names are looked up elsewhere in the drawing, so
            // they stay as groups.
            const std::vector<int> codes =
                t == "INSERT" || t == "MINSERT" || t == "ACAD_TABLE" ? std::vector{2}
                : t == "DIMENSION" || t == "ARC_DIMENSION" || t == "LARGE_RADIAL_DIMENSION"
                    ? std::vector{2, 3}
                : t == "IMAGE" ? std::vector{1}
                               : std::vector<int>{};
            ASSERT_EQ(b.body.size(), codes.size()) << a.type;
            // The full entity has the handle at 0 and the names from 1 on, so the bare entity's
            // group k is set against the full one's k + 1: for a dimension its block at 1 and its
            // style at 2. The size check keeps that index in range.
            ASSERT_GT(a.body.size(), codes.size());
            EXPECT_EQ(a.body[0].code, 5);
            for (size_t k = 0; k < b.body.size(); ++k) {
                EXPECT_EQ(b.body[k].code, codes[k]);
                EXPECT_EQ(b.body[k].Text(), a.body[k + 1].Text());
            }
            ASSERT_EQ(a.children.size(), b.children.size());
            for (size_t k = 0; k < a.children.size(); ++k) {
                ASSERT_TRUE(a.children[k].record && b.children[k].record) << a.children[k].type;
                // Children keep no groups at all, not even names; their record has to carry
                // everything.
                EXPECT_TRUE(b.children[k].body.empty());
                // Equality is exact here, unlike the comparison with records made from groups:
                // both come from the same bits by the same way, with no trip through degrees.
                EXPECT_EQ(Numbers(*a.children[k].record), Numbers(*b.children[k].record));
            }
            EXPECT_EQ(Numbers(*a.record), Numbers(*b.record)) << a.type;
            // Layer and colour are fields of the entity and not of the record, so leaving out the
            // groups must not lose them.
            EXPECT_EQ(a.layer, b.layer);
            EXPECT_EQ(a.color, b.color);
        }
        // At least one typed entity must be in each file, or the loop would have shown nothing
        // about it.
        EXPECT_GT(typed, 0);
    }
}
