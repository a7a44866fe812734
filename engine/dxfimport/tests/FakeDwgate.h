#pragma once
// A scripted Dwgate backend for the importers' tests: PDF documents of
// given page sizes with an optional password, rendering a known pattern,
// and counting what is open so that leaks show.
#include "platform/dwgate/Dwgate.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kel::dwgtest {

struct TFakePdf {
    int32_t OpenCode = kPdfOk;              // what opening gives when not protected
    std::string Password;                   // ANSI bytes; empty: none
    std::vector<std::pair<int, int>> Pages; // width, height in pixels at 72 dpi
    std::vector<int32_t> ImageDpi;          // per page, 0 for none
    int32_t RenderCode = kPdfOk;
};

class TFakeDwgate : public IDwgate {
public:
    std::map<std::string, TFakePdf> Files;
    std::set<TPdfDoc> Docs;
    std::set<TPdfBitmap> Bitmaps;
    std::vector<std::string> Calls; // "render 2 @300" ...

    // ---- the scripted drawing: calls recorded in order; RaiseAt names the
    // call that raises; each table and the model space give their entries.
    std::vector<std::string> DwgCalls;
    std::string RaiseAt;
    std::vector<std::u16string> EntityNames;
    // Per entity (index from 0): layer, colour and geometry.
    struct TEnt {
        std::u16string Layer = u"0";
        int32_t Color = 7;
        TDwgPoint P1, P2;
        double R = 0, Start = 0, End = 0;
        int32_t Flag = 0;
        std::u16string Class; // empty: derived from the DXF name
        std::u16string LineType = u"ByLayer";
        int32_t LW = -1;
        std::u16string Style = u"Standard";
        std::vector<TDwgPoint> Pts; // polylines, faces, solids, mesh vertices
        bool Closed = false;
        int32_t Invisible = 0;
        double Ratio = 1;
        TDwgText Text;
        std::vector<TOdaFace> Faces;
        TDwgSpline Spline;
        int32_t HatchType = 0;
        std::vector<double> Bulges;
        std::u16string Image; // a raster's file name as stored
        TDwgPoint P3;         // a raster's V vector
    };
    std::vector<TEnt> Ents;
    std::vector<TDwgLayerRecord> Layers;
    // Line types and text styles; when empty, TableEntries plain entries.
    std::vector<TDwgLinetypeRecord> Linetypes;
    std::vector<TDwgTextStyleRecord> Styles;
    int TableEntries = 2;
    bool Decoder = true;
    bool Destroyed = false;
    TDwgProgressPos Pos;

