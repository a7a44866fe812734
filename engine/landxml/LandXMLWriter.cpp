/*
 * Builds a LandXML 1.2 tree with pugixml: NewLandXMLDocument makes the root, its header elements
 * and an empty Surfaces, and WriteTinSurface adds one mesh under it. MakeTinList comes first for a
 * mesh, since it numbers the vertices and builds the face list that the rest relies on. That
 * number, kept in the vertex's Attr, is zero-based in memory and written one higher, so P ids,
 * face corners and area-point lines agree. ExportAreaPnts also relies on the mesh pointer that
 * MakeTinList stores in FTin.
 */
#include "engine/landxml/LandXMLWriter.h"

#include "core/base/ScopedSetter.h"
#include "core/values/StaText.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/gis/CSInfo.h"
#include "engine/landxml/AreaPnts.h"
#include "engine/landxml/BuildTime.h"
#include "engine/landxml/LandXMLFeatures.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/HalfEdgeTIN.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace kel::landxml {

TLandXMLProduct& LandXMLProduct() noexcept {
    static TLandXMLProduct p;
    return p;
}

namespace {

void AppendFixed(std::string& s, double v, int Decimals) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, Decimals);
    // 64 characters are too few for a very large value such as 1e80; to_chars then reports an
    // error and XmlFloatToText supplies the text instead.
    if (r.ec != std::errc()) {
        s += XmlFloatToText(v);
        return;
    }
    s.append(buf, r.ptr);
}

void AppendInt(std::string& s, int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

void SetAttr(pugi::xml_node N, const char* Name, std::string_view Value) {
    // An attribute that exists is overwritten, so setting a name twice does not write it twice.
    pugi::xml_attribute a = N.attribute(Name);
    if (!a)
        a = N.append_attribute(Name);
    a.set_value(std::string(Value).c_str());
}

void SetAttrFloat(pugi::xml_node N, const char* Name, double V) {
    SetAttr(N, Name, XmlFloatToText(V));
}

double Round(double v, int n) {
    RoundDecimal(v, n, 1);
    return v;
}

} // namespace

std::string FormatXY(double X, double Y, int Decimals) {
    std::string s;
    AppendFixed(s, X, Decimals);
    s += ' ';
    AppendFixed(s, Y, Decimals);
    return s;
}

std::string FormatXYZ(double X, double Y, double Z, int Decimals) {
    std::string s;
    AppendFixed(s, X, Decimals);
    s += ' ';
    AppendFixed(s, Y, Decimals);
    s += ' ';
    AppendFixed(s, Z, Decimals);
    return s;
}

std::string FormatIdTriple(int32_t A, int32_t B, int32_t C) {
    std::string s;
    AppendInt(s, A);
    s += ' ';
    AppendInt(s, B);
    s += ' ';
    AppendInt(s, C);
    return s;
}

// pugixml does not resolve namespaces, so the prefix is carried on as text: under "lx:Surface",
// "Definition" becomes "lx:Definition"; under a name without a colon it stays as it is.
pugi::xml_node AddElement(pugi::xml_node Parent, std::string_view Local) {
    std::string name(Local);
    std::string_view pn = Parent.name();
    if (auto c = pn.find(':'); c != std::string_view::npos)
        name = std::string(pn.substr(0, c + 1)) + name;
    return Parent.append_child(name.c_str());
}

