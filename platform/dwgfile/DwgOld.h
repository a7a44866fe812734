#pragma once
// Reading DWG files of the releases before R13: AC1.x and AC2.x (R1.x to
// R2.x, the release code holding a dot), AC1001 to AC1009 (R2.5 to R12).
// These files have no objects and no handles to resolve: a header of fixed
// offsets (the sections' addresses, the five tables' descriptors, the
// header variables), the table entries as fixed-size records (block,
// layer, text style, line type, view; from R11 also UCS, viewport,
// application, dimension style, viewport entity header, not read), and
// three sections of entities: ENTITIES, BLOCKS (each block a BLOCK entity,
// its entities and an ENDBLK) and EXTRAS, into which a JUMP entity leads
// the reading of the others when an entity was rewritten.
//
// An entity is a type byte (bit 7: deleted), a flag byte (bit 0 a colour,
// bit 1 a line type, bit 2 an elevation or, from R10, a 2D entity of a kind
// that is 3D otherwise, bit 3 a thickness, bit 5 a handle, bit 7 the
// attributes or vertices that follow), its length, the layer index, a word
// of option bits saying which of the entity's optional fields follow its
// fixed ones, and from R11 a CRC. The drawing comes in the form ReadDwg
// gives (DwgRead.h): entities as DXF group lists named as a DXF file of the
// same release names them, angles in degrees, the attributes of an insert
// and the vertices of a polyline as its children; an anonymous block (its
// name a bare "*D", "*U", ...) is named with its table index appended.
//
// R1.x (AC1.40) has none of this: a header holding the entities' end and
// count, the entities after it without lengths, blocks inline between
// their BLOCK and ENDBLK, layers by number.
//
// A damaged file (truncated, a section or table outside the file, an entity
// longer than its section, a jump leading back) raises EDwgReadError; an
// entity of a kind not known (LOAD, a type number beyond VIEWPORT) is
// skipped and counted by kind, one whose fields overrun its length or
// (from R11) whose bytes fail its CRC is left out and counted as
// undecoded; a block entry erased or pointing outside the block section is
// left out with a note; a VIEWPORT comes without its fields (nothing is
// drawn of it).
#include "platform/dwgfile/DwgRead.h"

#include <string_view>

namespace kel::dwgfile {

// A release code (the file's first six bytes, or fewer) of a release
// before R13 that ReadOldDwg reads.
bool DwgOldRelease(std::string_view release);

// The drawing of such a file's bytes; throws EDwgReadError.
TReadDrawing ReadOldDwg(std::string_view bytes);

} // namespace kel::dwgfile
