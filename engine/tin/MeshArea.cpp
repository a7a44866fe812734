/*
 * Keeps areas that carry a value, tests points against them and turns adjoining areas of different
 * values into nested regions, one for each level. An area list is stored as polylines, while the
 * temporary list works on rings of vertex pointers. There AddAreaItem takes areas in, and Adjust
 * sorts them, merges neighbours level by level and replaces the list with the result. Neighbours
 * are recognised by sharing the same vertex objects, not equal coordinates. OrgIdx and IdxList
 * lead from a merged region back to positions in the sorted list, so that list must keep its order
 * until Recursion has finished.
 */
#include "engine/tin/MeshArea.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/sys/KelError.h"

namespace kel {

namespace {
constexpr double kSegEps = 1e-8; // the shared segment tolerance
}

void TDwaMeshAreaItem::Clear() {
    TMakePolyline::Clear();
    FVertexList.clear();
}

// Copies the vertex pointers, not the vertices, so both items depend on the same vertices staying
// alive.
void TDwaMeshAreaItem::AssignTo(TDwaMeshAreaItem& Dest) const {
    Dest.Value = Value;
    Dest.FRect = FRect;
    Dest.FVertexList = FVertexList;
    Dest.Assign(*this);
}

// Replaces the held pointers with those of AList; null just empties the list. FRect is not
// updated, so CalcBoundsRect has to follow.
void TDwaMeshAreaItem::SetVertexItems(const TVertexList* AList) {
    FVertexList.clear();
    if (!AList)
        return;
    for (int i = 0; i < AList->Count(); ++i)
        FVertexList.push_back(AList->GetVertexRec(i));
}

// Works on the vertex pointers, not on the polyline points. Without vertices the former FRect
// stays.
void TDwaMeshAreaItem::CalcBoundsRect() {
    if (FVertexList.empty())
        return;
    FRect.dX1 = FRect.dX2 = FVertexList[0]->Vertex.x;
    FRect.dY1 = FRect.dY2 = FVertexList[0]->Vertex.y;
    for (const TVertexItem* v : FVertexList) {
        FRect.dX1 = std::min(FRect.dX1, v->Vertex.x);
        FRect.dX2 = std::max(FRect.dX2, v->Vertex.x);
        FRect.dY1 = std::min(FRect.dY1, v->Vertex.y);
        FRect.dY2 = std::max(FRect.dY2, v->Vertex.y);
    }
}

// Looks at the edges that cross the vertical line through Pt and adds or subtracts one for each,
// by edge direction and by the side Pt lies on. For the square (0,0) (2,0) (2,2) (0,2), the point
// (1,1) gets +1 from the bottom and +1 from the top, so it is inside; (1,3) gets +1 and -1, which
// cancel to outside.
bool TDwaMeshAreaItem::PtInVertexPolygon(const TPointX& Pt, double AEPS) const {
    const size_t n = FVertexList.size();
    int a = 0;
    for (size_t i = 0; i < n; ++i) {
        const dVertex& vi = FVertexList[i]->Vertex;
        // The last vertex is joined to the first, so the list may be open or closed. A repeated
        // first vertex gives an edge with di equal to dj, which counts for nothing.
        const dVertex& vj = FVertexList[i + 1 == n ? 0 : i + 1]->Vertex;
        double di = Pt.dX - vi.x, dj = Pt.dX - vj.x;
        // Snapping to 0 puts a vertex almost on the vertical line on the >= 0 side for both edges
        // that meet there, so rounding cannot make one edge cross and the other miss.
        if (std::fabs(di) < AEPS)
            di = 0;
        if (std::fabs(dj) < AEPS)
            dj = 0;
        if ((di < 0 && dj >= 0) || (di >= 0 && dj < 0)) {
            if ((Pt.dY - vi.y) * (vj.x - vi.x) > di * (vj.y - vi.y))
                ++a;
            else
                --a;
        }
    }
    return a != 0;
}

bool TDwaMeshAreaItem::PtInVertexPolygon(const TPointX& Pt) const {
    return PtInVertexPolygon(Pt, kSegEps);
}

// Returns the first segment that Pt lies on, with its index in AIdx and the distance in ALen; on
// failure these are -1 and 0. Unlike PtInVertexPolygon it does not join the last vertex to the
// first, so a ring must repeat its first vertex for the closing edge to be tested.
bool TDwaMeshAreaItem::VertexOnlineCheck(const TPointX& Pt, int& AIdx, double& ALen) const {
    AIdx = -1;
    ALen = 0;
    for (size_t i = 0; i + 1 < FVertexList.size(); ++i) {
        const dVertex& a = FVertexList[i]->Vertex;
        const dVertex& b = FVertexList[i + 1]->Vertex;
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double l2 = ex * ex + ey * ey;
        double t, d;
        if (l2 < kSegEps) {
            t = 0;
            d = std::sqrt(l2);
        } else {
            // t is the position of Pt's foot along the segment, 0 at a and 1 at b; d is its
            // distance from the infinite line. From (0,0) to (4,0), the point (1,0) gives t = 4/16
            // = 0.25 and d = 0. A point at (6,0) also has d = 0, and only t = 1.5 rules it out.
            t = (ex * (Pt.dX - a.x) + ey * (Pt.dY - a.y)) / l2;
            d = std::fabs(ex * (Pt.dY - a.y) - ey * (Pt.dX - a.x)) / std::sqrt(l2);
        }
        if (std::fabs(d) < kSegEps && t >= -kSegEps && t <= 1 + kSegEps) {
            AIdx = static_cast<int>(i);
            ALen = d;
            return true;
        }
    }
    return false;
}

bool TDwaMeshAreaItem::VertexOnlineCheck(const TPointX& Pt) const {
    int i;
    double l;
    return VertexOnlineCheck(Pt, i, l);
}

// ---------------------------------------------------------------------------

int TDwaMeshAreaList::Add() {
    FList.push_back(std::make_unique<TDwaMeshAreaItem>());
    return Count() - 1;
}

void TDwaMeshAreaList::Delete(int idx) {
    // Called only for its range check, which raises before erase could get a bad iterator.
    GetItems(idx);
    FList.erase(FList.begin() + idx);
}

TDwaMeshAreaItem& TDwaMeshAreaList::GetItems(int idx) const {
    if (idx < 0 || idx >= Count())
        throw EListError("List index out of bounds (" + std::to_string(idx) + ")");
    return *FList[static_cast<size_t>(idx)];
}

void TDwaMeshAreaList::AddLines(const TDwaMeshAreaList* aLines) {
    if (!aLines || aLines == this) {
        if (aLines == this) {
            // The count is taken before the loop because each Add makes the list longer; testing
            // Count() instead would never end. The items are held by pointer, so references to
            // them survive the growth of FList.
            const int n = Count();
            for (int i = 0; i < n; ++i)
                GetItems(i).AssignTo(GetItems(Add()));
        }
        return;
    }
    for (int i = 0; i < aLines->Count(); ++i)
        aLines->GetItems(i).AssignTo(GetItems(Add()));
}

// Takes over the polylines only; the new items get no vertex pointers.
void TDwaMeshAreaList::AddLines(const TPolylineList& aLines) {
    for (int i = 0; i < aLines.Count(); ++i)
        GetItems(Add()).Assign(aLines[i]);
}

void TDwaMeshAreaList::AssignTo(TDwaMeshAreaList& Dest) const {
    // Clearing Dest first would destroy the source if both were the same list.
    if (&Dest == this)
        return;
    Dest.Clear();
    Dest.AddLines(this);
}

void TDwaMeshAreaList::CalcBoundsRect() {
    for (auto& it : FList)
        it->CalcBoundsRect();
}

// Writes the count and then one block per item with the polyline part alone. Vertex pointers mean
// nothing outside this process and are not stored, so they must be set again after loading.
void TDwaMeshAreaList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<int32_t>(Count()));
    for (const auto& it : FList)
        WriteBlock(S, [&](TStream& B) { it->TMakePolyline::SaveToStream(B); });
}

