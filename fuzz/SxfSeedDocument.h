/*
 * Builds the tables first, then the assemblies, because a feature can only be added to an assembly
 * that already stands in the document. Each feature starts as a zeroed record of its kind's size,
 * patched at the places that need a value and then handed to the document. The curve takes one
 * arc, while the figure and the sheet share a loop over the kinds between them. Some records point
 * into arrays local to the function.
 */
#pragma once
// The seed document of the SXF fuzz targets: a layer, a colour, a line type,
// a width, a font, a curve, a composite figure and a sheet holding one
// feature of every kind (deep copies of records built here), into an empty
// document.
#include "engine/sxf/SfcFile.h"
#include "engine/sxf/SxfFeature.h"
#include "platform/sys/Codec.h"

#include <cstring>
#include <vector>

namespace kel::fuzz {

inline void FillSxfSeedDocument(TSfcDocument& doc, const char* fileName) {
    doc.fileName = fileName;
    doc.author = ToAnsi("作成者").bytes();
    TLayer_Struct layer{};
    SetSxfText(layer.name, ToAnsi("レイヤ").bytes());
    layer.lflag = 1;
    doc.layers.push_back(layer);
    doc.userColours.push_back({10, 20, 30});
    TUserdefined_Linetype_Struct lt{};
    SetSxfText(lt.name, "dash");
    lt.segment = 2;
    lt.pitch[0] = 3;
    lt.pitch[1] = 1.5;
    doc.userLinetypes.push_back(lt);
    doc.widths.push_back(0.25);
    TText_Font_Struct font{};
    SetSxfText(font.name, "gothic");
    doc.fonts.push_back(font);
    const int32_t one = 1;
    double xs[3] = {0, 1.5, -2e-3}, ys[3] = {4, 5, 6};
    int32_t ids[2] = {1, 2};
    // The zero fill leaves fields not set below at 0 and pointers null. The returned vector owns
    // the record's own bytes but not the arrays it may point to.
    auto build = [&](TFeatureType kind) {
        std::vector<unsigned char> rec(size_t(SxfFeatureRecordSize(kind)), 0);
        void* p = rec.data();
        // Layer 0, as left by the zero fill, would fall outside the 1 to 256 that
        // ReadThroughSxfLibrary checks for.
        SetFeatureLayer(kind, p, 1);
        if (kind == fnFILL_AREA_STYLE_HATCHING)
            std::memcpy(static_cast<char*>(p) + 4, &one, 4);
        SetFeatureColor(kind, p, 1);
        SetFeatureLineType(kind, p, 1);
        SetFeatureFont(kind, p, 1);
        const bool header = (kind >= fnLINE && kind <= fnPOLYLINE) || kind == fnSPLINE ||
                            (kind >= fnLINEAR_DIMENSION && kind <= fnBALLOON);
        if (header)
            std::memcpy(static_cast<char*>(p) + 12, &one, 4);
        // Byte offset of one more int to set to 1; -1 marks the kinds that have none.
        const int outAt = kind == fnFILL_AREA_STYLE_HATCHING   ? 184
                          : kind == fnEXTERNALLY_DEFINED_HATCH ? 264
                          : kind == fnFILL_AREA_STYLE_COLOUR   ? 8
                          : kind == fnFILL_AREA_STYLE_TILES    ? 344
                                                               : -1;
        if (outAt >= 0)
            std::memcpy(static_cast<char*>(p) + outAt, &one, 4);
        if (kind == fnFILL_AREA_STYLE_TILES)
            std::memcpy(static_cast<char*>(p) + 264, &one, 4);
        if (kind == fnFILL_AREA_STYLE_COLOUR) {
            auto& r = *static_cast<TFillArea_Style_Colour_Struct*>(p);
            // The count must match the length of ids, as 3 below must match xs and ys.
            r.number = 2;
            r.in_id = ids;
        }
        if (kind == fnPOLYLINE) {
            auto& r = *static_cast<TPolyline_Struct*>(p);
            r.number = 3;
            r.x = xs;
            r.y = ys;
        }
        // A P21 string doubles both the apostrophe and the backslash, and this text holds one of
        // each.
        if (kind == fnTEXT)
            SetSxfText(static_cast<TText_Struct*>(p)->str, "it's \\ ok");
        return rec;
    };
    TSfcAssembly curve;
    curve.kind = sxfAsmCurve;
    curve.curve = {1, 1, 1, 1};
    doc.curves.push_back(std::move(curve));
    auto r = build(fnARC);
    // The local curve was moved from, so the arc goes to the one held by the document.
    doc.AddFeature(doc.curves.back(), fnARC, r.data());
    TSfcAssembly sfig;
    sfig.kind = sxfAsmSfig;
    SetSxfText(sfig.sfig.name, "part");
    sfig.sfig.flag = 1;
    doc.sfigs.push_back(std::move(sfig));
    TSfcAssembly sheet;
    sheet.kind = sxfAsmSheet;
    SetSxfText(sheet.sheet.name, "sheet");
    sheet.sheet.SheetType = 2;
    sheet.sheet.orient = 1;
    doc.sheets.push_back(std::move(sheet));
    for (int k = fnLINE; k < kSxfFeatureKinds; ++k) {
        auto rec = build(TFeatureType(k));
        // Odd kinds go to the figure, even ones to the sheet.
        doc.AddFeature(k % 2 ? doc.sfigs.back() : doc.sheets.back(), TFeatureType(k), rec.data());
    }
}

} // namespace kel::fuzz