    void odaSetProgressProc(TDwgProgressText, TDwgProgressPos pos, TDwgProgressFinish) override {
        DwgCalls.push_back(pos ? "progress" : "progress off");
        Pos = pos;
    }
    void odaSetWarnMessageProc(TDwgWarnProc p) override { DwgCalls.push_back(p ? "warn" : "warn off"); }
    TDwgHandle odaOpenDWG(const std::string&) override {
        Call("open");
        Destroyed = false;
        return 77;
    }
    void odaAudit(TDwgHandle) override { Call("audit"); }
    void odaDestroyDWG(TDwgHandle h) override {
        DwgCalls.push_back("destroy " + std::to_string(h));
        Destroyed = true;
    }
    void odaSetIoState(TDwgHandle, int32_t s, bool on) override {
        Call("io " + std::to_string(s) + (on ? " on" : " off"));
    }
    void odaDisabledUndoRecording(TDwgHandle, bool) override { Call("noundo"); }
    void odaExplodeKel(TDwgHandle, bool) override { Call("explode"); }
    void odaPurgeAll(TDwgHandle, bool) override { Call("purge"); }
    double LtScale = 1;
    double odaGetLTSCALE(TDwgHandle) override { return LtScale; }
    int16_t odaGetLWDEFALUT(TDwgHandle) override { return -1; }
    void odaEnumLinetypeTbl(TDwgHandle, const TDwgEnumProc& p) override {
        Table("linetypes", p, Linetypes.empty() ? TableEntries : int(Linetypes.size()));
    }
    void odaEnumTextStyleTbl(TDwgHandle, const TDwgEnumProc& p) override {
        Table("styles", p, Styles.empty() ? TableEntries : int(Styles.size()));
    }
    TDwgLinetypeRecord odaGetLinetypeRecord(TDwgHandle, TDwgHandle l) override {
        return Linetypes.empty() ? TDwgLinetypeRecord{u"Continuous", {}, {}} : Linetypes.at(size_t(l - 1));
    }
    TDwgTextStyleRecord odaGetTextStyleRecord(TDwgHandle, TDwgHandle l) override {
        if (Styles.empty()) {
            TDwgTextStyleRecord r;
            r.Name = u"Standard";
            r.FontName = u"ＭＳ ゴシック";
            return r;
        }
        return Styles.at(size_t(l - 1));
    }
    std::u16string odaGetClassName(TDwgHandle h, TDwgHandle e) override {
        return e <= Ents.size() && !E(e).Class.empty() ? E(e).Class : IDwgate::odaGetClassName(h, e);
    }
    std::u16string odaGetLinetype(TDwgHandle, TDwgHandle e) override { return E(e).LineType; }
    int32_t odaGetLineWeight(TDwgHandle, TDwgHandle e) override { return E(e).LW; }
    std::u16string odaGetTextStyle(TDwgHandle, TDwgHandle e) override { return E(e).Style; }
    void odaGetEllipseEntity(TDwgHandle, TDwgHandle e, TDwgPoint& c, TDwgPoint& axis, double& ratio,
                             double& s, double& en, int32_t& f) override {
        c = E(e).P1;
        axis = E(e).P2;
        ratio = E(e).Ratio;
        s = E(e).Start;
        en = E(e).End;
        f = E(e).Flag;
    }
    void odaGetLwPolylineEntity(TDwgHandle, TDwgHandle e, std::vector<TDwgPoint>& p, bool& closed) override {
        p = E(e).Pts;
        closed = E(e).Closed;
    }
    void odaGet2dPolylineEntity(TDwgHandle h, TDwgHandle e, std::vector<TDwgPoint>& p,
                                bool& closed) override {
        odaGetLwPolylineEntity(h, e, p, closed);
    }
    void odaGet3dPolylineEntity(TDwgHandle h, TDwgHandle e, std::vector<TDwgPoint>& p,
                                bool& closed) override {
        odaGetLwPolylineEntity(h, e, p, closed);
    }
    int32_t odaGet3dFaceEntity(TDwgHandle, TDwgHandle e, TDwgPoint (&p)[4], int32_t& invisible) override {
        const auto& q = E(e).Pts;
        for (size_t i = 0; i < 4 && i < q.size(); ++i)
            p[i] = q[i];
        invisible = E(e).Invisible;
        return int32_t(q.size());
    }
    void odaGetPolyFaceMeshEntity(TDwgHandle, TDwgHandle e, std::vector<TDwgPoint>& v,
                                  std::vector<TOdaFace>& f) override {
        v = E(e).Pts;
        f = E(e).Faces;
    }
    void odaGetSolidEntity(TDwgHandle, TDwgHandle e, std::vector<TDwgPoint>& p) override { p = E(e).Pts; }
    void odaGetXLineEntity(TDwgHandle, TDwgHandle e, TDwgPoint& base, TDwgPoint& dir) override {
        base = E(e).P1;
        dir = E(e).P2;
    }
    void odaGetRayEntity(TDwgHandle h, TDwgHandle e, TDwgPoint& base, TDwgPoint& dir) override {
        odaGetXLineEntity(h, e, base, dir);
    }
    void odaGetTextEntity(TDwgHandle, TDwgHandle e, TDwgText& t) override { t = E(e).Text; }
    void odaGetSplineEntity(TDwgHandle, TDwgHandle e, TDwgSpline& s) override { s = E(e).Spline; }
    int32_t odaGetHatchEntityType(TDwgHandle, TDwgHandle e) override { return E(e).HatchType; }
    void odaGetHatchEntity(TDwgHandle, TDwgHandle e, std::vector<TDwgPoint>& p,
                           std::vector<double>& b) override {
        p = E(e).Pts;
        b = E(e).Bulges;
    }
    void odaGetHatchEntityArc(TDwgHandle, TDwgHandle e, TDwgPoint& c, double& r, double& s,
                              double& en) override {
        c = E(e).P1;
        r = E(e).R;
        s = E(e).Start;
        en = E(e).End;
    }
    void odaGetHatchEntityEllipse(TDwgHandle h, TDwgHandle e, TDwgPoint& c, TDwgPoint& axis, double& ratio,
                                  double& s, double& en) override {
        int32_t f = 0;
        odaGetEllipseEntity(h, e, c, axis, ratio, s, en, f);
    }
    void odaGetRasterEntity(TDwgHandle, TDwgHandle e, std::u16string& file, TDwgPoint& o, TDwgPoint& u,
                            TDwgPoint& v) override {
        file = E(e).Image;
        o = E(e).P1;
        u = E(e).P2;
        v = E(e).P3;
    }
    void odaGetTextEntityBounds(TDwgHandle, TDwgHandle e, TDwgPoint& a, TDwgPoint& b) override {
        a = E(e).Text.Pos;
        b = E(e).Text.Pos2;
    }
    void odaEnumLayerTbl2(TDwgHandle, const TDwgEnumProc& p) override {
        Call("layers");
        for (size_t i = 0; i < Layers.size(); ++i)
            if (p(TDwgHandle(i + 1)) == 0)
                break;
    }
    TDwgLayerRecord odaGetLayerRecord(TDwgHandle, TDwgHandle l) override { return Layers.at(size_t(l - 1)); }
    std::u16string odaGetLayer(TDwgHandle, TDwgHandle e) override { return E(e).Layer; }
    int32_t odaGetColorNo(TDwgHandle, TDwgHandle e) override { return E(e).Color; }
    void odaGetLineEntity(TDwgHandle, TDwgHandle e, TDwgPoint& a, TDwgPoint& b) override {
        a = E(e).P1;
        b = E(e).P2;
    }
    void odaGetPointEntity(TDwgHandle, TDwgHandle e, TDwgPoint& p) override { p = E(e).P1; }
    void odaGetCircleEntity(TDwgHandle, TDwgHandle e, TDwgPoint& c, double& r, int32_t& f) override {
        c = E(e).P1;
        r = E(e).R;
        f = E(e).Flag;
    }
    void odaGetArcEntity(TDwgHandle, TDwgHandle e, TDwgPoint& c, double& r, double& s, double& en,
                         int32_t& f) override {
        c = E(e).P1;
        r = E(e).R;
        s = E(e).Start;
        en = E(e).End;
        f = E(e).Flag;
    }
    void odaEnumModelSpaceEntity(TDwgHandle, const TDwgEnumProc& p) override {
        Call("entities");
        for (size_t i = 0; i < EntityNames.size(); ++i)
            if (p(TDwgHandle(i + 1)) == 0)
                break;
    }
    std::u16string odaGetDxfName(TDwgHandle, TDwgHandle e) override { return EntityNames.at(size_t(e - 1)); }
    bool DwgDecoderAvailable() const override { return Decoder; }