// Reads into a separate list and swaps it in at the end, so a failure midway leaves the held items
// as they were. The count is checked first, in 64 bits so the product cannot overflow: with 40
// bytes left, 5 items pass and 6 are refused.
void TDwaMeshAreaList::LoadFromStream(TStream& S) {
    int32_t n = 0;
    ReadValue(S, n);
    // Every item block holds at least its length and a point count.
    if (n < 0 || static_cast<int64_t>(n) * 8 > S.Size() - S.Position())
        throw EReadError("TDwaMeshAreaList: item count " + std::to_string(n) + " exceeds the data");
    std::vector<std::unique_ptr<TDwaMeshAreaItem>> fresh;
    for (int32_t i = 0; i < n; ++i) {
        auto it = std::make_unique<TDwaMeshAreaItem>();
        ReadBlock(S, [&](TStream& B) { it->TMakePolyline::LoadFromStream(B); });
        fresh.push_back(std::move(it));
    }
    FList.swap(fresh);
}

void TDwaMeshAreaList::SaveDebugText(const std::string& AFile) const {
    TPolylineList l(true);
    for (const auto& it : FList)
        l.Insert(l.Count(), *it);
    SavePolylineListText(AFile, "yellow", l, true, false, false);
}

// The key is compared by address only. A key already present raises and keeps its old data. The
// list owns the returned record.
PMountupVertexData TMountupVertexList::AddData(const void* AKey, int AreaIdx, double Value) {
    auto [it, fresh] = FMap.emplace(AKey, nullptr);
    if (!fresh)
        throw EListError("Duplicate item");
    it->second = std::make_unique<TMountupVertexData>();
    it->second->AreaIdx = AreaIdx;
    it->second->Value = Value;
    return it->second.get();
}

