#pragma once
// The save side of the formats the export library writes: for each one a
// small file here (DxfFormat.cpp, DwgFormat.cpp, SxfFormat.cpp) declares
// its record as the save dialog lists it (name, extensions, save rows,
// options) before that library is loaded, so that the dialog offers the
// rows at once and loads the library when one is chosen. The library's
// module of the format then fills the record's writer itself when it
// starts (SetFormatWriter) and empties it when it goes away; it declares
// the record first, so that the order of loading does not matter. A
// declaration may run again: the same part merges into the same record.
#include "engine/formats/ExchangeFormats.h"

#include <string>
#include <vector>

namespace kel {

// The names of the records.
inline constexpr const char* kDxfFormat = "DXF";
inline constexpr const char* kDwgFormat = "DWG";
inline constexpr const char* kSxfFormat = "SXF";

void DeclareDxfFormat();
void DeclareDwgFormat();
void DeclareSxfFormat();
// All of them, in the order the edit window has always registered them
// (DWG, DXF, SXF).
void DeclareExportLibraryFormats();

// The one shape of those declarations: the record's extensions, its save
// rows and its options besides foExportLibrary.
void DeclareExportLibraryFormat(const char* name, std::vector<std::string> extensions,
                                std::vector<TSaveRow> rows, uint32_t options);

} // namespace kel
