#pragma once
// The DWG file format: a drawing (tables, block definitions, entities given
// as DXF group lists) encoded as a DWG file of release AC1014 (R14), AC1015
// (R2000), AC1018 (R2004), AC1021 (R2007), AC1024 (R2010), AC1027 (R2013)
// or AC1032 (R2018): the header variables, the class section, the objects
// with their handles and owners, the object map and the CRCs of every part;
// in AC1014 and AC1015 behind a file header of section locators, from
// AC1018 in the compressed pages of DwgPages.h (AC1021 in its own
// Reed–Solomon coded pages). Texts are code page 932 before AC1021
// (characters it lacks as \U+XXXX), UTF-16 in string streams from it.
// Other releases are refused with EKelError.
#include "platform/sys/KelError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel::dwgfile {

struct TEntityRecord; // DwgRecords.h

// One DXF group of an entity: its code and value (texts UTF-8; numbers as
// locale-free decimal texts, or as numbers: the reader gives them so, which
// spares formatting them and parsing them back). Angles of ARC, TEXT, INSERT and DIMENSION
// are degrees. A DIMENSION names its block of parts (2) and its dimension
// style (3); with an angle (50) it is a rotated one, else aligned. An
// IMAGE names its file (1, relative to the drawing) and its size in pixels
// (13, 23) beside its corner (10) and pixel vectors (11, 12).
struct TGroup {
    int code = 0;
    std::string value; // a text, or a number as its decimal text
    double number = 0; // a number given as one (numeric); value is then empty
    bool numeric = false;

    TGroup() = default;
    TGroup(int c, std::string v) : code(c), value(std::move(v)) {}
    TGroup(int c, double n) : code(c), number(n), numeric(true) {}
    // The value as text (a number in its shortest decimal form that reads
    // back to it) and as a number (EKelError for a text that is none).
    std::string Text() const;
    double Number() const;
};

struct TEntity {
    std::string type; // DXF name: LINE, POINT, CIRCLE, ARC, ELLIPSE, TEXT, ...
    std::string layer = "0", ltype = "ByLayer", textStyle = "Standard";
    double ltscale = 1;
    int16_t lweight = -1; // 1/100 mm; -1 by layer, -2 by block, -3 default
    uint32_t color = 256; // 0 by block, 1-255, 256 by layer, 0x3000000 | RGB
    std::vector<TGroup> body;
    std::vector<TEntity> children; // the VERTEX records of a POLYLINE
    // The typed field record the reader read the groups from, for the kinds
    // that have one (DwgRecords.h); null otherwise and for entities to write.
    std::shared_ptr<const TEntityRecord> record;
};

struct TLType {
    std::string name, description;
    std::vector<double> lengths; // dashes positive, gaps negative
};
struct TLayer {
    std::string name, ltype = "Continuous";
    uint32_t color = 7;
    bool off = false;
};
struct TStyle {
    std::string name, font, bigFont;
    double oblique = 0, height = 0, width = 1;
};
struct TDimStyle {
    std::string name, textStyle = "Standard", arrow1, arrow2; // arrows: block names
    double arrowSize = 2.5, extension = 1.25, offset = 0.625, scale = 1, textHeight = 2.5;
};
struct TBlock {
    std::string name;
    double base[3] = {0, 0, 0};
    std::vector<TEntity> entities;
};

struct TDrawing {
    int16_t insUnits = 6;
    double dimScale = 1;
    std::vector<TLType> ltypes;
    std::vector<TLayer> layers;
    std::vector<TStyle> styles;
    std::vector<TDimStyle> dimStyles;
    std::vector<TBlock> blocks;
    std::vector<TEntity> model;
    // The model space's entities may come from a source instead, one item
    // of it at a time, so that a drawing of another shape is converted as
    // it is written and never held whole: modelItems items, each given by
    // modelSource(item, out, groups) as the entities of out (resized to
    // their count; the entities there from the call before are to be reused
    // for their room). The writer asks for every item twice, in order:
    // first for the tables and handles the entities take, when groups is
    // false and their bodies may be left empty (but a DIMENSION's, which
    // names its style), then for the entities whole. model is then left
    // empty.
    size_t modelItems = 0;
    std::function<void(size_t item, std::vector<TEntity>& out, bool groups)> modelSource;
    bool haveExtents = false;
    double extMin[3] = {0, 0, 0}, extMax[3] = {0, 0, 0};
};

// Table entries an entity refers to but nobody defined: added with the
// defaults (a layer of colour 7 on Continuous, a line type without dashes,
// a text style on "txt"). Names compare without case; the line types
// ByLayer, ByBlock and Continuous are always there.
void NeedLayer(std::vector<TLayer>& layers, const std::string& name);
void NeedLType(std::vector<TLType>& ltypes, const std::string& name);
void NeedStyle(std::vector<TStyle>& styles, const std::string& name);

// The releases WriteDwg writes ($ACADVER names).
bool DwgReleaseWritten(const std::string& acadVer);

// The release written when one is asked for: every release written as it
// is; empty for releases before AC1014 and names not known.
std::string DwgReleaseFor(const std::string& requested);

// The bytes of the file. Throws EKelError for a release not written, an
// entity kind it cannot encode, or a reference to a block not defined.
std::string WriteDwg(const TDrawing& drawing, const std::string& acadVer);

// A text in code page 932, the characters it lacks as \U+XXXX (the form
// DWG and DXF files of releases before AC1021 keep them in).
std::string Cp932Text(const std::string& utf8);

// The CRC-16 of the format (polynomial 0xA001, reflected) from seed.
uint16_t DwgCrc(const uint8_t* data, size_t size, uint16_t seed);

} // namespace kel::dwgfile
