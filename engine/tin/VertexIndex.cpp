#include "engine/tin/VertexIndex.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {
// The comparison of a zero tolerance: equal within 1e-12, relative to the
// smaller magnitude beyond 1.
bool ZeroTolEqual(double a, double b) {
    return std::fabs(a - b) <= std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
}
} // namespace

TVertexAVLTree::~TVertexAVLTree() {
    TAVLTree::Clear();
}

bool TVertexAVLTree::FindValue(TAVLTreeNode* node, void* value, int32_t& idx) const {
    idx = -1;
    const auto* p = static_cast<const TVertexItem*>(value);
    const double tol = VertexTolerance();
    for (int32_t i = 0; i < node->Count(); ++i) {
        const auto* v = static_cast<const TVertexItem*>(node->GetItemList(i));
        bool m;
        if (Vertex3DCompare()) {
            if (tol > 0)
                m = std::fabs(p->Vertex.y - v->Vertex.y) <= tol &&
                    std::fabs(p->Vertex.z - v->Vertex.z) <= tol;
            else
                m = ZeroTolEqual(p->Vertex.y, v->Vertex.y) && ZeroTolEqual(p->Vertex.z, v->Vertex.z);
        } else {
            m = std::fabs(p->Vertex.y - v->Vertex.y) < tol;
        }
        if (m) {
            idx = i;
            return true;
        }
    }
    return false;
}

int32_t TVertexAVLTree::Compare(void* id1, void* id2) const {
    const double a = *static_cast<const double*>(id1), b = *static_cast<const double*>(id2);
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

void TVertexAVLTree::Clear() {
    TAVLTree::Clear();
    FKeys.clear();
    FItemCount = 0;
}

bool TVertexAVLTree::AddVertex(double x, double y, double z, TVertexItem*& AVertex) {
    const double tol = VertexTolerance();
    FTempList.clear();
    GetRange(x - tol, x + tol, FTempList);
    FTempVertex.Vertex = {x, y, z};
    for (TAVLTreeNode* n : FTempList) {
        int32_t idx = -1;
        if (FindValue(n, &FTempVertex, idx)) {
            AVertex = static_cast<TVertexItem*>(n->GetItemList(idx));
            return false;
        }
    }
    auto v = std::make_unique<TVertexItem>(x, y, z, 0);
    FKeys.push_back(x);
    TAVLTreeNode* node = nullptr;
    int32_t valueIdx = -1;
    bool addNode = false, addItem = false;
    Add(&FKeys.back(), v.get(), node, valueIdx, addNode, addItem);
    if (!addNode)
        FKeys.pop_back();
    AVertex = node && valueIdx >= 0 ? static_cast<TVertexItem*>(node->GetItemList(valueIdx)) : nullptr;
    if (!addItem)
        return false; // the unique_ptr frees the refused vertex
    v.release();
    ++FItemCount;
    return true;
}

void TVertexAVLTree::UpdateKeepZ(TVertexItem* AVertex, double AZ) const {
    if (!AVertex || FKeepEdge != 1)
        return;
    if (AVertex->Attr == 1) {
        AVertex->Vertex.z = std::max(AVertex->Vertex.z, AZ);
    } else {
        AVertex->Vertex.z = AZ;
        AVertex->Attr = 1;
    }
}

void TVertexAVLTree::MakeVertexListFromTree(TVertexList& AList) const {
    std::vector<void*> values;
    std::vector<TVertexItem*> out;
    out.reserve(static_cast<size_t>(FItemCount));
    DumpNodes(
        TDumpNodes::dnInorder,
        [&out](TAVLTreeNode* node, void*) {
            const size_t first = out.size();
            for (int32_t i = 0; i < node->Count(); ++i)
                out.push_back(static_cast<TVertexItem*>(node->GetItemList(i)));
            std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                             [](const TVertexItem* a, const TVertexItem* b) {
                                 return a->Vertex.x < b->Vertex.x ||
                                        (a->Vertex.x == b->Vertex.x && a->Vertex.y < b->Vertex.y);
                             });
        },
        nullptr);
    AList.ForceSetCount(0);
    AList.Reserve(static_cast<int>(out.size()));
    for (TVertexItem* v : out)
        AList.AddItem(v);
    AList.ForceSetCount(AList.Count(), true);
    AList.SetAttr_ListIndex();
}

