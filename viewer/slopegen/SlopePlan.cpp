/*
 * Holds a plan's references, slope lines, blends and merged ground, and moves them to and from the
 * plan file. Loading fills a separate plan and swaps it in at the end. Structure slopes are
 * derived from the reference list on first use and cached, so whoever changes the references has
 * to call ClearStruct for the change to be seen. The clip gathers the data of all lines, picks for
 * each the polygons near it by plan box, and hands the work to the thread pool. The free function
 * at the end turns a structure's pieces into running-length ranges on one line.
 */
#include "viewer/slopegen/SlopePlan.h"

#include "core/base/CacheStream.h"
#include "core/base/Stream.h"
#include "engine/drawing/PolylineList.h"
#include "platform/sys/KelError.h"
#include "platform/sys/ThreadPool.h"
#include "platform/win/FileSystem.h"
#include "viewer/slopegen/SideClip2D.h"

#include <algorithm>
#include <limits>

namespace kel {

namespace {

// A polygon with the plan box of its points (none for no points), worked
// out once for every datum it is tried on.
struct TPolyBox {
    TMakePolyline* Poly;
    bool Any = false;
    double A = 0, B = 0, C = 0, D = 0;
    // Only the address of P is kept, so P must outlive this object, and points added to it later
    // are not covered by the box. Points (0,5), (3,1) and (2,8) give A = 0, B = 1, C = 3, D = 8.
    explicit TPolyBox(TMakePolyline& P) : Poly(&P) {
        if (P.Count() == 0)
            return;
        Any = true;
        const std::vector<TPointX>& q = P.Points();
        A = C = q[0].dX;
        B = D = q[0].dY;
        for (std::size_t i = 1; i < q.size(); ++i) {
            A = std::min(A, q[i].dX);
            B = std::min(B, q[i].dY);
            C = std::max(C, q[i].dX);
            D = std::max(D, q[i].dY);
        }
    }
};

// A plan box grown by points; a polygon meets it when their boxes overlap
// (with a small margin).
struct TPlanBox {
    // The box starts inside out, lower corner at plus infinity and upper at minus infinity, so the
    // first Add sets both corners whatever the sign of the coordinates.
    double X1 = std::numeric_limits<double>::infinity(), Y1 = X1;
    double X2 = -X1, Y2 = -X1;
    void Add(const TPointX& p) {
        X1 = std::min(X1, p.dX);
        Y1 = std::min(Y1, p.dY);
        X2 = std::max(X2, p.dX);
        Y2 = std::max(Y2, p.dY);
    }
    bool Meets(const TPolyBox& P) const {
        // X1 > X2 is the state before the first Add; an empty box on either side meets nothing.
        if (!P.Any || X1 > X2)
            return false;
        // Boxes that only touch, or miss each other by rounding, still count. With X2 = 10 a
        // polygon starting at 10.0000005 is taken and one starting at 10.00001 is not.
        constexpr double m = 1e-6;
        return P.A <= X2 + m && P.C >= X1 - m && P.B <= Y2 + m && P.D >= Y1 - m;
    }
};

} // namespace

// All parts exist from construction on, and the Clear methods empty them instead of dropping the
// pointers, so the accessors can dereference without a test.
TOrv3DNorimenFile::TOrv3DNorimenFile()
    : FAraFileList(std::make_unique<TOrvODNnorimenRefList>()),
      FRefFileList(std::make_unique<TOrvODNnorimenRefList>()),
      FLineList(std::make_unique<TOrv3DNorimenLineList>()), FBlendList(std::make_unique<TOrv3DBlendList>()),
      FStructFile(std::make_unique<TAoStructFiles>()), FMergeGrd(std::make_unique<TOrv3DMergeGrdMesh>()) {}

TOrv3DNorimenFile::~TOrv3DNorimenFile() = default;

// Pointers change hands and nothing is copied, so a list reference taken earlier now belongs to
// the other plan. FFileName and FLastError stay with their object, because LoadFromFile sets them
// before the read that swaps.
void TOrv3DNorimenFile::Swap(TOrv3DNorimenFile& AOther) noexcept {
    std::swap(FFileHead, AOther.FFileHead);
    std::swap(FAraFileList, AOther.FAraFileList);
    std::swap(FRefFileList, AOther.FRefFileList);
    std::swap(FLineList, AOther.FLineList);
    std::swap(FBlendList, AOther.FBlendList);
    std::swap(FIsInitStructFile, AOther.FIsInitStructFile);
    std::swap(FStructFile, AOther.FStructFile);
    std::swap(FMergeGrd, AOther.FMergeGrd);
}

TAoStructFiles& TOrv3DNorimenFile::StructFile() {
    if (FIsInitStructFile)
        return *FStructFile;
    // Set before the loop, so files that fail are not tried again on every call; ClearStruct lifts
    // the mark.
    FIsInitStructFile = true;
    FStructFile->Clear();
    for (int i = 0; i < FRefFileList->Count(); ++i) {
        const TOrvODNnorimenRefData& r = FRefFileList->Items(i);
        if (r.FDataType != kStructRefDataType)
            continue;
        try {
            auto list = std::make_unique<TAoStructList>();
            // A list that gives false is dropped, so positions in FStructFile need not match
            // positions in FRefFileList.
            if (list->LoadFromFile(r.FileName()))
                FStructFile->Add(std::move(list));
        } catch (const std::exception&) {
            // A file that cannot be opened is left out like one that
            // cannot be read.
        }
    }
    return *FStructFile;
}

// The file head, the file name and the last error are kept; only the lists and the structure cache
// are emptied.
void TOrv3DNorimenFile::Clear() {
    ClearInfo();
    ClearArea();
}

// The structure cache is derived from FRefFileList and has to go with it, or StructFile would go
// on returning lists of references that are gone.
void TOrv3DNorimenFile::ClearInfo() {
    FAraFileList->Clear();
    FRefFileList->Clear();
    ClearStruct();
}

// The references stay, so the next StructFile call reads the structure files from disk again.
void TOrv3DNorimenFile::ClearArea() {
    FLineList->Clear();
    FBlendList->Clear();
    FMergeGrd->ClearPoly();
    ClearStruct();
}

void TOrv3DNorimenFile::ClearStruct() {
    FStructFile->Clear();
    // Without this reset StructFile would keep returning the emptied set instead of loading.
    FIsInitStructFile = false;
}

std::string TOrv3DNorimenFile::GetFileName(const std::string& AFileName) {
    return win::ChangeFileExt(AFileName, ".N3DPLN");
}

// LoadFromStream reads the blocks in this same order. The head goes out as it stands in memory;
// SaveToFile is what sets it to the current value.
void TOrv3DNorimenFile::SaveToStream(TStream& AStream) {
    WriteValue(AStream, FFileHead);
    WriteBlock(AStream, [&](TStream& B) { FAraFileList->SaveToStream(B); });
    WriteBlock(AStream, [&](TStream& B) { FRefFileList->SaveToStream(B); });
    WriteBlock(AStream, [&](TStream& B) { FLineList->SaveToStream(B); });
    WriteBlock(AStream, [&](TStream& B) { FBlendList->SaveToStream(B); });
    WriteBlock(AStream, [&](TStream& B) { FMergeGrd->SaveToStream(B); });
}

void TOrv3DNorimenFile::LoadFromStream(TStream& AStream) {
    TOrv3DNorimenFile fresh;
    ReadValue(AStream, fresh.FFileHead);
    ReadBlockChecked(AStream, [&](TStream& B) { fresh.FAraFileList->LoadFromStream(B); });
    ReadBlockChecked(AStream, [&](TStream& B) { fresh.FRefFileList->LoadFromStream(B); });
    ReadBlockChecked(AStream, [&](TStream& B) { fresh.FLineList->LoadFromStream(B); });
    ReadBlockChecked(AStream, [&](TStream& B) { fresh.FBlendList->LoadFromStream(B); });
    // A stream may end after the blends; the merged ground then stays as the fresh plan was built.
    if (!IsStreamEnd(AStream))
        ReadBlockChecked(AStream, [&](TStream& B) { fresh.FMergeGrd->LoadFromStream(B); });
    // The structure cache is exchanged too: fresh brings an unset mark, so structures loaded for
    // the old references are not served for the new ones.
    Swap(fresh);
}

bool TOrv3DNorimenFile::SaveToFile(const std::string& AFileName) {
    FFileHead = kFileHead;
    SaveStreamToFile(GetFileName(AFileName), [&](TCacheStream& S) { SaveToStream(S); });
    return true;
}

bool TOrv3DNorimenFile::LoadFromFile(const std::string& AFileName) {
    FFileName = GetFileName(AFileName);
    FLastError.clear();
    if (!win::FileExists(FFileName)) {
        Clear();
        FLastError = FFileName + ": the file does not exist";
        return false;
    }
    try {
        // Opened inside the try, so a file that exists but cannot be opened also ends in false
        // with a message.
        TDwaFileStream f(FFileName, fmOpenRead | fmShareDenyWrite);
        LoadFromStream(f);
    } catch (const std::exception& e) {
        // A failed read never reaches the swap and would leave the previous plan in place; this
        // call is what empties it.
        Clear();
        FLastError = FFileName + ": " + e.what();
        return false;
    }
    return true;
}

// The pointers handed out lead into this plan's own lists, so they must not be used after a Clear,
// a reload or, for structures, ClearStruct.
bool TOrv3DNorimenFile::MakeNorimenList(std::vector<TOrvODNnorimenData*>& AList, TTeskAraCacheList* AraList,
                                        std::uint8_t ATypes) {
    AList.clear();
    // Zero accepts every part. ATypes 5 accepts lines (1) and merged ground (4) but not structures
    // (2).
    const auto wants = [ATypes](std::uint8_t bit) { return ATypes == 0 || (ATypes & bit) != 0; };
    if (wants(kPlanLines))
        for (int i = 0; i < FLineList->Count(); ++i) {
            const TOrv3DNorimenLineData& l = FLineList->Items(i);
            if (!AraList || l.IsIncludeAraCache(AraList))
                l.MakeNorimenList(AList);
        }
    if (wants(kPlanStructs)) {
        // The first request for structures may read files here; a caller that leaves out
        // kPlanStructs avoids that.
        TAoStructFiles& files = StructFile();
        for (int i = 0; i < files.Count(); ++i) {
            const TAoStructList& s = files.Items(i);
            if (!AraList || s.IsIncludeAraCache(AraList))
                s.MakeNorimenList(AList);
        }
    }
    if (wants(kPlanMergeGrd))
        FMergeGrd->MakeNorimenList(AList);
    return !AList.empty();
}

bool TOrv3DNorimenFile::MakeClipInnerList(TPolylineList& AList) {
    AList.Clear();
    TAoStructFiles& files = StructFile();
    for (int i = 0; i < files.Count(); ++i)
        files.Items(i).MakeClipInnerList(AList);
    return AList.Count() > 0;
}

void TOrv3DNorimenFile::GetOuter(TPolylineList& APolygon) {
    for (int i = 0; i < FLineList->Count(); ++i) {
        TOrvODNnorimenList& data = FLineList->Items(i).Norimen();
        for (int k = 0; k < data.Count(); ++k)
            for (int mk = 0; mk < 2; ++mk) {
                // The scratch list dies at the end of each round, so what APolygon keeps has to be
                // copies. Polygons already in APolygon stay.
                TPolylineList scratch;
                data.Items(k).GetEarthList(mk).GetOuter(scratch);
                APolygon.AddLines(&scratch);
            }
    }
}

void TOrv3DNorimenFile::Norimen3DClip2DPoly(const TPolylineList& ANonePolygon) {
    const int lines = FLineList->Count();
    // Per line, the box outlines it is cut by after the polygons handed in.
    std::vector<std::vector<TPolyBox>> boxes(static_cast<std::size_t>(lines));
    // Fetched before any parallel work, since the first call may load files and change the cache.
    TAoStructFiles& files = StructFile();
    for (int f = 0; f < files.Count(); ++f) {
        TAoStructList& s = files.Items(f);
        for (int d = 0; d < s.Count(); ++d) {
            if (!s.Items(d).IsBox())
                continue;
            auto& box = static_cast<TAoStructDataBoxLite&>(s.Items(d));
            // Line ids come from the structure file and may not fit this plan. With 3 lines, id 2
            // is used while -1 and 3 are passed over.
            for (std::int32_t id : box.LineID())
                if (id >= 0 && id < lines)
                    boxes[static_cast<std::size_t>(id)].emplace_back(box.PolyList2DBox());
        }
    }
    std::vector<TOrvODNnorimenData*> data;
    std::vector<int> lineOf;
    for (int i = 0; i < lines; ++i) {
        TOrvODNnorimenList& n = FLineList->Items(i).Norimen();
        for (int k = 0; k < n.Count(); ++k) {
            data.push_back(&n.Items(k));
            lineOf.push_back(i);
        }
    }
    // Counting a datum's faces walks every line of it: the data are
    // counted on the pool before the clip's round.
    std::vector<int> faces(data.size());
    // Each index writes only its own slot of a vector sized beforehand, so no lock is needed.
    ParallelFor(static_cast<std::int64_t>(data.size()), 1, &dwaGetThreadPool(), [&](std::int64_t i) {
        faces[static_cast<std::size_t>(i)] =
            TSideClip2DJob::CountFaces(*data[static_cast<std::size_t>(i)], -1);
    });
    // Each datum is cut only by the polygons of its line whose plan box
    // meets the box of its vertices: the others cannot reach its faces, and
    // each face's clip merges every polygon it is given. The faces of all
    // data are the items of the clip (a datum's faces change only themselves
    // until their pieces go through the datum's dictionaries, one datum a
    // thread, in the one-step order), in one round of the pool with each
    // datum's preparation and finish; the polygons are shared and only read.
    std::vector<TPolyBox> none;
    none.reserve(static_cast<std::size_t>(ANonePolygon.Count()));
    for (int n = 0; n < ANonePolygon.Count(); ++n)
        none.emplace_back(ANonePolygon.Items(n));
    // Declared outside the callbacks so that the lists given to Merge live until the whole round
    // is over.
    std::vector<std::unique_ptr<TPolylineList>> near(data.size());
    std::vector<TSideClip2DJob> jobs(data.size());
    RunSideClip2DJobs(
        jobs, faces,
        [&](std::size_t i) {
            TOrvODNnorimenData& d = *data[i];
            jobs[i].Gather(d, -1, faces[i]);
            // One box covers the vertices of both earth lists. A datum without vertices keeps the
            // empty box, takes no polygon and is merged with an empty list.
            TPlanBox box;
            for (int mk = 0; mk < 2; ++mk)
                for (const TPointX& p : d.GetEarthList(mk).Vertex().Keys())
                    box.Add(p);
            near[i] = std::make_unique<TPolylineList>(false);
            auto take = [&](const TPolyBox& p) {
                // Add_NoCopy lists the shared polygon itself, so several data may hold the same
                // one at once and none of them may change it.
                if (box.Meets(p))
                    near[i]->Add_NoCopy(p.Poly);
            };
            for (const TPolyBox& p : none)
                take(p);
            for (const TPolyBox& p : boxes[static_cast<std::size_t>(lineOf[i])])
                take(p);
            jobs[i].Merge(near[i].get());
        },
        &dwaGetThreadPool());
}

void TOrv3DNorimenFile::TakeOverData(TOrv3DNorimenLineList& ADstLine, TOrv3DBlendList& ADstBlend) {
    ADstLine.ResetLineList(*FLineList);
    ADstBlend.Assign(*FBlendList);
    // Works on the copies just assigned, with the old and the new lines to match between; this
    // plan's own blends are not the ones moved.
    ADstBlend.MoveToLines(*FLineList, ADstLine);
    ClearStruct();
}

void TOrv3DNorimenFile::UpdateLineAreaInfo(const TOrv3DNorimenLineList& ALineList) {
    for (int i = 0; i < FLineList->Count(); ++i) {
        TOrv3DNorimenLineData& l = FLineList->Items(i);
        const int k = ALineList.FindHashCode(l.AreaLine().MakeHashCode(), l.Stretches());
        // A line without a counterpart in ALineList keeps the stations it has.
        if (k >= 0)
            l.UpdateLineAreaInfo(ALineList.Items(k).AreaLine());
    }
}

bool TOrv3DNorimenFile::DeleteRef(std::int32_t aid) {
    if (FLineList->Count() == 0)
        return false;
    return DeleteLinesOfRoute(*FLineList, *FBlendList, aid);
}

bool IsIncludeStruct(const TOrv3DNorimenLineData& ALine, TAoStructData& AData,
                     std::vector<TPtStructNorimenRec>& AList) {
    if (AData.IsBox()) {
        const auto& box = static_cast<const TAoStructDataBoxLite&>(AData);
        // A line that belongs to no list has no index, and then no box can be bound to it.
        const int idx = ALine.Owner() ? ALine.Owner()->IndexOf(&ALine) : -1;
        if (idx < 0 || std::find(box.LineID().begin(), box.LineID().end(), idx) == box.LineID().end())
            return false;
        double l1 = 0, l2 = 0;
        // A line without reference points has no range to bind a box to.
        if (!ALine.BoxLineRange(l1, l2))
            return false;
        // Every piece of the box gets the same range: with a line from 0 to 120 and three pieces,
        // three records of 0 to 120 are added.
        for (int i = 0; i < AData.Count(); ++i)
            AList.push_back({l1, l2, &AData.Items(i), &AData});
        return true;
    }
    std::vector<TStructSlopeSpan> spans(static_cast<std::size_t>(AData.Count()));
    for (int i = 0; i < AData.Count(); ++i) {
        TStructSlopeSpan& s = spans[static_cast<std::size_t>(i)];
        // GetArea refuses pieces without a road side; HasArea passes that on, so their stations
        // are not taken as a range.
        s.HasArea = AData.Items(i).GetArea(s.Sta1, s.Sta2);
        s.LR = AData.Items(i).LR();
    }
    std::vector<TStructLineRange> ranges;
    if (!ALine.AreaLine().StructRanges(AData.AraFileName(), spans, ranges))
        return false;
    bool any = false;
    for (const TStructLineRange& r : ranges)
        for (int i = 0; i < AData.Count(); ++i) {
            TAoStructNorimen& p = AData.Items(i);
            // A piece with a negative side spans the road and goes with every range, others only
            // with ranges of their own side. One range of side 1 and pieces of sides 0, 1 and -1
            // give two records.
            if (p.LR() < 0 || p.LR() == r.LR) {
                AList.push_back({r.Len1, r.Len2, &p, &AData});
                any = true;
            }
        }
    return any;
}

} // namespace kel
