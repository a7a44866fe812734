// Outputs of a solid model: the body tree and IFC, the triangle list and the
// mesh file with its companion drawing, drawing figures, recolouring.
#include "engine/canvas/DovCanvas.h"
#include "engine/drawing/PolylineList.h"
#include "engine/gis/IfcFile.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "engine/tin/LuxExports.h"
#include "engine/tin/SurfaceList.h"
#include "engine/tin/Tessellate.h"
#include "engine/tin/TinDovCanvas.h"
#include "engine/tin/TinOutput.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "viewer/railmodel/AcisFile.h"
#include "viewer/railmodel/AcisIfc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace kel {

// IFC writer over the engine's document ----------------------------------

void TAcisIfcFileWriter::SetHorizontalCoordinate(std::int32_t zone) {
    FFile.SetHorizontalCoordinate(zone);
}
void TAcisIfcFileWriter::SetColor(std::int32_t color) {
    FFile.SetColor(color);
}
// The properties pointer goes on as it is, so a null list reaches the document as null.
void TAcisIfcFileWriter::NewElement(const std::string& name, const std::vector<std::string>* properties) {
    FFile.NewElement(name, properties);
}
void TAcisIfcFileWriter::AddFace(const TMakePolyline& polygon) {
    FFile.AddFace(polygon);
}
void TAcisIfcFileWriter::PushGrid(const TPointX& origin, const TPointX& direction) {
    FFile.PushGrid(origin, direction);
}
void TAcisIfcFileWriter::NewBlockElemety(const std::string& name,
                                         const std::vector<std::string>& properties) {
    FFile.NewBlockElemety(name, properties);
}
void TAcisIfcFileWriter::CloseBlockElemet() {
    FFile.CloseBlockElemet();
}
void TAcisIfcFileWriter::SaveToFile(const std::string& fileName) {
    FFile.SaveToFile(fileName);
}

// Sorting -------------------------------------------------------------------

namespace {
// Orders two strings with only ASCII a to z folded to upper case (97 - 32 = 65). Bytes are
// compared unsigned, so bytes of multi-byte characters sort after plain ASCII. When one string is
// a prefix of the other, the shorter comes first: "ab" against "AB1" gives -1, and "ab" against
// "AB" gives 0.
int CompareTextNoCase(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'a' && ca <= 'z')
            ca = static_cast<unsigned char>(ca - 32);
        if (cb >= 'a' && cb <= 'z')
            cb = static_cast<unsigned char>(cb - 32);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
} // namespace

// std::sort does not keep equal elements in order, so each body's position is first written into
// its tag and used as the last key. Any earlier tag value is overwritten.
void TBodyList::StableSort() {
    for (std::size_t i = 0; i < FList.size(); ++i)
        FList[i]->BodyID().tag = static_cast<std::int64_t>(i);
    // The keys are the ID, then the name without case, then the tag. Tags are unique within the
    // list, so no two bodies compare equal and the result is the same on every run.
    std::sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
        if (a->BodyID().ID != b->BodyID().ID)
            return a->BodyID().ID < b->BodyID().ID;
        const int c = CompareTextNoCase(a->BodyName(), b->BodyName());
        if (c != 0)
            return c < 0;
        return a->BodyID().tag < b->BodyID().tag;
    });
}

// Body tree -----------------------------------------------------------------

namespace {
// Guards gClock, the one clock shared by all body trees.
std::mutex gClockLock;
TBodyTreeClock gClock;

// Local time as text. The month and day are padded to two digits but the hour is not, so five past
// nine gives "9:05:00".
void SystemClock(std::string& date, std::string& time) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    date = buf;
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    time = buf;
}

void ReadClock(std::string& date, std::string& time) {
    TBodyTreeClock c;
    {
        // The clock is copied under the lock and called after its release, so a slow clock does
        // not block other threads and one that calls SetClock does not deadlock.
        std::lock_guard<std::mutex> g(gClockLock);
        c = gClock;
    }
    if (c)
        c(date, time);
    else
        SystemClock(date, time);
}
} // namespace