IXMLDocumentPtr NewLandXMLDocument(TLandXMLInfo& Info) {
    auto doc = TXMLDocument::Create();
    doc->LoadFromXML(std::string_view("<?xml version=\"1.0\" encoding=\"UTF-8\"?><LandXML/>"));
    doc->SetOptions(doNodeAutoIndent);
    pugi::xml_node root = doc->DOMDocument()->doc.document_element();
    SetAttr(root, "xmlns", kLandXMLNamespace);
    SetAttr(root, "xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    SetAttr(root, "date", LandXMLDateTimeText(1));
    SetAttr(root, "time", LandXMLDateTimeText(2));
    SetAttr(root, "version", "1.2");
    SetAttr(root, "language", "Japanese");
    SetAttr(root, "readOnly", "false");
    SetAttr(root, "xsi:schemaLocation", std::string(kLandXMLNamespace) + " " + kLandXMLSchemaFile);

    pugi::xml_node metric = AddElement(AddElement(root, "Units"), "Metric");
    SetAttr(metric, "areaUnit", "squareMeter");
    SetAttr(metric, "linearUnit", "meter");
    SetAttr(metric, "volumeUnit", "cubicMeter");
    SetAttr(metric, "temperatureUnit", "celsius");
    SetAttr(metric, "pressureUnit", "HPA");
    SetAttr(metric, "angularUnit", "radians");
    SetAttr(metric, "directionUnit", "radians");

    // Without a horizontal datum the whole element is left out, the vertical datum and differTP
    // with it.
    if (!Info.horizontalDatum.empty()) {
        pugi::xml_node cs = AddElement(root, "CoordinateSystem");
        SetAttr(cs, "name", "CRS1");
        if (Info.MakeEpsgCode() > 0) {
            std::string name;
            GetEpsgName(Info.EpsgCodeNo, name);
            SetAttr(cs, "desc", name);
            SetAttr(cs, "epsgCode", std::to_string(Info.EpsgCodeNo));
        }
        SetAttr(cs, "horizontalDatum", Info.horizontalDatum);
        SetAttr(cs, "horizontalCoordinateSystemName", Info.horizontalCoordinateSystemName);
        SetAttr(cs, "verticalDatum", Info.verticalDatum);
        SetPropertyValue(cs, "", "differTP", Info.differTP);
    }

    pugi::xml_node project = AddElement(root, "Project");
    SetAttr(project, "name", Info.projectName);
    SetPropertyValue(project, "", "projectPhase", Info.projectPhase);
    SetPropertyValue(project, "", "applicationCriterion", Info.applicationCriterion);
    if (GetCriteriaMinorVersion(Info.applicationCriterion) > 3)
        SetPropertyValue(project, "", "stratumMainData", Info.stratumMaindata);

    pugi::xml_node app = AddElement(root, "Application");
    const TLandXMLProduct& product = LandXMLProduct();
    SetAttr(app, "name", product.Name);
    SetAttr(app, "version", "6");
    SetAttr(app, "manufacturer", product.Manufacturer);
    SetAttr(app, "manufacturerURL", product.ManufacturerURL);
    SetAttr(app, "timeStamp", LandXMLDateTimeText(99));
    if (!Info.createdBy.empty() || !Info.company.empty()) {
        pugi::xml_node author = AddElement(app, "Author");
        if (!Info.createdBy.empty())
            SetAttr(author, "createdBy", Info.createdBy);
        if (!Info.company.empty())
            SetAttr(author, "company", Info.company);
    }
    AddElement(root, "Surfaces");
    return doc;
}

// ---------------------------------------------------------------------------

void SortPointID(std::vector<TLXMLFace>& Faces) {
    // Turns each face so that its smallest point id comes first, sorts the faces by their id
    // triples and renumbers the neighbours to match. On entry N must hold positions in Faces or a
    // negative value. B keeps a face's old position through the sort; the renumbering depends on
    // it.
    for (size_t i = 0; i < Faces.size(); ++i) {
        auto& d = Faces[i].FDATA;
        d.B = static_cast<int32_t>(i);
        // Turning the three corners keeps their cyclic order and so the face's orientation. N
        // turns with them, because N[k] belongs to the edge starting at corner k: ids 7 3 5 with
        // neighbours 10 11 12 become 3 5 7 with 11 12 10. The copies are needed as the targets
        // overlap the sources.
        auto rotate = [&](int a, int b, int c) {
            int32_t pid[3] = {d.PointID[a], d.PointID[b], d.PointID[c]};
            int32_t pix[3] = {d.PointIdx[a], d.PointIdx[b], d.PointIdx[c]};
            int32_t n[3] = {d.N[a], d.N[b], d.N[c]};
            for (int k = 0; k < 3; ++k) {
                d.PointID[k] = pid[k];
                d.PointIdx[k] = pix[k];
                d.N[k] = n[k];
            }
        };
        if (d.PointID[2] < d.PointID[0] && d.PointID[2] < d.PointID[1])
            rotate(2, 0, 1);
        else if (d.PointID[1] < d.PointID[0])
            rotate(1, 2, 0);
    }
    // The old position breaks ties, so faces with equal ids come out in a fixed order although
    // std::sort is not stable.
    std::sort(Faces.begin(), Faces.end(), [](const TLXMLFace& a, const TLXMLFace& b) {
        const auto &x = a.FDATA, &y = b.FDATA;
        for (int k = 0; k < 3; ++k)
            if (x.PointID[k] != y.PointID[k])
                return x.PointID[k] < y.PointID[k];
        return x.B < y.B;
    });
    std::vector<int32_t> newPos(Faces.size(), -1);
    // Maps old to new: if the face from position 2 is now first, newPos[2] is 0 and an N of 2
    // becomes 0. An N beyond the list becomes -1, no neighbour.
    for (size_t i = 0; i < Faces.size(); ++i)
        newPos[size_t(Faces[i].FDATA.B)] = static_cast<int32_t>(i);
    for (auto& f : Faces)
        for (auto& n : f.FDATA.N)
            if (n >= 0)
                n = size_t(n) < newPos.size() ? newPos[size_t(n)] : -1;
}

// Changes the source mesh: with bSort its vertex list is purged and reordered, and Attr of the
// vertices stays overwritten. SrcTin is kept by pointer and must outlive later calls of
// ExportAreaPnts. A mesh without faces returns before any vertex is numbered.
void TSaveLandXML_TIN::MakeTinList(THalfEdgeTIN& SrcTin, std::vector<TLXMLFace>& DstFaceList, bool bSort) {
    FTin = &SrcTin;
    DstFaceList.clear();
    if (SrcTin.FaceCount() == 0)
        return;
    TVertexList& vl = *SrcTin.VertexList();
    if (bSort) {
        vl.Purge();
        vl.SortXYZ();
    }
    // Numbered after purge and sort, as both can move a vertex to another position.
    for (int i = 0; i < vl.Count(); ++i)
        vl.GetVertexRec(i)->Attr = i;
    const auto& faces = SrcTin.Faces();
    // Face ids in store order, kept in the faces' caller mark for the walk
    // (faces that are no triangles keep theirs); the marks are put back.
    std::vector<intptr_t> oldAttr(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        oldAttr[i] = faces[i]->FAttr;
        faces[i]->FAttr = static_cast<intptr_t>(i);
    }
    const TScopeRestore restore([&faces, &oldAttr] {
        for (size_t i = 0; i < faces.size(); ++i)
            faces[i]->FAttr = oldAttr[i];
    });
    // Positions in the face list of the triangles by face id.
    std::vector<int32_t> listPos(faces.size(), -1);
    DstFaceList.reserve(faces.size());
    for (size_t i = 0; i < faces.size(); ++i) {
        const TFaceLoop* loop = faces[i];
        if (loop->EdgeCount() != 3)
            continue;
        TLXMLFace f;
        dVertex p[3];
        for (int k = 0; k < 3; ++k) {
            const THalfEdge* e = loop->Edge(k);
            p[k] = e->FStart->Vertex;
            f.FDATA.PointID[k] = e->FStart->Attr;
            f.FDATA.PointIdx[k] = e->FStart->Attr;
            // An edge without a mate, or whose mate has no loop, gets -1. Other neighbours are
            // face ids for now, since the list position of a later face is not known yet.
            const TFaceLoop* across = e->FMate ? e->FMate->FLoop : nullptr;
            f.FDATA.N[k] = across ? static_cast<int32_t>(across->FAttr) : -1;
        }
        f.FDATA.IsOK = true;
        const double ux = p[1].x - p[0].x, uy = p[1].y - p[0].y, uz = p[1].z - p[0].z;
        const double vx = p[2].x - p[0].x, vy = p[2].y - p[0].y, vz = p[2].z - p[0].z;
        // Half the cross product's z part is the plan area, half its length the true one: with
        // edges (4, 0, 0) and (0, 3, 4) the product is (0, -16, 12), giving 6 and 10.
        f.FArea2D = std::fabs(ux * vy - uy * vx) / 2;
        const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
        f.FArea3D = std::sqrt(cx * cx + cy * cy + cz * cz) / 2;
        // With a triangle, a quadrilateral and a triangle in store, listPos becomes 0, -1, 1: a
        // neighbour id 2 turns into 1, and 1 into -1.
        listPos[i] = static_cast<int32_t>(DstFaceList.size());
        DstFaceList.push_back(f);
    }
    // Neighbour ids as positions of the written faces: a loop that is no
    // triangle is not written, so an edge towards it has no neighbour.
    for (auto& f : DstFaceList)
        for (auto& n : f.FDATA.N)
            n = n >= 0 && size_t(n) < listPos.size() ? listPos[size_t(n)] : -1;
    if (bSort)
        SortPointID(DstFaceList);
}

void TSaveLandXML_TIN::ExportDefinition(pugi::xml_node Definition, TDwaDelaunay& Delaunay,
                                        std::vector<TLXMLFace>& Faces, const TDwaProgressCallback& Progress,
                                        bool bM4Mode) {
    const int decimals = bM4Mode ? 5 : 8, totals = bM4Mode ? 5 : 6;
    TVertexList& vl = Delaunay.VertexList();
    if (Progress.SetCaption)
        Progress.SetCaption("構成点登録中...");
    if (Progress.SetMax)
        Progress.SetMax(vl.Count());
    if (Progress.Show)
        Progress.Show();
    pugi::xml_node pnts = FirstChildNamed(Definition, "Pnts");
    if (!pnts)
        pnts = AddElement(Definition, "Pnts");
    // The prefixed name is built once rather than by AddElement for each point; the face name
    // below takes the same prefix, "lx:P" giving "lx:F".
    const std::string pName = [&] {
        std::string_view pn = pnts.name();
        auto c = pn.find(':');
        return c == std::string_view::npos ? std::string("P") : std::string(pn.substr(0, c + 1)) + "P";
    }();
    // Starting from the extremes and not from 0 keeps a surface wholly below zero right: -5 to -2
    // gives elevMax -2.
    double zMin = std::numeric_limits<double>::max(), zMax = -zMin;
    std::string text;
    for (int i = 0; i < vl.Count(); ++i) {
        if (Progress.SetProgress)
            Progress.SetProgress(i);
        const TVertexItem* v = vl.GetVertexRec(i);
        pugi::xml_node p = pnts.append_child(pName.c_str());
        text.clear();
        AppendInt(text, int64_t(v->Attr) + 1);
        p.append_attribute("id").set_value(text.c_str());
        text = FormatXYZ(v->Vertex.x, v->Vertex.y, v->Vertex.z, decimals);
        p.append_child(pugi::node_pcdata).set_value(text.c_str());
        zMin = std::min(zMin, v->Vertex.z);
        zMax = std::max(zMax, v->Vertex.z);
    }
    if (Progress.SetCaption)
        Progress.SetCaption("面登録中...");
    if (Progress.SetMax)
        Progress.SetMax(int64_t(Faces.size()));
    if (Progress.Show)
        Progress.Show();
    pugi::xml_node facesNode = AddElement(Definition, "Faces");
    const std::string fName = pName.substr(0, pName.size() - 1) + "F";
    double a2 = 0, a3 = 0;
    for (size_t i = 0; i < Faces.size(); ++i) {
        if (Progress.SetProgress)
            Progress.SetProgress(int64_t(i));
        const auto& d = Faces[i].FDATA;
        pugi::xml_node f = facesNode.append_child(fName.c_str());
        // n counts faces from 1 in the order written here, so position 0 becomes 1 and the -1 of a
        // missing neighbour becomes 0.
        f.append_attribute("n").set_value(FormatIdTriple(d.N[0] + 1, d.N[1] + 1, d.N[2] + 1).c_str());
        f.append_child(pugi::node_pcdata)
            .set_value(FormatIdTriple(d.PointID[0] + 1, d.PointID[1] + 1, d.PointID[2] + 1).c_str());
        a2 += Faces[i].FArea2D;
        a3 += Faces[i].FArea3D;
    }
    SetAttr(Definition, "surfType", "TIN");
    SetAttrFloat(Definition, "area3DSurf", Round(a3, totals));
    SetAttrFloat(Definition, "area2DSurf", Round(a2, totals));
    SetAttrFloat(Definition, "elevMax", Round(zMax, totals));
    SetAttrFloat(Definition, "elevMin", Round(zMin, totals));
}

namespace {
// The shoelace sum: the square (0,0) (2,0) (2,2) (0,2) sums to 8 and gives 4. The last point joins
// the first, a repeated closing point adds 0, and fabs makes the direction irrelevant.
double PlanArea(const TMakePolyline& L) {
    const auto& p = L.Points();
    double s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const TPointX a = p[i], b = p[(i + 1) % p.size()];
        s += a.dX * b.dY - b.dX * a.dY;
    }
    return std::fabs(s) / 2;
}
} // namespace

