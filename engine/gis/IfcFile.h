#pragma once
// IFC2X3 files in the clear-text STEP encoding, or packed as ".ifczip": one
// project with one site, which may carry a triangulated ground surface and
// the geographic origin of a plane rectangular zone; elements become
// building element proxies of one storey, shaped as faceted B-reps or swept
// disk solids, coloured, layered by colour, with property sets, and grouped
// by nested blocks tied to their members by aggregation. Repeated entity
// texts are written once and shared (the numbering then has gaps).
#include "engine/drawing/BrelPoint.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kel {

class TMakePolyline;
class TPolylineList;

// A new random 128-bit IFC GlobalId in the standard 22-character compression.
std::string NewIfcGlobalId();
// Names and values as STEP strings: quotes and backslashes doubled, runs of
// non-ASCII characters as \X2\ UTF-16 hex \X0\.
std::string StepEncode(const std::string& utf8);
// "(d, m, s, millionths)" of an angle in radians.
std::string StepCompoundAngle(double radians);

class TIaiIfcFile {
public:
    TIaiIfcFile();
    ~TIaiIfcFile();
    TIaiIfcFile(const TIaiIfcFile&) = delete;
    TIaiIfcFile& operator=(const TIaiIfcFile&) = delete;

    void Clear();
    void NewElement(const std::string& objName, const std::vector<std::string>* properties = nullptr);
    void NewBlockElemety(const std::string& nodeName, const std::vector<std::string>& properties);
    void CloseBlockElemet();
    // Faces of more than 10 points are split into triangles.
    void AddFace(const TMakePolyline& poly);
    void AddSite(const TPolylineList& polys);
    void AddSwept(const TMakePolyline& root, const TMakePolyline& section);
    void PushGrid(const TPointX& origin, const TPointX& direction) {
        FGridList.emplace_back(origin, direction);
    }
    // Finishes and writes the document (".ifczip": a zip holding the ".ifc"),
    // through the safe saver; the writer is cleared afterwards in any case.
    void SaveToFile(const std::string& fileName);
    // The finished document's text (the writer is cleared afterwards).
    std::string FinishToText();

    std::int32_t Color() const noexcept { return FColor; }
    void SetColor(std::int32_t c) noexcept { FColor = c; }
    const TPointX& Location() const noexcept { return FLocation; }
    void SetLocation(const TPointX& p) noexcept { FLocation = p; }
    double RefLatitude() const noexcept { return FBL[0]; }
    double RefLongitude() const noexcept { return FBL[1]; }
    void SetRefLatitude(double v) noexcept { FBL[0] = v; }
    void SetRefLongitude(double v) noexcept { FBL[1] = v; }
    std::int32_t HorizontalCoordinate() const noexcept { return FHorizontalCoordinate; }
    void SetHorizontalCoordinate(std::int32_t zone);
    const std::string& BuildingName() const noexcept { return FBuildingName; }
    void SetBuildingName(const std::string& s) { FBuildingName = s; }
    const std::string& BuildingStoreyName(int idx) const {
        return FBuildingStoreyName.at(static_cast<std::size_t>(idx));
    }
    void SetBuildingStoreyName(int idx, const std::string& s) {
        FBuildingStoreyName.at(static_cast<std::size_t>(idx)) = s;
    }
    std::int32_t Tag() const noexcept { return FTag; }
    void SetTag(std::int32_t t) noexcept { FTag = t; }
    const std::vector<std::pair<TPointX, TPointX>>& GridList() const noexcept { return FGridList; }

private:
    struct Block;
    struct VertexIndex;

    // Output lines and the shared entity texts.
    // "#<next number> = s" as a line; at receives where s starts in the text.
    std::int32_t AddWithNumber(std::string_view s, std::size_t* at = nullptr);
    std::int32_t AddFmt(std::string_view s);
    void AddLine(std::string_view s) {
        FOut += s;
        FOut += "\r\n";
    }
    void WriteHeader();
    void CloseElement();
    void Style(std::int32_t item, std::int32_t colorNo);
    void Layer(std::int32_t item);
    std::int32_t Placement();
    void PropertySet(std::int32_t proxy);
    std::int32_t Vertex(const TPointX& p);
    void Face(const std::vector<TPointX>& pts);
    std::string Walk(Block& b, std::int32_t parentRef);
    void Finish();

    // The document so far, each line ending in CR LF.
    std::string FOut;
    // The entities written so far by their text: an open-addressing table
    // of (hash, where the text is in FOut, its length, number).
    struct TextSlot {
        std::uint64_t Hash = 0;
        std::size_t At = 0;
        std::size_t Len = 0;
        std::int32_t Number = 0; // 0: empty
    };
    std::vector<TextSlot> FDict;
    std::size_t FDictUsed = 0;
    std::int32_t FindText(std::string_view s, std::uint64_t h, std::size_t& slot) const;
    void ReserveTexts(std::size_t n);
    // The faces written so far by their loops' vertex numbers (kept in
    // FFaceKeys from At, Len of them): the face's number.
    struct FaceSlot {
        std::uint64_t Hash = 0;
        std::size_t At = 0;
        std::uint32_t Len = 0;
        std::int32_t Face = 0; // 0: empty
    };
    std::vector<FaceSlot> FFaces;
    std::size_t FFacesUsed = 0;
    std::vector<std::int32_t> FFaceKeys;
    std::vector<std::int32_t> FNums; // a face's vertex numbers
    void ReserveFaces(std::size_t n);
    std::int32_t FCx = 1000;
    std::unique_ptr<VertexIndex> FPointList;
    std::vector<std::int32_t> FShelLList;
    std::vector<std::int32_t> FFACETEDBREP;
    std::unique_ptr<Block> FElementTree;
    Block* FCurElement = nullptr;
    std::string FCurElementName;
    std::int32_t FColor = 7;
    TPointX FLocation{0, 0, 0};
    double FBL[2] = {0, 0};
    std::vector<std::string> FPropertyList;
    std::vector<std::string> FRelAggregates;
    std::int32_t FHorizontalCoordinate = 0;
    std::int32_t FEpsg = 0;
    std::string FBuildingName = "トンネル";
    std::array<std::string, 256> FBuildingStoreyName;
    std::int32_t FTag = 0;
    std::int32_t FSiteElement = 0;
    bool FHasElement = false;
    std::vector<std::pair<TPointX, TPointX>> FGridList;
};

} // namespace kel
