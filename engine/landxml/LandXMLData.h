#pragma once
// One LandXML 1.2 document seen as a list of terrain surfaces: per Surface
// its TIN (numbered points and triangular faces) and its source data
// (contours, breaklines, retaining walls, boundaries, data points, area
// points). Coordinates are northing, easting, elevation: X, Y, Z.
#include "core/base/XMLDocument.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/landxml/LandXMLInfo.h"
#include "engine/landxml/LandXMLLists.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kel::landxml {

// The point first: the packed TPointX stays 8-byte aligned in lists.
struct TLXMLPoint_Rec {
    TPointX xyz;
    int32_t ID = 0;
    int32_t CadColor = 0;
};
static_assert(sizeof(TLXMLPoint_Rec) % 8 == 0);

struct TLXMLFace_Rec {
    bool IsOK = false;
    int32_t I = 0;
    int32_t B = 0;
    int32_t N[3] = {-1, -1, -1};
    int32_t PointID[3] = {0, 0, 0};
    int32_t PointIdx[3] = {-1, -1, -1};
    bool Flg = false;
};

struct TLXMLFace {
    TLXMLFace_Rec FDATA;
    double FArea2D = 0;
    double FArea3D = 0;
    // The two ids, in either order, are the point pair (0,1), (1,2) or (2,0).
    bool ChkEdgeFace(int32_t A, int32_t B) const;
};

class TLXMLPointList {
public:
    std::vector<TLXMLPoint_Rec> FList;
    int64_t FTag = 0;
    int Count() const { return static_cast<int>(FList.size()); }
    const TPointX& GetPoint(int i) const { return FList.at(size_t(i)).xyz; }
    // Ascending ID (stable).
    void Sort();
    // Binary search on ID over a sorted list; -1 when absent. Ids numbered
    // from the first one without gaps (as writers number them) are found at
    // their place; the first of equal ids wins.
    int PointIDToIndex(int32_t Value) const {
        if (!FList.empty()) {
            const int64_t guess = int64_t(Value) - FList.front().ID;
            if (guess >= 0 && guess < int64_t(FList.size()) && FList[size_t(guess)].ID == Value &&
                (guess == 0 || FList[size_t(guess) - 1].ID != Value))
                return static_cast<int>(guess);
        }
        return SearchPointID(Value);
    }
    void GetLimPoint(double& dX1, double& dY1, double& dX2, double& dY2) const;

private:
    int SearchPointID(int32_t Value) const;
};

using TLXMLPointListGrp = std::vector<TLXMLPointList>;
void GetLimPoint(const TLXMLPointListGrp& Grp, double& dX1, double& dY1, double& dX2, double& dY2);

using TLogList = std::vector<std::string>;

struct TLXMLTIN {
    TLXMLPointList PointList;
    std::vector<TLXMLFace> FaceList;
    bool GeoFormColor = false;
    bool noMergePoint = false;
    TLogList* LogList = nullptr; // borrowed while data are built
    // Borrowed while data are built: the lists read with the document from
    // its text, which the tree holds empty.
    const TLXMLListReader* Lists = nullptr;
    void Clear() {
        PointList.FList.clear();
        FaceList.clear();
    }
    // Reads the first Definition of the Surface with the document's length
    // factor; true with at least one point and one face.
    bool MakeTINData(const pugi::xml_node& Surface, double LengthFactor);
};

struct TLandXMLSurfaceData {
    std::string LandXML_Name;
    std::string LandXML_Desc;
    std::vector<std::string> LandXML_Feature_AlignmentRefs;
    std::string LandXML_Feature_MaterialUpper;
    std::string LandXML_Feature_MaterialLower;
    double LandXML_Feature_bulkingFactorL = 1.0;
    TLXMLTIN TIN;
    TLXMLPointListGrp Contour, BreakLine2D, BreakLine3D, RetWallLine3D, BoundaryLine2D, BoundaryLine3D,
        DataPoints3D, Feature_AreaPnts;
    bool Checked = true;
    bool noMergePoint = false;
    TLogList* LogList = nullptr;