// Replaces the clock for every tree. An empty function brings back the system clock.
void TBodyTree::SetClock(TBodyTreeClock clock) {
    std::lock_guard<std::mutex> g(gClockLock);
    gClock = std::move(clock);
}

TBodyTree::TBodyTree(TBodyTree* parent) : FParent(parent) {
    FBodyNameEvent = DummyEvent();
}

TBodyNameEvent TBodyTree::DummyEvent() const {
    // The closure holds this node's address, so it must not be called after the node is destroyed.
    return [this](std::uint64_t id, std::string& name, std::vector<std::string>& props) {
        BodyNameEventDummy(id, name, props);
    };
}

// Children are held by pointer, so the returned reference stays valid while FChildren grows.
// BuildFromList relies on this when it keeps node addresses across later additions.
TBodyTree& TBodyTree::AddNode() {
    FChildren.push_back(std::make_unique<TBodyTree>(this));
    return *FChildren.back();
}

// Counts the parents: the root is level 0, and a body leaf built from the root is level 6, below
// five grouping levels.
int TBodyTree::Level() const noexcept {
    int n = 0;
    for (const TBodyTree* p = FParent; p; p = p->FParent)
        ++n;
    return n;
}

TBodyTree& TBodyTree::Root() noexcept {
    TBodyTree* r = this;
    while (r->FParent)
        r = r->FParent;
    return *r;
}

// Default naming: the ID as 16 upper-case hex digits with leading zeros, so 255 becomes
// "00000000000000FF". The three properties are appended to whatever the list already holds. The
// clock is read once for the date and once for the time, so an installed clock is called twice per
// node.
void TBodyTree::BodyNameEventDummy(std::uint64_t ID, std::string& aName,
                                   std::vector<std::string>& aPropertyList) const {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(ID));
    aName = buf;
    std::string date, time, d2, t2;
    ReadClock(date, t2);
    aPropertyList.push_back("DATE=" + date);
    ReadClock(d2, time);
    aPropertyList.push_back("TIME=" + time);
    aPropertyList.push_back("ID=" + aName);
}

// Groups bodies under five levels of ID parts, with one leaf per body. Only neighbours are
// compared, so the list must already be sorted; a key that comes back later would open a second
// branch. Leaves point to the bodies without owning them, so the bodies must outlive the tree or
// its next rebuild.
void TBodyTree::BuildFromList(const TBodyList& list) {
    FChildren.clear();
    TBodyTree* cur[6] = {this, nullptr, nullptr, nullptr, nullptr, nullptr};
    unsigned last[6] = {0, 0, 0, 0, 0, 0};
    for (int b = 0; b < list.Count(); ++b) {
        TAcisBody& body = list[b];
        const TVuq_BodyID& id = body.BodyID();
        const unsigned key[6] = {0, id.ID1(), id.ID2(), id.ID3(), id.ID4(), id.ID5()};
        for (int lv = 1; lv <= 5; ++lv) {
            // A changed key opens a new node and drops all deeper ones. With parts 1,2,0,0,0
            // followed by 1,3,0,0,0, level 1 is kept, level 2 gets a new node, and levels 3 to 5
            // get new nodes too although their keys are still 0. The null test also covers the
            // first body, whose zero keys would otherwise match the initial values in last.
            if (!cur[lv] || key[lv] != last[lv]) {
                cur[lv] = &cur[lv - 1]->AddNode();
                for (int f = lv + 1; f <= 5; ++f)
                    cur[f] = nullptr;
            }
        }
        TBodyTree& leaf = cur[5]->AddNode();
        leaf.Data = &body;
        leaf.FNodeText = body.BodyName();
        leaf.FnodeID = id;
        leaf.FNodePropertyList = body.PropertyList();
        for (int lv = 1; lv <= 5; ++lv)
            last[lv] = key[lv];
    }
    // Naming waits until the tree is complete, because a branch takes its ID from its first child.
    _SetNodeText();
}

// Children are handled before their parent, so the ID of the first leaf travels up through each
// branch. Leaves are skipped and keep the body's name; the node passed in is not named either.
void TBodyTree::NamePass(TBodyTree& node) {
    for (auto& c : node.FChildren) {
        if (c->FChildren.empty())
            continue;
        NamePass(*c);
        c->FnodeID = c->FChildren.front()->FnodeID;
        c->FNodeText = c->FnodeID.ToString(c->Level());
    }
}