    int32_t pdfCreateDoc(TPdfDoc& doc, const std::string& file,
                         const std::optional<std::string>& password) override {
        doc = 0;
        auto it = Files.find(file);
        if (it == Files.end())
            return kPdfCannotOpen;
        if (!it->second.Password.empty() && (!password || *password != it->second.Password))
            return kPdfPassword;
        if (it->second.OpenCode != kPdfOk)
            return it->second.OpenCode;
        auto* d = new TDoc{&it->second, -1};
        doc = reinterpret_cast<TPdfDoc>(d);
        Docs.insert(doc);
        return kPdfOk;
    }
    void pdfFreeDoc(TPdfDoc doc) override {
        if (Docs.erase(doc))
            delete reinterpret_cast<TDoc*>(doc);
    }
    int32_t pdfGetPageCount(TPdfDoc doc) override { return int32_t(D(doc)->Pdf->Pages.size()); }
    int32_t pdfOpenPage(TPdfDoc doc, int32_t page) override {
        TDoc* d = D(doc);
        if (page < 0 || page >= int32_t(d->Pdf->Pages.size()))
            return kPdfPage;
        d->Page = page;
        return kPdfOk;
    }
    int32_t pdfGetPageImageDpi(TPdfDoc doc) override {
        TDoc* d = D(doc);
        return d->Page >= 0 && size_t(d->Page) < d->Pdf->ImageDpi.size() ? d->Pdf->ImageDpi[size_t(d->Page)]
                                                                         : 0;
    }
    int32_t pdfRenderBitmap_dpi(TPdfDoc doc, TPdfBitmap& bitmap, int32_t dpi, int32_t) override {
        TDoc* d = D(doc);
        Calls.push_back("render " + std::to_string(d->Page) + " @" + std::to_string(dpi));
        if (d->Pdf->RenderCode != kPdfOk)
            return d->Pdf->RenderCode;
        const auto [w, h] = d->Pdf->Pages.at(size_t(d->Page));
        return Make(bitmap, w * dpi / 72, h * dpi / 72);
    }
    int32_t pdfRenderBitmap_size(TPdfDoc doc, TPdfBitmap& bitmap, int32_t size, int32_t) override {
        TDoc* d = D(doc);
        Calls.push_back("thumb " + std::to_string(d->Page) + " " + std::to_string(size));
        const auto [w, h] = d->Pdf->Pages.at(size_t(d->Page));
        const int side = std::max(w, h);
        return Make(bitmap, std::max(1, w * size / side), std::max(1, h * size / side));
    }
    const std::uint8_t* pdfBitmap_GetBuffer(TPdfBitmap b) override { return B(b)->Data.data(); }
    int32_t pdfBitmap_GetWidth(TPdfBitmap b) override { return B(b)->W; }
    int32_t pdfBitmap_GetHeight(TPdfBitmap b) override { return B(b)->H; }
    int32_t pdfBitmap_GetStride(TPdfBitmap b) override { return B(b)->W * 4 + 8; }
    void pdfBitmap_Destroy(TPdfBitmap b) override {
        if (Bitmaps.erase(b))
            delete reinterpret_cast<TBmp*>(b);
    }
    ~TFakeDwgate() override {
        for (auto d : Docs)
            delete reinterpret_cast<TDoc*>(d);
        for (auto b : Bitmaps)
            delete reinterpret_cast<TBmp*>(b);
    }