void TSaveLandXML_TIN::ExportBoundary(pugi::xml_node Surface, TDwaDelaunay& Delaunay) {
    TPolylineList loops;
    Delaunay.Tin().GetOuterWithType(loops);
    for (int i = 0; i < loops.Count(); ++i) {
        const TMakePolyline& loop = loops[i];
        // In an empty Surface this makes SourceData the first child, ahead of the Definition that
        // WriteTinSurface adds later. The lookups below then find both elements, and create them
        // in a surface that already had other children.
        if (!Surface.first_child())
            AddElement(AddElement(Surface, "SourceData"), "Boundaries");
        pugi::xml_node src = FirstChildNamed(Surface, "SourceData");
        if (!src)
            src = AddElement(Surface, "SourceData");
        pugi::xml_node bnds = FirstChildNamed(src, "Boundaries");
        if (!bnds)
            bnds = AddElement(src, "Boundaries");
        pugi::xml_node b = AddElement(bnds, "Boundary");
        // Tag serves as the nesting depth: 0 is outer, 1 void, 2 island, 3 void again.
        const intptr_t depth = loop.Tag;
        SetAttr(b, "bndType", depth == 0 ? "outer" : depth % 2 ? "void" : "island");
        SetAttr(b, "edgeTrim", "true");
        std::string text;
        for (const TPointX& p : loop.Points()) {
            if (!text.empty())
                text += ' ';
            text += FormatXYZ(p.dX, p.dY, p.dZ, 8);
        }
        AddElement(b, "PntList3D").append_child(pugi::node_pcdata).set_value(text.c_str());
        // The loop's own plan area; loops lying inside it are not subtracted.
        SetAttrFloat(b, "area", Round(PlanArea(loop), 6));
    }
}

