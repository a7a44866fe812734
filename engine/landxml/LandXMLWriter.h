#pragma once
// Writing LandXML 1.2: a new document with the standard header (units,
// coordinate system, project, application) and triangulated surfaces held
// as half-edge TINs: points and faces with their neighbours, boundary loops
// and area points.
#include "core/base/XMLDocument.h"
#include "engine/landxml/LandXMLData.h"
#include "engine/landxml/LandXMLInfo.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kel {
class THalfEdgeTIN;
class TDwaDelaunay;
} // namespace kel

namespace kel::landxml {

inline constexpr const char* kLandXMLNamespace = "http://www.landxml.org/schema/LandXML-1.2";
inline constexpr const char* kLandXMLSchemaFile = "http://www.landxml.org/schema/LandXML-1.2/LandXML-1.2.xsd";

// The product settings written into the Application element.
struct TLandXMLProduct {
    std::string Name = "Drafton LandXML";
    std::string Manufacturer = "Drafton";
    std::string ManufacturerURL = "drafton.invalid";
};
TLandXMLProduct& LandXMLProduct() noexcept;

struct TDwaProgressCallback {
    std::function<void()> Show;
    std::function<void(const std::string&)> SetCaption;
    std::function<void(int64_t)> SetMax;
    std::function<void(int64_t)> SetProgress;
};

// A new active document: root LandXML in the LandXML 1.2 namespace, the
// header of Info, one empty Surfaces. EpsgCodeNo of Info is set on the way.
IXMLDocumentPtr NewLandXMLDocument(TLandXMLInfo& Info);
// A child element in the namespace of its parent (its prefix).
pugi::xml_node AddElement(pugi::xml_node Parent, std::string_view Local);

// Fixed-point texts, locale-free, joined by single blanks.
std::string FormatXY(double X, double Y, int Decimals);
std::string FormatXYZ(double X, double Y, double Z, int Decimals);
std::string FormatIdTriple(int32_t A, int32_t B, int32_t C);

class TSaveLandXML_TIN {
public:
    // Numbers vertices (their Attr; with bSort unused vertices are purged
    // and the rest sorted by X, Y, Z) and faces, and fills the face list.
    void MakeTinList(THalfEdgeTIN& SrcTin, std::vector<TLXMLFace>& DstFaceList, bool bSort);
    // Pnts, one Faces and the Definition's attributes; 8 decimals, 5 with
    // bM4Mode.
    void ExportDefinition(pugi::xml_node Definition, TDwaDelaunay& Delaunay, std::vector<TLXMLFace>& Faces,
                          const TDwaProgressCallback& Progress, bool bM4Mode);
    // One Boundary per border loop: outer, void (odd depth), island.
    void ExportBoundary(pugi::xml_node Surface, TDwaDelaunay& Delaunay);
    // The area points of the outer loops of the last TIN numbered.
    void ExportAreaPnts(pugi::xml_node Surface);

private:
    THalfEdgeTIN* FTin = nullptr;
};

// Sorts faces by their point ids (each first turned to start at its
// smallest id) and translates the neighbour ids to the new positions.
void SortPointID(std::vector<TLXMLFace>& Faces);

// Writes one mesh as a new Surface under Surfaces (name and desc given),
// sorted, 8 decimals.
pugi::xml_node WriteTinSurface(pugi::xml_node Surfaces, const std::string& Name, const std::string& Desc,
                               TDwaDelaunay& Mesh, bool WithBoundary = false, bool WithAreaPnts = false);

} // namespace kel::landxml