PMountupVertexData TMountupVertexList::Find(const void* AKey) const {
    auto it = FMap.find(AKey);
    return it == FMap.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------

void TTempAreaInfo::Clear() {
    Poly.Clear();
    if (PolyVList)
        PolyVList->Clear();
    VList.Clear();
    EdgeList.Clear();
}

// Maps each vertex pointer to its place in the ring. The closing entry is left out because it
// repeats the first: the ring P, Q, R, P gives P to 0, Q to 1 and R to 2.
void TTempAreaInfo::MakeFindTable() {
    FindTbl.clear();
    if (!PolyVList)
        return;
    for (int k = 0; k + 1 < PolyVList->Count(); ++k)
        FindTbl.emplace((*PolyVList)[k], k);
}

void TTempAreaInfo::UpdateEdgeList() {
    EdgeList.Clear();
    if (!PolyVList)
        return;
    for (int k = 0; k + 1 < PolyVList->Count(); ++k)
        EdgeList.Add((*PolyVList)[k], (*PolyVList)[k + 1]);
}

// Joins B to this ring along shared vertices and empties B. Both rings must be closed and run the
// same way round. With A = P0 P1 P2 P3 and B = P1 P4 P5 P2, the walk leaves A at P1, follows B
// through P4 and P5, returns at P2 and gives P0 P1 P4 P5 P2 P3. If B ran the other way, P2 would
// follow P1 at once and B's area would be lost.
bool TTempAreaInfo::Union(TTempAreaInfo& B) {
    if (&B == this || Removed() || B.Removed())
        return false;
    MakeFindTable();
    B.MakeFindTable();
    const int n = PolyVList->Count() - 1;
    const int m = B.PolyVList->Count() - 1;
    if (n < 1 || m < 1)
        return false;
    int shared = 0;
    for (int k = 0; k < n; ++k)
        shared += B.FindTbl.count((*PolyVList)[k]) ? 1 : 0;
    // A single common vertex is only a touching corner; a common edge needs two.
    if (shared < 2)
        return false;
    std::vector<TVertexItem*> R;
    // The walk has to start at a vertex of A that B does not have, otherwise it could begin in the
    // middle of the shared stretch. R is A turned so that such a vertex comes first.
    if (B.FindTbl.count((*PolyVList)[0])) {
        int s = -1;
        for (int k = 1; k < n; ++k)
            if (!B.FindTbl.count((*PolyVList)[k])) {
                s = k;
                break;
            }
        if (s < 0) {
            B.Clear();
            return true;
        }
        for (int k = s; k < n; ++k)
            R.push_back((*PolyVList)[k]);
        for (int k = 0; k < s; ++k)
            R.push_back((*PolyVList)[k]);
    } else {
        for (int k = 0; k < n; ++k)
            R.push_back((*PolyVList)[k]);
    }
    std::unordered_map<const TVertexItem*, int> rIdx;
    for (int k = 0; k < static_cast<int>(R.size()); ++k)
        rIdx.emplace(R[static_cast<size_t>(k)], k);
    std::vector<TVertexItem*> result;
    bool detour = false;
    // Each step either moves on along A or makes one detour along B; a walk
    // that has not ended after |R| + |B| steps runs in a circle.
    const int limit = static_cast<int>(R.size()) + m;
    int steps = 0;
    size_t i = 0;
    while (i < R.size()) {
        if (++steps > limit)
            return false;
        TVertexItem* v = R[i];
        result.push_back(v);
        auto bk = B.FindTbl.find(v);
        if (bk == B.FindTbl.end()) {
            ++i;
            continue;
        }
        const int k = bk->second;
        bool back = false;
        // Follows B forward, wrapping at m, until it meets a vertex of A. That vertex is already
        // in the result, so A goes on with the one after it.
        for (int j = 1; j < m; ++j) {
            TVertexItem* w = (*B.PolyVList)[(k + j) % m];
            result.push_back(w);
            auto ri = rIdx.find(w);
            if (ri != rIdx.end()) {
                i = static_cast<size_t>(ri->second) + 1;
                detour = true;
                back = true;
                break;
            }
        }
        if (!back)
            return false; // B never comes back to A
    }
    if (!detour)
        return false;
    // The rings are changed only from here on; the earlier false returns leave both as they were,
    // apart from the find tables.
    PolyVList->Clear();
    for (TVertexItem* v : result)
        PolyVList->AddItem(v);
    PolyVList->AddItem(result.front());
    UpdateEdgeList();
    B.Clear();
    return true;
}

void TTempAreaInfo::DebugSave(const std::string& AFileName) const {
    TPolylineList l(true);
    TMakePolyline& p = l[l.Add()];
    if (PolyVList)
        for (int k = 0; k < PolyVList->Count(); ++k)
            p.Points().push_back(TPointX((*PolyVList)[k]->Vertex));
    SavePolylineListText(AFileName, "red", l, false, false, false);
}

// ---------------------------------------------------------------------------

int TTempAreaInfoList::Add(double AValue) {
    if (std::fabs(AValue) < 1e-8)
        return -1;
    auto it = std::make_unique<TTempAreaInfo>();
    it->Value = AValue;
    FList.push_back(std::move(it));
    return Count() - 1;
}

// Takes only closed polylines with a value that is not practically 0; a closed triangle already
// has 4 points, hence the limit of 3. Poly is a copy, while SrcData points to the caller's item,
// which must outlive this entry. PolyVList is not filled here but is what the merging works on, so
// it has to be set before Adjust.
void TTempAreaInfoList::AddAreaItem(TDwaMeshAreaItem& AItem) {
    if (std::fabs(AItem.Value) < 1e-8)
        return;
    auto it = std::make_unique<TTempAreaInfo>();
    it->Value = AItem.Value;
    it->SrcData = &AItem;
    it->Poly.Assign(AItem);
    if (it->Poly.Count() <= 3 || !(it->Poly.Points().front() == it->Poly.Points().back()))
        return;
    // Gives the rings one common direction, which Union needs.
    if (it->Poly.MensekiRaw() < -1e-8)
        it->Poly.Reverse();
    FList.push_back(std::move(it));
}

// The copy has its own vertex list, so merging or clearing it leaves the source ring intact. Edges
// and the merge lists are not copied. Returns -1 for an item without a vertex list or with a value
// near 0.
int TTempAreaInfoList::AddItem(const TTempAreaInfo& AItem) {
    if (!AItem.PolyVList)
        return -1;
    const int idx = Add(AItem.Value);
    if (idx < 0)
        return -1;
    TTempAreaInfo& n = GetItems(idx);
    n.OrgIdx = AItem.OrgIdx;
    n.SrcData = AItem.SrcData;
    n.PolyVList = std::make_unique<TVertexList>(false);
    for (int k = 0; k < AItem.PolyVList->Count(); ++k)
        n.PolyVList->AddItem((*AItem.PolyVList)[k]);
    return idx;
}

void TTempAreaInfoList::AddItems(const TTempAreaInfoList& AItemList) {
    for (const auto& it : AItemList.FList)
        AddItem(*it);
}

void TTempAreaInfoList::Sort() {
    std::stable_sort(FList.begin(), FList.end(),
                     [](const auto& a, const auto& b) { return a->Value < b->Value; });
}

void TTempAreaInfoList::Pack() {
    FList.erase(std::remove_if(FList.begin(), FList.end(), [](const auto& it) { return it->Removed(); }),
                FList.end());
}

void TTempAreaInfoList::UpdateEdgeList() {
    for (auto& it : FList)
        it->UpdateEdgeList();
}

// The list must not be empty.
double TTempAreaInfoList::Lowest() const {
    double v = FList.front()->Value;
    for (const auto& it : FList)
        v = std::min(v, it->Value);
    return v;
}

// Merges neighbours until a whole pass finds none, since a union can create a contact that was
// missing before. If 0 and 1 do not touch but 2 touches both, the first pass joins 2 to 0 and the
// second joins 1, leaving IdxList as 0, 2, 1.
void TTempAreaInfoList::MergeAll() {
    for (auto& it : FList) {
        it->IdxList = {it->OrgIdx};
        it->SrcDataList = {it->SrcData};
    }
    bool any = true;
    while (any) {
        any = false;
        for (size_t i = 0; i + 1 < FList.size(); ++i) {
            for (size_t j = i + 1; j < FList.size(); ++j) {
                TTempAreaInfo& a = *FList[i];
                TTempAreaInfo& b = *FList[j];
                if (a.Removed() || b.Removed())
                    continue;
                if (a.Union(b)) {
                    a.IdxList.insert(a.IdxList.end(), b.IdxList.begin(), b.IdxList.end());
                    a.SrcDataList.insert(a.SrcDataList.end(), b.SrcDataList.begin(), b.SrcDataList.end());
                    b.IdxList.clear();
                    b.SrcDataList.clear();
                    b.Clear();
                    any = true;
                }
            }
        }
    }
    Pack();
}

// Gives the outlines of everything at or above ALevel: higher areas count as part of the level, so
// they are lowered to it and merged in. ADest must be another list, as it is cleared first.
void TTempAreaInfoList::CopyAtLevel(double ALevel, TTempAreaInfoList& ADest) const {
    ADest.Clear();
    for (const auto& it : FList) {
        if (it->Value < ALevel)
            continue;
        const int k = ADest.AddItem(*it);
        if (k >= 0)
            ADest.GetItems(k).Value = ALevel;
    }
    ADest.MergeAll();
}

// Fetches the unmerged areas behind a merged region with their own values. IdxList holds positions
// in ASource, so ASource must be the list that Adjust numbered.
void TTempAreaInfoList::SourcesOf(const TTempAreaInfo& AItem, const TTempAreaInfoList& ASource,
                                  TTempAreaInfoList& ADest) const {
    ADest.Clear();
    for (int idx : AItem.IdxList)
        if (idx >= 0 && idx < ASource.Count())
            ADest.AddItem(ASource.GetItems(idx));
}

// Adds the outline of S at its lowest value to R, then repeats for the connected parts that lie
// higher. Three areas in a row with values 1, 2 and 3 give a region of all three at 1, one of the
// last two at 2 and the last alone at 3. It ends because each call drops the areas at its lowest
// value.
void TTempAreaInfoList::Recursion(TTempAreaInfoList& S, const TTempAreaInfoList& ASource,
                                  TTempAreaInfoList& R) const {
    if (S.Count() == 0)
        return;
    S.Sort();
    const double low = S.Lowest();
    TTempAreaInfoList U;
    S.CopyAtLevel(low, U);
    R.AddItems(U);
    for (const auto& u : U.FList) {
        TTempAreaInfoList T;
        SourcesOf(*u, ASource, T);
        // Clears copies only; ASource still holds these areas for other branches.
        for (auto& t : T.FList)
            if (!(t->Value > low))
                t->Clear();
        T.Pack();
        T.Sort();
        if (T.Count() == 0)
            continue;
        TTempAreaInfoList U2;
        T.CopyAtLevel(T.Lowest(), U2);
        for (const auto& u2 : U2.FList) {
            TTempAreaInfoList Tx;
            SourcesOf(*u2, ASource, Tx);
            if (Tx.Count() > 0)
                Recursion(Tx, ASource, R);
        }
    }
}

void TTempAreaInfoList::Adjust() {
    if (Count() < 2)
        return;
    Sort();
    // Numbered after sorting, because SourcesOf uses OrgIdx as a position in this list.
    for (int i = 0; i < Count(); ++i)
        GetItems(i).OrgIdx = i;
    TTempAreaInfoList R;
    TTempAreaInfoList U;
    CopyAtLevel(Lowest(), U);
    // Separate groups are handled one by one, so each starts from its own lowest value.
    for (const auto& u : U.FList) {
        TTempAreaInfoList T;
        SourcesOf(*u, *this, T);
        if (T.Count() > 0)
            Recursion(T, *this, R);
    }
    R.Sort();
    // Replaced only now, since Recursion reads the original areas from this list up to the end.
    // AddItems does not carry over IdxList, so the results no longer know all their sources.
    Clear();
    AddItems(R);
    UpdateEdgeList();
}

void TTempAreaInfoList::DebugSavePolyList(const std::string& AFileName) const {
    TPolylineList l(true);
    for (const auto& it : FList) {
        // Added before the test, so an item without a ring still takes its place as an empty
        // polyline.
        TMakePolyline& p = l[l.Add()];
        if (it->PolyVList)
            for (int k = 0; k < it->PolyVList->Count(); ++k)
                p.Points().push_back(TPointX((*it->PolyVList)[k]->Vertex));
    }
    SavePolylineListText(AFileName, "red", l, false, false, false);
}

} // namespace kel