    void Clear();
    bool MakeSurfData(const pugi::xml_node& Surface, double LengthFactor);
    bool IsTIN() const { return TIN.PointList.Count() > 0 && !TIN.FaceList.empty(); }
    bool IsSRC() const;
    void GetLimPoint(double& dX1, double& dY1, double& dX2, double& dY2) const;
};

class TLandXMLData {
public:
    TLandXMLData() = default;
    TLandXMLData(const TLandXMLData&) = delete;
    TLandXMLData& operator=(const TLandXMLData&) = delete;

    void Clear();
    // False with everything cleared when the file is missing or unreadable.
    bool LoadFromFile(const std::string& AFileName);
    // The same from bytes in memory (any encoding the document declares).
    bool LoadFromXML(std::string_view Bytes);
    bool SurfaceChk() const;
    bool SetGrdSurfaceCheck(std::string_view SurfAlignRef);
    bool MakeSurfDatas();
    bool IsTIN() const;
    bool IsSRC() const;
    int GetSurfaceCounts(int nIdx) const;
    int Count() const { return static_cast<int>(FSurfaceDataList.size()); }
    TLandXMLSurfaceData& GetSurfaceData(int i) { return *FSurfaceDataList.at(size_t(i)); }
    int SurfaceCheckedCount() const;
    // The nIndex-th checked surface; null beyond them.
    TLandXMLSurfaceData* GetSurfaceCheckedData(int nIndex);
    bool HasAreaPnts() const;

    const std::string& FileName() const { return FFileName; }
    IXMLDocumentPtr Document() const { return FDoc; }
    // The root LandXML element; empty without a document.
    pugi::xml_node Root() const;
    // The factor of this document's linear unit (1 until one is loaded).
    double LengthFactor() const { return FLengthFactor; }
    TLogList& LogList() { return FLogList; }
    const TPointX& LimitPoint1() const { return FLimitPoint1; }
    const TPointX& LimitPoint2() const { return FLimitPoint2; }

    // A warning of the reader (a text with CR between its lines). Without a
    // handler the text goes to the log only; a silent caller sets none.
    std::function<void(const std::string&)> OnWarning;

    bool GeoFormColor = false;
    bool CheckNonManifold = false;
    bool MergeEG = false;
    bool NoCheckLoop = false;
    bool PlotOuter = false;
    bool noMergePoint = false;
    // The surfaces' point and face lists read from the text as the document
    // loads (TLXMLListReader), the tree holding them empty; false: into the
    // tree with every other element. Either gives the same surfaces.
    bool ListsFromText = true;

private:
    bool LoadDocument(const std::function<void(IXMLDocument&)>& Load);
    void SetLengthFactor();

    std::string FFileName;
    IXMLDocumentPtr FDoc;
    std::vector<std::unique_ptr<TLandXMLSurfaceData>> FSurfaceDataList;
    TPointX FLimitPoint1, FLimitPoint2;
    TLogList FLogList;
    double FLengthFactor = 1.0;
    TLXMLListReader FLists;
};

// The linear-unit factor of a Units element (empty node: 1).
double LinearUnitFactor(const pugi::xml_node& Units);

// Node helpers over the element tree: names compare without their prefix.
std::string_view LocalNameOf(const pugi::xml_node& N);
pugi::xml_node FirstChildNamed(const pugi::xml_node& Parent, std::string_view Local);
// LocalNameOf(N) == Local without measuring the name first: a name equal
// to a local name without prefix is its own local name.
inline bool HasLocalName(const pugi::xml_node& N, std::string_view Local) {
    const char* n = N.name();
    size_t i = 0;
    while (i < Local.size() && n[i] == Local[i])
        ++i;
    if (i == Local.size() && n[i] == '\0' && Local.find(':') == std::string_view::npos)
        return true;
    return LocalNameOf(N) == Local;
}
template <class F> void ForEachChildNamed(const pugi::xml_node& Parent, std::string_view Local, F&& f) {
    for (pugi::xml_node c = Parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && HasLocalName(c, Local))
            f(c);
}

} // namespace kel::landxml
