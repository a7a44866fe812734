#pragma once
// A Dwgate backend over the DXF record reader and our DWG reader: a DXF
// file, or a DWG file of a release our reader reads (platform/dwgfile
// DwgRead.h, the releases before R13 through DwgOld.h), opens as
// a drawing whose layer table and model-space entities the DWG import walks.
// Both readers give every entity the conversion draws as its typed field
// record (platform/dwgfile DwgRecords.h), a DXF's made of its groups, a
// DWG's as read from its bits without building groups; the entities are
// exploded into records and placed by inserts as records; those of other
// kinds come with their attributes alone and are not converted. What the DWG library explodes is
// exploded for both alike: attributes and paragraph texts become texts, dimensions (arc ones too) and tables
// inserts of their blocks, leaders lines, traces solids; a spline given by its fit points alone is the curve
// through them. Texts of a DXF before AC1021 are in its $DWGCODEPAGE, with \U+XXXX escapes, as the DWG reader
// reads them; the records end at EOF. Kinds the DWG reader skips and objects it could not decode are told
// when the file opens. Auditing and purging have nothing to do; block inserts are expanded while the file is
// read (nested ones to a depth of 16, arrays by their rows and columns, entities on layer 0 taking the
// insert's layer and colours and line types by block the insert's;
// at most a million entities are made, fewer when the
// figure limit of the DXF import is lower).
// Rotation is about Z; lengths take the X scale. A paragraph text (MTEXT)
// comes as single-line texts, one a line. The other operations come
// from the system's backend (PDF pages).
#include "platform/dwgate/Dwgate.h"

#include <memory>

namespace kel {

std::unique_ptr<IDwgate> NewDxfDwgate();

} // namespace kel