void TBodyTree::EventPass(TBodyTree& node, const TBodyNameEvent& ev) {
    for (auto& c : node.FChildren) {
        if (c->FChildren.empty())
            continue;
        EventPass(*c, ev);
        std::string name;
        // The handler receives the ID reduced to the node's level and may extend the node's own
        // property list. Its name replaces the text from NamePass, even when it is left empty.
        ev(c->FnodeID.GetID(c->Level()).ID, name, c->FNodePropertyList);
        c->FNodeText = name;
    }
}

// NamePass must run first because the handler is given the IDs it sets. The handler is the root's,
// whichever node this is called on; without one the ID texts stay.
void TBodyTree::_SetNodeText() {
    NamePass(*this);
    const TBodyNameEvent& ev = Root().FBodyNameEvent;
    if (ev)
        EventPass(*this, ev);
}

void TBodyTree::WriteIFC(IAcisIfcWriter& ifc) {
    for (auto& cp : FChildren) {
        TBodyTree& c = *cp;
        // A branch with a single child opens no block but hands its name, ID and properties down.
        // If levels 1 to 4 have one child each and level 5 has two leaves, one block is written,
        // under the name of level 1. This changes the nodes, so a later debug listing shows the
        // handed-down texts.
        if (c.Level() > 0 && c.FChildren.size() == 1) {
            TBodyTree& only = *c.FChildren.front();
            only.FNodeText = c.FNodeText;
            only.FnodeID = c.FnodeID;
            only.FNodePropertyList = c.FNodePropertyList;
            c.WriteIFC(ifc);
        } else if (c.FChildren.empty()) {
            // A leaf writes its body, which uses the body's own name and properties rather than
            // the node's.
            if (c.Data)
                c.Data->WriteIFC(ifc);
        } else {
            ifc.NewBlockElemety(c.FNodeText, c.FNodePropertyList);
            c.WriteIFC(ifc);
            ifc.CloseBlockElemet();
        }
    }
}

void TBodyTree::DebugLines(std::vector<std::string>& out) const {
    for (const auto& c : FChildren) {
        std::string marks;
        for (int i = 0; i < c->Level(); ++i)
            marks += "※";
        if (c->FChildren.empty()) {
            // The body's ID is preferred because WriteIFC may have replaced the one in the node
            // with that of a parent.
            const TVuq_BodyID id = c->Data ? c->Data->BodyID() : c->FnodeID;
            out.push_back(id.ToString(c->Level()) + marks + ":" + c->FNodeText);
        } else {
            out.push_back(c->FnodeID.ToString(c->Level()) + marks + "<Node>" + c->FNodeText);
            c->DebugLines(out);
        }
    }
}

std::vector<std::string> TBodyTree::_ToDebug() const {
    std::vector<std::string> out{"<ROOT>"};
    DebugLines(out);
    return out;
}

// IFC of entities -----------------------------------------------------------

void TAcisLoop::WriteIFC(IAcisIfcWriter& ifc) const {
    TMakePolyline poly;
    poly.CheckMode = mdpCube;
    GetPolyline(poly);
    // AddFace expects no repeated closing point, so an exactly equal last point is dropped. X and
    // Y keep the model's order here, unlike in PlotDov.
    if (poly.Count() > 1 && poly.Points().front() == poly.Points().back())
        poly.DeleteLast();
    ifc.AddFace(poly);
}

// The colour must be set before the face it applies to. FFirstLoop is used without a null test, so
// the face must have a loop.
void TAcisFace::WriteIFC(IAcisIfcWriter& ifc) const {
    ifc.SetColor(FaceColor());
    FFirstLoop->WriteIFC(ifc);
}

void TAcisShell::WriteIFC(IAcisIfcWriter& ifc) const {
    // Fewer than four planar faces cannot enclose a volume, so such a shell writes no faces.
    if (FaceCount() < 4)
        return;
    for (std::size_t i = 0; i < FFaces.size(); ++i)
        if (const TAcisFace& f = FFaces[i]; f.IsUsesing())
            f.WriteIFC(ifc);
}

