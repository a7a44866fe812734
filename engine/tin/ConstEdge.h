#pragma once
// Constraint edges: vertex pairs that must become edges of the TIN.
#include <cstdint>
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

class TConstEdgeList {
public:
    int Add(TVertexItem* v1, TVertexItem* v2);
    void Delete(int Idx) { FList.erase(FList.begin() + Idx); }
    void Clear() { FList.clear(); }
    int Count() const { return static_cast<int>(FList.size()); }
    PEdgeRec GetItems(int Idx) const { return FList.at(static_cast<size_t>(Idx)).get(); }
    // An edge joining the vertices with these Attr values, either way.
    bool FindEdge(int vv1, int vv2) const;

private:
    std::vector<std::unique_ptr<TEdgeRec>> FList;
};

enum TAddConstEdgeHeightMode { achmEdge, achmTIN };

} // namespace kel
