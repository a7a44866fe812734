#pragma once
// Closed solids swept from a sequence of cross-sections: each section is a
// ring of 3D points, consecutive rings are joined by side faces, the first
// ring is the start cap and the last ring, reversed, the end cap. Four
// joining rules: coded railway rings (track centres and widening points),
// plain rings of equal count, plain rings whose repeated points collapse,
// and platform outlines with fixed pairing tables.
#include "viewer/railmodel/AcisFile.h"
#include "viewer/routecache/ZimAcisSection.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace kel {

struct TSectionEntity {
    TMakePolyline Poly;
    std::vector<int> Attr;
    std::vector<TAcisVertex*> V;
    std::vector<TAcisEdgeRec> E;
    THousen Housen;

    int Count() const noexcept { return Poly.Count(); }
    void Clear() {
        Poly.Clear();
        Attr.clear();
        V.clear();
        E.clear();
        Housen = THousen{};
    }
};

struct TSectionMarks {
    bool IsNormal = true;
    int Center1 = -1, Center2 = -1;
    int WidenLast = -1, WidenAfter2 = -1, WidenAfter1 = -1, WidenBefore2 = -1;
};

class TZimAcisSection : public TACISFile, public IZimAcisSection {
public:
    TZimAcisSection();
    ~TZimAcisSection() override;

    void Clear() override;
    void NewBody(std::uint64_t aBodyID) override;
    void AddSection(const TMakePolyline& ASection, const TMakePolyline& OrgSection, const THousen& AHousen);
    void AddSectionNormal(const TMakePolyline& ASection, const THousen& AHousen);
    void AddSectionNormal2(const TMakePolyline& ASection, const THousen& AHousen) override;
    void AddSectionNormal2(const TMakePolyline& ASection) { AddSectionNormal2(ASection, THousen{}); }
    void AddPFormSection(const TMakePolyline& ASection, int PF_Posi, int PF_TYPE, int InterChk,
                         const THousen& AHousen);
    // One (alpha, beta) pair per route point.
    void AddSwept(const TMakePolyline& aRoute, const TMakePolyline& aSection,
                  const std::vector<std::array<double, 2>>& aAngleList, double aR);
    void AddSwept(const TMakePolyline& aRoute, const TMakePolyline& aSection, double aR);
    void EndSection();
    void SetLOCALPLACEMENT(const TPointX& XYZ, const TPointX& Housen);

    // The colours of new edges and faces of the calling thread.
    static void SetEgdeColor(std::int32_t c) noexcept { SetAcisEdgeColor(c); }
    static void SetFaceColor(std::int32_t c) noexcept { SetAcisFaceColor(c); }

    int FLCount() const noexcept { return FLCount_; }
    bool HasOpenBody() const noexcept { return !FLastSect.V.empty(); }
    const std::vector<int>& LastConnectTbl() const noexcept { return FLastConnectTbl; }

    static TSectionMarks GetSectionMarks(const std::vector<int>& attr, int count);
    // The index table of a ring with consecutive repeated points removed:
    // entry k is the kept point standing for given point k.
    static std::vector<int> DedupTable(const TMakePolyline& ring, TMakePolyline& kept);
    static TMakePolyline RotateSection(const TMakePolyline& section, double alpha, double beta);

private:
    void BuildEntity(TSectionEntity& s);
    void AddFaceLoop(const TAcisEdgeRec* uses, std::size_t n, bool automatic, const THousen& housen);
    void AddFaceLoop(const std::vector<TAcisEdgeRec>& uses, bool automatic, const THousen& housen) {
        AddFaceLoop(uses.data(), uses.size(), automatic, housen);
    }
    void AddSquare(std::initializer_list<TAcisEdgeRec> uses);
    bool IsFlatLoop(const TAcisEdgeRec* uses, std::size_t n) const;
    TAcisEdge* Long(const TSectionEntity& A, int i, const TSectionEntity& B, int j);
    void StartOrJoin(TSectionEntity& B, int rule, const std::vector<int>* tb);
    void KeepLast(TSectionEntity& B);
    void ConnectSect_Normal(const TSectionEntity& A, const TSectionEntity& B);
    void ConnectSect(const TSectionEntity& A, const TSectionEntity& B);
    void ConnectSect_Clearance(const TSectionEntity& A, const TSectionEntity& B, const TSectionMarks& MA,
                               const TSectionMarks& MB);
    void ConnectSectNorm(const TSectionEntity& A, const TSectionEntity& B, const std::vector<int>& TA,
                         const std::vector<int>& TB);
    void ResetBuilder();
    static void DedupInto(const TPointX* p, std::size_t n, TMakePolyline& kept, std::vector<int>& T);

    TSectionEntity FLastSect;
    std::vector<int> FLastConnectTbl;
    // The ring being added and its table, swapped with the last ones when
    // kept: a long sweep reuses their storage ring after ring.
    TSectionEntity FNextSect;
    std::vector<int> FNextConnectTbl;
    int FLCount_ = 0;
    // The open body's shell, its faces made as their loops are (while the
    // loops' corners are at hand), and the face colour they were made with
    // (a body takes the colour current when it ends).
    TAcisShell* FShell = nullptr;
    // The shell of the last body ended since the builder was reset.
    TAcisShell* FClosedShell = nullptr;
    std::int32_t FShellColor = 0;
    bool FShellColorMixed = false;
    std::unique_ptr<TMakePolyline> FCurRoute, FCurSection;
    TPointX FXYZOrigin{0, 0, 0};
    TPointX FHousen{0, 0, 0};
};

} // namespace kel