// ---------------------------------------------------------------------------

void TAnsList::Add(double ALen, const TPointX& APnt, bool AFlg) {
    FList.push_back({Count(), ALen, APnt, AFlg});
}

void TAnsList::Sort() {
    std::stable_sort(FList.begin(), FList.end(), [](const TAnsItem& a, const TAnsItem& b) {
        if (std::fabs(a.len - b.len) < 1e-6)
            return a.Idx < b.Idx;
        return a.len < b.len;
    });
}

void TAnsList::AdjustHeight(int s, int e) {
    const int n = Count();
    if (s <= 0 && e >= n - 1)
        return;
    auto& L = FList;
    auto at = [&L](int i) -> TAnsItem& { return L[static_cast<size_t>(i)]; };
    if (s <= 0) {
        for (int i = e; i >= 0; --i)
            at(i).Pnt.dZ = at(e + 1).Pnt.dZ;
        return;
    }
    if (e >= n - 1) {
        for (int i = s; i <= n - 1; ++i)
            at(i).Pnt.dZ = at(s - 1).Pnt.dZ;
        return;
    }
    std::vector<double> d{0};
    for (int i = s; i <= e + 1; ++i)
        d.push_back(d.back() + std::hypot(at(i).Pnt.dX - at(i - 1).Pnt.dX, at(i).Pnt.dY - at(i - 1).Pnt.dY));
    const double D = d.back();
    const double z0 = at(s - 1).Pnt.dZ, z1 = at(e + 1).Pnt.dZ;
    for (int i = s; i <= e; ++i)
        at(i).Pnt.dZ =
            std::fabs(D) < 1e-6 ? at(s).Pnt.dZ : z0 + (z1 - z0) * d[static_cast<size_t>(i - s + 1)] / D;
}

// ---------------------------------------------------------------------------

void TCircleTri::CalcCircumcircle(const TVertexList& AList) {
    const double eps = 1e-8, tol = VertexTolerance();
    const dVertex& A = AList[v[0]]->Vertex;
    const dVertex& B = AList[v[1]]->Vertex;
    const dVertex& C = AList[v[2]]->Vertex;
    Computed = true;
    if (std::fabs(A.y - B.y) < eps && std::fabs(B.y - C.y) < eps) {
        *this = TCircleTri();
        Computed = true;
        r = -1;
        return;
    }
    if (std::fabs(B.y - A.y) < eps) {
        cx = (A.x + B.x) / 2;
        cy = -(C.x - B.x) / (C.y - B.y) * (cx - (B.x + C.x) / 2) + (B.y + C.y) / 2;
    } else if (std::fabs(C.y - B.y) < eps) {
        cx = (B.x + C.x) / 2;
        cy = -(B.x - A.x) / (B.y - A.y) * (cx - (A.x + B.x) / 2) + (A.y + B.y) / 2;
    } else {
        const double m1 = -(B.x - A.x) / (B.y - A.y), m2 = -(C.x - B.x) / (C.y - B.y);
        const double m1x = (A.x + B.x) / 2, m1y = (A.y + B.y) / 2, m2x = (B.x + C.x) / 2,
                     m2y = (B.y + C.y) / 2;
        if (m1 - m2 == 0) {
            cx = (A.x + B.x + C.x) / 3;
            cy = (A.y + B.y + C.y) / 3;
        } else {
            cx = (m1 * m1x - m2 * m2x + m2y - m1y) / (m1 - m2);
            cy = m1 * (cx - m1x) + m1y;
        }
    }
    r = std::hypot(B.x - cx, B.y - cy);
    const double ro = std::max(r + tol, 0.0), ri = std::max(r - tol, 0.0);
    rOut2 = ro * ro;
    rIn2 = ri * ri;
}

} // namespace kel
