#pragma once
// Reading DWG files of releases AC1012, AC1014 (R13, R14), AC1015 (R2000)
// and the paged ones AC1018 (R2004), AC1021 (R2007, its own coding of the
// pages), AC1024, AC1027 and AC1032 (R2010, R2013, R2018; DwgPages.h): the file header and its section
// locators or the pages of the sections, the header variables the conversion uses, the classes, the object
// map, the table records (line types, layers, text styles, block records), the blocks and the entities the
// drawing conversion turns into figures, given as DXF group lists in the form WriteDwg takes them (numbers as
// locale-free decimal texts, texts UTF-8, angles of ARC, TEXT, INSERT and DIMENSION in degrees); the
// entities of the kinds with a typed field record (DwgRecords.h) carry the record they were read into as
// well, and can be read without their groups (TReadOptions).
//
// Entities of a kind not read (proxies, solids of the modeller, ...) are
// skipped and counted by kind. An object that cannot be decoded (a wrong
// CRC, data cut short or out of range) is left out and counted; so are the
// objects of a damaged page of the objects section. A damaged file
// structure (file header, header variables, classes, section maps, object
// map) raises EDwgReadError with a message saying where; nothing is
// allocated for a count before it is checked against the bytes left.
// Anonymous blocks stored under their bare prefix ("*D", "*X", ...) are
// named uniquely (the prefix and a number), so that every insert and
// dimension names the block its handle refers to. A spline comes by its
// control points (10, 40, 41) or by its fit points (11, with the fit
// tolerance 44 and the end tangents 12 and 13 when given), as the file
// holds it.
#include "platform/dwgfile/DwgError.h"
#include "platform/dwgfile/DwgFile.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kel::dwgfile {

// A layer's state beside its TLayer: frozen and its line weight (1/100 mm,
// negative for the default).
struct TLayerState {
    bool frozen = false;
    int16_t lweight = -3;
};

// What was read. Entities of model space are in drawing.model in the
// order of the file; an INSERT names its block (2), a DIMENSION its block
// of parts (2); the ATTRIBs of an INSERT are its children, the VERTEX
// records of a POLYLINE its children. An IMAGE names its file (1). Every
// entity has its handle (5, upper-case hexadecimal), but for those read as
// their record alone (TReadOptions).
struct TReadDrawing {
    std::string release; // "AC1015" ...
    int codePage = 0;    // the file header's code page number (30 ANSI_1252, 38 ANSI_932 ...)
    double ltscale = 1;
    TDrawing drawing;
    std::vector<TLayerState> layerStates; // one per drawing.layers
    // Entities skipped, by DXF or class name.
    std::map<std::string, int64_t> skipped;
    // Objects that could not be decoded (left out), and the first one's
    // message.
    int64_t undecoded = 0;
    std::string firstUndecoded;
    // What else was left out, and why: one line each (a block entry of an
    // old release that could not be read, ...).
    std::vector<std::string> notes;
    // Pages of the objects section (from AC1018) that failed their checks,
    // the objects that lay in them (left out), and the first page's reason.
    int64_t lostPages = 0, lostObjects = 0;
    std::string firstLostPage;
};

// The releases ReadDwg reads (those before R13 through DwgOld.h).
bool DwgReleaseRead(std::string_view release);

struct TReadOptions {
    // The entities of the kinds with a typed record (DwgRecords.h; from
    // R13 on they carry it) given as groups too; off, the record alone
    // (beside it the names of what it refers to: an insert's or a table's
    // block, a dimension's block and style, an image's file).
    bool typedGroups = true;
};

// The drawing of a DWG file's bytes; throws EDwgReadError.
TReadDrawing ReadDwg(std::string_view bytes, const TReadOptions& options = {});
// The same of a file (a native UTF-8 path); throws EDwgReadError.
TReadDrawing ReadDwgFile(const std::string& file, const TReadOptions& options = {});

// A text with the characters its code page lacks written as \U+XXXX (as
// DWG and DXF files before AC1021 keep them) given as those characters.
std::string DecodeDwgEscapes(std::string utf8);

// The encoding name (for iconv) of a DWG code page number; empty when
// unknown.
std::string DwgCodePageName(int codePage);

} // namespace kel::dwgfile