void TAcisLump::WriteIFC(IAcisIfcWriter& ifc) const {
    if (FShell && FShell->IsUsesing())
        FShell->WriteIFC(ifc);
}

void TAcisBody::WriteIFC(IAcisIfcWriter& ifc) const {
    if (!FLump.IsUsesing())
        return;
    // The element is started before its faces so that they belong to it. A body whose shell is
    // then skipped still gets its element.
    ifc.NewElement(FBodyName, &FPropertyList);
    FLump.WriteIFC(ifc);
    // NaN in dX marks a body without a direction, for which no grid is pushed.
    if (!std::isnan(FHousen.dX))
        ifc.PushGrid(FXYZOrigin, FHousen);
}

// The order matters: grouping needs sorted bodies, and the handler must be in place before
// BuildFromList, which calls it at its end.
void TACISFile::MakeBodyTree(TBodyNameEvent ev) {
    FBodyList.StableSort();
    FBodyTree->Clear();
    FBodyTree->SetBodyNameEvent(std::move(ev));
    FBodyTree->BuildFromList(FBodyList);
}

void TACISFile::WriteIFC(IAcisIfcWriter& ifc) {
    ifc.SetHorizontalCoordinate(FHorizontalCoordinate);
    // A tree that has been built decides the structure. Otherwise the bodies are written flat, in
    // sorted order, which also reorders the list itself.
    if (FBodyTree->Count() > 0) {
        FBodyTree->WriteIFC(ifc);
        return;
    }
    FBodyList.StableSort();
    for (int i = 0; i < FBodyList.Count(); ++i)
        FBodyList[i].WriteIFC(ifc);
}

void TACISFile::SaveToFileIFC(const std::string& fileName) {
    // The writer only refers to the document, so the document is declared first and outlives it.
    TIaiIfcFile file;
    TAcisIfcFileWriter w(file);
    WriteIFC(w);
    w.SaveToFile(fileName);
}

// Triangles and the mesh file ------------------------------------------------

void TACISFile::GetTinList(TPolylineList& list) const {
    list.Clear();
    // Each face's vertex chain (as its first loop's GetPolyline gives it,
    // X and Y exchanged) gathered into one buffer kept across the faces;
    // only polygons that are not triangles go through a polyline.
    std::vector<TPointX> pts;
    TMakePolyline poly;
    for (int b = 0; b < FBodyList.Count(); ++b) {
        const TAcisShell* s = FBodyList[b].Lump().Shell();
        if (!s)
            continue;
        const bool shellUsed = s->IsUsesing();
        const int nf = s->FaceCount();
        // The records of a face lie apart (loop, coedges, edges, vertices):
        // those of the faces ahead are fetched in stages while this one is
        // read.
        auto loopAt = [&](int i) { return i < nf ? s->Face(i).FirstLoop() : nullptr; };
        for (int f = 0; f < nf; ++f) {
            // Each stage reads only records requested by an earlier one: the loop 16 faces ahead,
            // its coedges at 8, their edges at 4 and the vertices at 2. Past the last face loopAt
            // gives null. These are hints and do not affect the result.
            if (const TAcisLoop* l = loopAt(f + 16))
                __builtin_prefetch(l);
            if (const TAcisLoop* l = loopAt(f + 8); l && l->CoedgeCount() > 0)
                __builtin_prefetch(&l->Coedge(0));
            if (const TAcisLoop* l = loopAt(f + 4))
                for (int c = 0; c < l->CoedgeCount(); ++c)
                    __builtin_prefetch(l->Coedge(c).Edge());
            if (const TAcisLoop* l = loopAt(f + 2))
                for (int c = 0; c < l->CoedgeCount(); ++c)
                    __builtin_prefetch(l->Coedge(c).GetStVertex());
            const TAcisFace& face = s->Face(f);
            const TAcisLoop* loop = face.FirstLoop();
            // For a face owned by this shell the answer computed once above is reused; any other
            // face is asked itself.
            if (!loop || !(face.Owner() == s ? shellUsed : face.IsUsesing()))
                continue;
            pts.clear();
            const TAcisVertex* last = nullptr;
            auto add = [&](const TAcisVertex* v) {
                // One coedge normally ends at the vertex where the next starts, so a repeat of the
                // previous vertex is skipped by address. A square makes eight calls but stores A,
                // B, C, D, A; a triangle stores four points. Hence the sizes tested below.
                if (v == last)
                    return;
                last = v;
                const TAcisPoint& q = v->Point();
                pts.push_back({q.Y(), q.X(), q.Z()});
            };
            for (int c = 0; c < loop->CoedgeCount(); ++c) {
                add(loop->Coedge(c).GetStVertex());
                add(loop->Coedge(c).GetEdVertex());
            }
            if (pts.size() == 4 && pts[3] == pts[0]) {
                // A triangle is its own triangulation.
                list[list.Add()].Points().assign(pts.begin(), pts.begin() + 3);
                continue;
            }
            // A strictly convex four-point loop: the tessellator's own two
            // triangles, in its order, without building its mesh.
            TPointX quad[2][3];
            if (pts.size() == 5 && pts[4] == pts[0] && AcisConvexQuadTriangles(pts.data(), quad)) {
                for (const auto& t : quad)
                    list[list.Add()].Points().assign(t, t + 3);
                continue;
            }
            // The points are copied rather than moved, so pts keeps its buffer for the next face.
            poly.Points() = pts;
            TessellatePolygon(poly, list);
        }
    }
}

