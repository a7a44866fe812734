#pragma once
// Constraint edges: vertex pairs that must become edges of the TIN.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/tin/HalfEdge.h"

namespace kel {

struct TEdgeRec {
    TVertexItem* v1 = nullptr;
    TVertexItem* v2 = nullptr;
    uint8_t KeepEdge = 1;
    // Height at the fraction ProjL of the way from v1 to v2.
    double CalcZ(double ProjL) const { return v1->Vertex.z + (v2->Vertex.z - v1->Vertex.z) * ProjL; }
    // A vertex sharing a face with both ends; null when none.
    TVertexItem* CommonVertex() const;
    bool Multiple(const TEdgeRec& e) const { return v1->Attr == e.v2->Attr && v2->Attr == e.v1->Attr; }
    bool Same(const TEdgeRec& e) const { return v1->Attr == e.v1->Attr && v2->Attr == e.v2->Attr; }
};
using PEdgeRec = TEdgeRec*;

// The records lie in chunks the list keeps until Clear, so that adding
// one costs no allocation of its own and a record stays where it is while
// the list grows (or loses other entries); the list orders them.
class TConstEdgeList {
public:
    TConstEdgeList() = default;
    TConstEdgeList(const TConstEdgeList&) = delete;
    TConstEdgeList& operator=(const TConstEdgeList&) = delete;
    TConstEdgeList(TConstEdgeList&&) noexcept = default;
    TConstEdgeList& operator=(TConstEdgeList&&) noexcept = default;

    int Add(TVertexItem* v1, TVertexItem* v2);
    // Takes the entry out of the list; its record stays valid until Clear.
    void Delete(int Idx) { FList.erase(FList.begin() + Idx); }
    void Clear() {
        FList.clear();
        FStore.clear();
    }
    int Count() const { return static_cast<int>(FList.size()); }
    PEdgeRec GetItems(int Idx) const { return FList.at(static_cast<size_t>(Idx)); }
    // An edge joining the vertices with these Attr values, either way.
    bool FindEdge(int vv1, int vv2) const;

private:
    std::deque<TEdgeRec> FStore;
    std::vector<TEdgeRec*> FList;
};

enum TAddConstEdgeHeightMode { achmEdge, achmTIN };

} // namespace kel
