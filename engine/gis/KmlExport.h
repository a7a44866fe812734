#pragma once
// Lines of plane coordinates shown on a virtual globe: converted to
// latitude and longitude, written as a KML document packed into a KMZ
// archive, and opened with the desktop's program for it.
#include "engine/gis/Geodesy.h"

#include <functional>
#include <string>

namespace kel {

// The KML document: "KmlTest" with two styles and one clamped-to-ground
// LineString placemark "LineBase<n>" (n from 1) per list, coordinates
// "%.8f,%.8f" (longitude, latitude in degrees). Lists are plane points of
// the datum (0 Tokyo, 1 JGD2000, 2 JGD2011) in the zone.
std::string KmlLinesText(std::int32_t datum, std::int32_t zone, const TXYBLLists& lists);
// Writes the document into a new KMZ file in the temporary folder and
// returns its name; EInOutError and the like when it cannot be written.
std::string WriteKmlLines(std::int32_t datum, std::int32_t zone, const TXYBLLists& lists);
// Writes the KMZ and opens it with the installed opener; a failing opener
// is ignored. False when nothing could be written.
bool ExportKmlLines(std::int32_t datum, std::int32_t zone, const TXYBLLists& lists);

// Opens a document file with the desktop's program (none installed: the
// file is left as it is). Returns the opener it replaces.
using TOpenDocumentProc = std::function<void(const std::string& fileName)>;
TOpenDocumentProc SetOpenDocumentProc(TOpenDocumentProc proc);

} // namespace kel