namespace {
// The context must be the mesh list that SaveToFileLux passes; the cast does not check it.
void SaveMeshList(void* context, TStream& s) {
    static_cast<const TDwaDelaunayList*>(context)->SaveToStream(s);
}
} // namespace

void TACISFile::SaveToFileLux(const std::string& fileName) const {
    TDwaDelaunayList meshes;
    auto tin = std::make_unique<TDwaDelaunay>();
    TPolylineList tris;
    GetTinList(tris);
    for (int t = 0; t < tris.Count(); ++t) {
        const TMakePolyline& tri = tris[t];
        if (tri.Count() != 3)
            continue;
        TVertexItem* v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = tin->AddPoint(tri[k].dX, tri[k].dY, tri[k].dZ, true, 0);
        tin->Tin().AddTriangle(v[0], v[1], v[2], true, 0, true);
    }
    // The companion drawing: the triangles on a sheet of their own.
    const std::string dov = std::filesystem::path(fileName).replace_extension(".DOV").string();
    {
        TDovCanvas canvas;
        canvas.BeginWriteData(Utf8ToUtf16(dov), u"TEST");
        TDiskSetPaper paper{};
        paper.nWidth = 420;
        paper.nHeight = 297;
        paper.nTop = paper.nBottom = paper.nLeft = paper.nRight = 5;
        paper.nDirect = 1;
        // The view is placed at the middle of the sheet: 420 / 2 = 210 and 297 / 2 = 148.5.
        canvas.addViewAngle(1, 0, "Sheild", 210.0, 148.5, 0, 0, 0, &paper);
        canvas.addBlock(10, "3D-DXF", 0);
        canvas.BlockNo = 10;
        canvas.SetLayerNo(canvas.addLayer("FRAME", 2, 0));
        canvas.Color = 256;
        canvas.Color2 = 256;
        canvas.LineNo = 256;
        canvas.PlotPaperLineEx(false, false);
        canvas.SetLayerNo(4093);
        try {
            TTinDovCanvas tc(canvas);
            PlotDovTin(*tin, tc);
        } catch (const std::exception&) {
            // A drawing fault of the triangles leaves the sheet without them.
        }
        // Reached after a caught drawing fault as well, so the drawing is still closed.
        canvas.EndWriteData();
    }
    // The mesh is given away only now because the drawing above still reads it; tin is null
    // afterwards.
    meshes.Add(std::move(tin));
    // The drawing is finished before this point, so a failed mesh write does not undo it.
    if (!MeshList_SaveToLux(fileName.c_str(), &meshes, &SaveMeshList))
        throw EWriteError("メッシュファイルを書き込めません: " +
                          std::filesystem::path(fileName).replace_extension(".lux").string());
}