void TSaveLandXML_TIN::ExportAreaPnts(pugi::xml_node Surface) {
    // MakeTinList has to run first; without it there is no mesh and nothing is written.
    if (!FTin)
        return;
    TPolylineList loops;
    FTin->GetOuterWithType(loops);
    if (loops.Count() == 0)
        return;
    const TVertexList& vl = *FTin->VertexList();
    TAreaPntsList list;
    for (int i = 0; i < loops.Count(); ++i) {
        const TMakePolyline& loop = loops[i];
        // Only loops at depth 0 are listed, no voids or islands.
        if (loop.Tag != 0 || loop.Count() <= 2)
            continue;
        std::vector<TPointX> pts = loop.Points();
        const TPointX first = pts.front(), last = pts.back();
        // A repeated closing point would list the first id twice. The size is tested again
        // afterwards: A, B, A has three points but only two corners.
        if (first.dX == last.dX && first.dY == last.dY && first.dZ == last.dZ)
            pts.pop_back();
        if (pts.size() <= 2)
            continue;
        std::vector<int32_t> ids;
        // Points are matched to vertices by coordinates within 1e-8 on each axis; the first match
        // in list order wins. The search runs over the vertex list for each point, so time grows
        // with the product of both counts.
        for (const TPointX& p : pts)
            for (int k = 0; k < vl.Count(); ++k) {
                const dVertex& v = vl.GetVertexRec(k)->Vertex;
                if (std::fabs(v.x - p.dX) <= 1e-8 && std::fabs(v.y - p.dY) <= 1e-8 &&
                    std::fabs(v.z - p.dZ) <= 1e-8) {
                    ids.push_back(vl.GetVertexRec(k)->Attr + 1);
                    break;
                }
            }
        NormalizeLoopIds(ids);
        list.AddPnts(ids);
    }
    list.RemoveLoopSequence();
    list.SortByNumber();
    SetSurfaceAreaPnts(Surface, list.Lines);
}

pugi::xml_node WriteTinSurface(pugi::xml_node Surfaces, const std::string& Name, const std::string& Desc,
                               TDwaDelaunay& Mesh, bool WithBoundary, bool WithAreaPnts) {
    pugi::xml_node s = AddElement(Surfaces, "Surface");
    SetAttr(s, "name", Name);
    SetAttr(s, "desc", Desc);
    TSaveLandXML_TIN w;
    std::vector<TLXMLFace> faces;
    // Has to come before the exports: it reorders and numbers the vertices whose ids they write.
    w.MakeTinList(Mesh.Tin(), faces, true);
    if (WithBoundary)
        w.ExportBoundary(s, Mesh);
    pugi::xml_node def = AddElement(s, "Definition");
    // The empty progress record means no callbacks; false selects 8 decimals for points and 6 for
    // totals.
    w.ExportDefinition(def, Mesh, faces, {}, false);
    if (WithAreaPnts)
        w.ExportAreaPnts(s);
    return s;
}

} // namespace kel::landxml
