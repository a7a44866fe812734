/*
 * Builds one triangle mesh per checked LandXML surface and hands the meshes to a TLuxFile. Points
 * and faces first go into a temporary record per surface, then existing-ground records may be
 * merged into one, and last each mesh is moved to the soil list or the mesh list. Merging has to
 * come before that move, because a record no longer owns its mesh afterwards. A refused face costs
 * a log line and an exception among the faces ends only that surface, while one raised elsewhere
 * ends the whole run.
 */
#include "engine/tin/LandXMLSurface.h"

#include <cstdio>
#include <memory>
#include <unordered_set>

#include "core/base/ScopedSetter.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/TinFigures.h"

namespace kel {

namespace {

// Text beyond 255 bytes is cut off, so this suits short log lines only.
std::string Fmt(const char* f, auto... a) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

// Mesh is never null until the record is moved from; the attributes wait here because the
// receiving list is chosen only after merging.
struct TRec {
    std::unique_ptr<TDwaDelaunay> Mesh = std::make_unique<TDwaDelaunay>();
    TDwaSurfAttr Attr;
};

// Materials and the bulking factor are carried over only for a soil layer that is not existing
// ground; other surfaces get empty materials and a factor of 1.0.
void CopyAttr(const TDwaSurfAttr& Src, TDwaSurfAttr& Dst) {
    Dst.IsLandXML = Src.IsLandXML;
    Dst.Name = Src.Name;
    Dst.Desc = Src.Desc;
    Dst.AlignmentRefs = Src.AlignmentRefs;
    Dst.BulkingFactorL = 1.0;
    Dst.MaterialUpper.clear();
    Dst.MaterialLower.clear();
    if (!IsExistingGroundName(Src.Desc) && IsSoilLayerName(Src.Desc)) {
        Dst.MaterialUpper = Src.MaterialUpper;
        Dst.MaterialLower = Src.MaterialLower;
        Dst.BulkingFactorL = Src.BulkingFactorL;
    }
}

} // namespace

bool LandXMLTriangulate(TLandXMLData& LandXMLData, TLuxFile& Lux, TPlotCtl* PlotCtl,
                        const TErrorMessageProc& AOnError) {
    auto& log = LandXMLData.FLogList;
    try {
        // When false, no surface counts as existing ground or soil layer below: nothing is merged,
        // and every mesh goes to MeshList without attributes.
        const bool v14 = LandXMLData.FVersion > 0x103FF;
        Lux.SoilList().Clear();
        log.push_back("<LandXMLTriangulate>");
        // Sized once up front, so the references taken in the loop stay valid.
        std::vector<TRec> recs(static_cast<size_t>(LandXMLData.GetSurfaceCheckedCount()));
        for (int i = 0; i < LandXMLData.GetSurfaceCheckedCount(); ++i) {
            TLandXMLSurfaceData& s = LandXMLData.GetSurfaceCheckedData(i);
            TRec& r = recs[static_cast<size_t>(i)];
            THalfEdgeTIN& tin = r.Mesh->Tin();
            tin.FLogList = &log;
            // The mesh outlives this loop, so its pointer to the log is dropped at the end of each
            // pass, also when an exception leaves it.
            const TScopeRestore detach([&tin] { tin.FLogList = nullptr; });
            r.Attr.IsLandXML = v14;
            r.Attr.Name = s.FLandXML_Name;
            r.Attr.Desc = s.FLandXML_Desc;
            r.Attr.AlignmentRefs = s.AlignmentRefs;
            r.Attr.MaterialUpper = s.FLandXML_Feature_MaterialUpper;
            r.Attr.MaterialLower = s.FLandXML_Feature_MaterialLower;
            r.Attr.BulkingFactorL = s.FLandXML_Feature_bulkingFactorL;
            const auto& pts = s.FTIN.FPointList;
            r.Mesh->VertexList().Reserve(static_cast<int>(pts.size()));
            // Points go in file-list order, because the faces below use positions in pts as vertex
            // indices.
            for (size_t j = 0; j < pts.size(); ++j)
                r.Mesh->AddPoint(pts[j].dX, pts[j].dY, pts[j].dZ, true, static_cast<int>(j));
            const int np = static_cast<int>(pts.size());
            // The directed sides of the faces taken: a face forced in over a
            // side already taken would make a mesh the mesh-file loader
            // refuses, so it is left out with its error line.
            std::unordered_set<uint64_t> sides;
            // Direction counts: side(1, 2) is 0x0000000100000002 and side(2, 1) is
            // 0x0000000200000001, so two neighbours running along a shared side in opposite
            // directions do not clash.
            auto side = [](int p, int q) { return (uint64_t(uint32_t(p)) << 32) | uint32_t(q); };
            try {
                for (size_t j = 0; j < s.FTIN.FFaceList.size(); ++j) {
                    const TLXMLFace& f = s.FTIN.FFaceList[j];
                    const int a = f.GePointIdx[0], b = f.GePointIdx[1], c = f.GePointIdx[2];
                    // Faces marked not OK or repeating a corner are passed over without a log
                    // line.
                    if (!f.IsOK || a == b || b == c || a == c)
                        continue;
                    const bool inRange = a >= 0 && b >= 0 && c >= 0 && a < np && b < np && c < np;
                    if (LandXMLData.FCheckNonManifold) {
                        if (!inRange || !tin.AddTriangle(a, b, c, false, 0, true))
                            log.push_back(Fmt("[%2d][%2d]ERROR-FACE(%d, %d, %d)", i, int(j), f.GePointID[0],
                                              f.GePointID[1], f.GePointID[2]));
                    } else if (!inRange) {
                        // A face naming a point that does not exist is refused.
                        log.push_back(Fmt("[%2d][%2d]ERROR-FACE(%d, %d, %d)", i, int(j), f.GePointID[0],
                                          f.GePointID[1], f.GePointID[2]));
                    } else {
                        // Here the face is added with ForceAdd, so the side set is what keeps a
                        // second face off a directed side.
                        const bool loop = !LandXMLData.FNotLOopCheck;
                        TVertexList& vl = r.Mesh->VertexList();
                        int p = a, q = b, t = c;
                        // Swapping the ends reverses the walk: (1, 2, 3) becomes (3, 2, 1), with
                        // sides 3-2, 2-1 and 1-3. Only the side keys use this order; AddTriangle
                        // gets the corners as read.
                        if (loop && !IsLoopLeft(vl.GetVertexRec(a), vl.GetVertexRec(b), vl.GetVertexRec(c)))
                            std::swap(p, t);
                        if (sides.count(side(p, q)) || sides.count(side(q, t)) || sides.count(side(t, p))) {
                            log.push_back(Fmt("[%2d][%2d]ERROR-FACE(%d, %d, %d)", i, int(j), f.GePointID[0],
                                              f.GePointID[1], f.GePointID[2]));
                        } else if (tin.AddTriangle(a, b, c, true, 0, loop)) {
                            // Recorded only once the face exists, so a face left out blocks no
                            // later one.
                            sides.insert({side(p, q), side(q, t), side(t, p)});
                        }
                    }
                }
            } catch (const std::exception&) {
                // The faces of this surface end here; the next surface goes on.
            }
            log.push_back(Fmt("[%2d]:構成点登録 %5d → %5d    TIN登録 %5d → %5d", i, np, r.Mesh->VertexCount(),
                              int(s.FTIN.FFaceList.size()), tin.FaceCount()));
        }
        if (LandXMLData.FMergeEG) {
            auto isEG = [](const TRec& r) { return r.Attr.IsLandXML && IsExistingGround(r.Attr.Desc); };
            size_t first = 0;
            while (first < recs.size() && !isEG(recs[first]))
                ++first;
            if (first < recs.size()) {
                for (size_t k = first + 1; k < recs.size(); ++k)
                    if (isEG(recs[k])) {
                        // The first existing-ground record collects all later ones; with such
                        // records at 0 and 2, the list ends as 0 and 1.
                        recs[first].Mesh->MergeTIN(*recs[k].Mesh);
                        // Emptying the merged mesh marks its record for removal by the vertex
                        // count test below, which also drops surfaces that had no points.
                        recs[k].Mesh->Clear();
                    }
                std::vector<TRec> kept;
                for (auto& r : recs)
                    if (r.Mesh->VertexCount() > 0)
                        kept.push_back(std::move(r));
                recs.swap(kept);
            }
        }
        for (TRec& r : recs) {
            if (v14 && IsSoilLayerName(r.Attr.Desc)) {
                // Each soil layer surface gets a list of its own.
                TDwaDelaunayList& layer = Lux.SoilList().GetItems(Lux.SoilList().Emplace());
                const int k = layer.Add(std::move(r.Mesh));
                CopyAttr(r.Attr, layer.GetAttr(k));
            } else {
                const int k = Lux.MeshList().Add(std::move(r.Mesh));
                if (v14)
                    CopyAttr(r.Attr, Lux.MeshList().GetAttr(k));
            }
        }
        if (PlotCtl)
            PlotMeshesToDrawing(Lux, *PlotCtl);
        return true;
    } catch (const std::exception& e) {
        if (AOnError)
            AOnError(e.what());
        return false;
    }
}

} // namespace kel