    // The pattern: blue x, green y, red 0x40, alpha 0xFF; rows padded by 8 bytes.
    static uint32_t PatternBgr(int x, int y) {
        return uint32_t(x & 255) | uint32_t(y & 255) << 8 | 0x40u << 16;
    }

private:
    const TEnt& E(TDwgHandle e) const {
        static const TEnt none;
        return size_t(e - 1) < Ents.size() ? Ents[size_t(e - 1)] : none;
    }
    void Call(const std::string& c) {
        DwgCalls.push_back(c);
        if (Pos)
            (void)Pos(1, 2);
        if (!RaiseAt.empty() && c.rfind(RaiseAt, 0) == 0)
            throw EDwgateError("scripted failure at " + c);
    }
    void Table(const char* name, const TDwgEnumProc& p, int entries) {
        Call(name);
        for (int i = 0; i < entries; ++i)
            if (p(TDwgHandle(i + 1)) == 0)
                break;
    }
    struct TDoc {
        TFakePdf* Pdf;
        int Page;
    };
    struct TBmp {
        int W, H;
        std::vector<std::uint8_t> Data;
    };
    TDoc* D(TPdfDoc doc) { return reinterpret_cast<TDoc*>(doc); }
    TBmp* B(TPdfBitmap b) { return reinterpret_cast<TBmp*>(b); }
    int32_t Make(TPdfBitmap& bitmap, int w, int h) {
        auto* b = new TBmp{w, h, std::vector<std::uint8_t>(size_t(w * 4 + 8) * size_t(h), 0xEE)};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = b->Data.data() + size_t(y) * size_t(w * 4 + 8) + size_t(x) * 4;
                p[0] = std::uint8_t(x);
                p[1] = std::uint8_t(y);
                p[2] = 0x40;
                p[3] = 0xFF;
            }
        bitmap = reinterpret_cast<TPdfBitmap>(b);
        Bitmaps.insert(bitmap);
        return kPdfOk;
    }
};

} // namespace kel::dwgtest