// Drawing ---------------------------------------------------------------------

void TAcisEdge::PlotDov(TDovCanvas& canvas, bool is2D) const {
    if (!FVisibled)
        return;
    const TAcisPoint &a = FSt->Point(), &b = FEd->Point();
    // X and Y are exchanged for the drawing: a model point (10, 20, 3) is plotted at (20, 10, 3).
    if (is2D)
        canvas.PlotLine(a.Y(), a.X(), b.Y(), b.X());
    else
        canvas.PlotLineZ(a.Y(), a.X(), a.Z(), b.Y(), b.X(), b.Z());
}

void TAcisPlaneSurface::PlotDov(TDovCanvas& canvas) const {
    // The plane shows as a line from its base point along its direction, with a point marking the
    // base end.
    canvas.PlotLineZ(Fy, Fx, Fz, Fy + Fdy, Fx + Fdx, Fz + Fdz);
    canvas.PlotPointZ(Fy, Fx, Fz, 0);
}

void TAcisLoop::PlotDov(TDovCanvas& canvas, bool bFill) const {
    TMakePolyline poly;
    poly.CheckMode = mdpCube;
    GetPolyline(poly);
    poly.ExchangeXY();
    if (poly.Count() > 1 && poly.Points().front() == poly.Points().back())
        poly.DeleteLast();
    if (bFill)
        canvas.PlotHatchSolid(poly);
    // Up to four corners are drawn as one polygon. Larger outlines are split first, so a simple
    // six-corner face appears as four triangles, inner edges included. The fill above uses the
    // whole outline in both cases.
    if (poly.Count() < 5) {
        canvas.PlotPolygonZ(poly);
        return;
    }
    TPolylineList tris;
    TessellatePolygon(poly, tris);
    for (int t = 0; t < tris.Count(); ++t)
        if (tris[t].Count() > 2)
            canvas.PlotPolygonZ(tris[t]);
}

void TAcisFace::PlotDov(TDovCanvas& canvas, bool bFill) const {
    // The canvas is shared, so its colour is put back on the normal path and when drawing throws.
    const std::int32_t old = canvas.Color;
    canvas.Color = FaceColor();
    try {
        FFirstLoop->PlotDov(canvas, bFill);
    } catch (...) {
        canvas.Color = old;
        throw;
    }
    canvas.Color = old;
}

void TAcisShell::PlotDov(TDovCanvas& canvas, bool bFill) const {
    for (std::size_t i = 0; i < FFaces.size(); ++i)
        if (const TAcisFace& f = FFaces[i]; f.IsUsesing())
            f.PlotDov(canvas, bFill);
}

void TAcisLump::PlotDov(TDovCanvas& canvas, bool bFill) const {
    if (FShell && FShell->IsUsesing())
        FShell->PlotDov(canvas, bFill);
}

void TAcisBody::PlotDov(TDovCanvas& canvas, bool bFill) const {
    if (!FLump.IsUsesing())
        return;
    const std::int32_t layer = canvas.LayerNo();
    try {
        // A named body is drawn on a layer of its own name; an unnamed one stays on the current
        // layer. The previous layer is restored in both cases, also after an exception.
        if (!FBodyName.empty())
            canvas.SetLayerNo(canvas.addLayer(Utf8ToUtf16(FBodyName), 7, 0));
        FLump.PlotDov(canvas, bFill);
    } catch (...) {
        canvas.SetLayerNo(layer);
        throw;
    }
    canvas.SetLayerNo(layer);
}

void TACISFile::PlotDov(TDovCanvas& canvas, bool bFill) const {
    for (int i = 0; i < FBodyList.Count(); ++i)
        FBodyList[i].PlotDov(canvas, bFill);
}

void TACISFile::PlotDovEdge(TDovCanvas& canvas, bool b2D) const {
    for (const TAcisEdge* e : FEdgeList)
        if (e->IsUsesing()) {
            // Set per edge and not restored, so the canvas keeps the colour of the last used edge.
            // Hidden edges are filtered later, inside TAcisEdge::PlotDov.
            canvas.Color = e->ColorNo();
            e->PlotDov(canvas, b2D);
        }
}

} // namespace kel
