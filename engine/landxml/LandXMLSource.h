#pragma once
// The source data of a Surface (under its first SourceData) as groups of
// point lists: one list per source element in document order, empty lists
// removed; every builder but ImportAreaPnts clears its group first and
// returns whether the group holds a list.
#include "engine/landxml/LandXMLData.h"

namespace kel::landxml {

bool MakeContour(TLXMLPointListGrp& G, const pugi::xml_node& Surface, double Factor);
bool MakeBreakLine2D(TLXMLPointListGrp& G, const pugi::xml_node& Surface, double Factor);
bool MakeBreakLine3D(TLXMLPointListGrp& G, const pugi::xml_node& Surface, double Factor);
// Two lists per wall: the wall line and a line 0.001 to its right.
bool MakeReWallLine3D(TLXMLPointListGrp& G, const pugi::xml_node& Surface, double Factor);
bool MakeBoundaryLine2D(TLXMLPointListGrp& G, const pugi::xml_node& Surface, double Factor);
bool MakeBoundaryLine3D(TLXMLPointListGrp& G, const pugi::xml_node& Surface, double Factor);
bool MakeDataPoints3D(TLXMLPointListGrp& G, const pugi::xml_node& Surface, double Factor);
// Appends one list per area-point line: the points of the P ids it names. A
// line that is not ids separated by single spaces, or names an id without a
// P, is skipped with a log line. A point is the first three words of its
// P; Lists gives the points read from the text (null: from the tree).
bool ImportAreaPnts(TLXMLPointListGrp& G, const pugi::xml_node& Surface, double Factor, TLogList* Log,
                    const TLXMLListReader* Lists = nullptr);

// Coordinate texts: every value times the factor; values that are no
// numbers read as 0.
void ParsePntList3D(std::string_view Text, double Factor, TLXMLPointList& L);
void ParsePntList2D(std::string_view Text, double Elev, double Factor, TLXMLPointList& L);

// The boundary kind of a bndType: its position in BoundaryTypes, else 0.
int64_t BoundaryKind(std::string_view BndType);

} // namespace kel::landxml
