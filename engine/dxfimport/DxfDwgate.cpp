#include "engine/dxfimport/DxfDwgate.h"

#include "engine/dxfimport/DxfRecords.h"
#include "platform/sys/Codec.h"

#include <cmath>
#include <map>
#include <vector>

namespace kel {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

struct TDxfEntity {
    std::string Name, Layer = "0";
    int32_t Color = 256;
    TDwgPoint P1, P2;
    double R = 0, Start = 0, End = 360;
    int32_t Flag = 0;
};

struct TDxfDrawing {
    std::vector<TDwgLayerRecord> Layers;
    std::vector<TDxfEntity> Entities;
    double LtScale = 1;
    bool Utf8 = false;
};

std::string Text(const TDxfDrawing& d, std::string_view bytes) {
    return d.Utf8 ? std::string(bytes) : FromAnsi(bytes);
}

// The records of the file: the layer table, the entities of the ENTITIES
// section, and $LTSCALE.
std::unique_ptr<TDxfDrawing> Parse(const std::string& file) {
    TDxfStream s(file);
    auto d = std::make_unique<TDxfDrawing>();
    TDxfInRec r;
    std::string section, table, var;
    TDwgLayerRecord* layer = nullptr;
    TDxfEntity* ent = nullptr;
    bool inLayer = false;
    while (!s.Eof() && s.ReadOneRecord(r)) {
        if (r.GrpCode == 0) {
            const std::string_view v = r.lpData;
            layer = nullptr;
            ent = nullptr;
            inLayer = false;
            if (v == "SECTION" || v == "ENDSEC") {
                section.clear();
                continue;
            }
            if (section == "TABLES") {
                if (v == "TABLE")
                    table.clear();
                else if (v == "LAYER" && table == "LAYER") {
                    d->Layers.emplace_back();
                    layer = &d->Layers.back();
                    inLayer = true;
                }
            } else if (section == "ENTITIES" && v != "EOF") {
                d->Entities.emplace_back();
                ent = &d->Entities.back();
                ent->Name = std::string(v);
            }
            continue;
        }
        if (r.GrpCode == 2 && section.empty()) {
            section = std::string(r.lpData);
            continue;
        }
        if (section == "HEADER") {
            if (r.GrpCode == 9)
                var = std::string(r.lpData);
            else if (var == "$ACADVER" && r.GrpCode == 1)
                d->Utf8 = r.lpData >= std::string_view("AC1021");
            else if (var == "$LTSCALE" && r.GrpCode == 40)
                d->LtScale = s.StrToFloat(r);
        } else if (section == "TABLES") {
            if (!inLayer) {
                if (r.GrpCode == 2 && table.empty())
                    table = std::string(r.lpData);
                continue;
            }
            switch (r.GrpCode) {
            case 2:
                layer->Name = Utf8ToUtf16(Text(*d, r.lpData));
                break;
            case 6:
                layer->LineType = Utf8ToUtf16(Text(*d, r.lpData));
                break;
            case 62: {
                const int32_t c = s.StrToInt(r);
                layer->ColNo = std::abs(c);
                if (c < 0)
                    layer->State |= 1;
                break;
            }
            case 70:
                if (s.StrToInt(r) & 1)
                    layer->State |= 2;
                break;
            case 370:
                layer->LW = s.StrToInt(r);
                break;
            default:
                break;
            }
        } else if (ent) {
            switch (r.GrpCode) {
            case 8:
                ent->Layer = Text(*d, r.lpData);
                break;
            case 62:
                ent->Color = s.StrToInt(r);
                break;
            case 10:
                ent->P1.X = s.StrToFloat(r);
                break;
            case 20:
                ent->P1.Y = s.StrToFloat(r);
                break;
            case 30:
                ent->P1.Z = s.StrToFloat(r);
                break;
            case 11:
                ent->P2.X = s.StrToFloat(r);
                break;
            case 21:
                ent->P2.Y = s.StrToFloat(r);
                break;
            case 31:
                ent->P2.Z = s.StrToFloat(r);
                break;
            case 40:
                ent->R = s.StrToFloat(r);
                break;
            case 50:
                ent->Start = s.StrToFloat(r);
                break;
            case 51:
                ent->End = s.StrToFloat(r);
                break;
            default:
                break;
            }
        }
    }
    return d;
}

class TDxfDwgate final : public IDwgate {
public:
    TDxfDwgate() : FSystem(NewSystemDwgate()) {}

    void odaSetProgressProc(TDwgProgressText, TDwgProgressPos pos, TDwgProgressFinish) override {
        FPos = pos;
    }
    void odaSetWarnMessageProc(TDwgWarnProc) override {}
    TDwgHandle odaOpenDWG(const std::string& file) override {
        std::unique_ptr<TDxfDrawing> d;
        try {
            d = Parse(file);
        } catch (const EKelError& e) {
            throw EDwgateError(e.what());
        }
        const TDwgHandle h = ++FNext;
        FDrawings[h] = std::move(d);
        return h;
    }
    void odaAudit(TDwgHandle h) override { (void)D(h); }
    void odaDestroyDWG(TDwgHandle h) override { FDrawings.erase(h); }
    void odaSetIoState(TDwgHandle h, int32_t, bool) override { (void)D(h); }
    void odaDisabledUndoRecording(TDwgHandle h, bool) override { (void)D(h); }
    void odaExplodeKel(TDwgHandle h, bool) override { (void)D(h); }
    void odaPurgeAll(TDwgHandle h, bool) override { (void)D(h); }
    double odaGetLTSCALE(TDwgHandle h) override { return D(h).LtScale; }
    int16_t odaGetLWDEFALUT(TDwgHandle) override { return -1; }
    void odaEnumLinetypeTbl(TDwgHandle h, const TDwgEnumProc&) override { (void)D(h); }
    void odaEnumTextStyleTbl(TDwgHandle h, const TDwgEnumProc&) override { (void)D(h); }
    void odaEnumLayerTbl2(TDwgHandle h, const TDwgEnumProc& p) override {
        const TDxfDrawing& d = D(h);
        for (size_t i = 0; i < d.Layers.size(); ++i)
            if (p(TDwgHandle(i + 1)) == 0)
                return;
    }
    void odaEnumModelSpaceEntity(TDwgHandle h, const TDwgEnumProc& p) override {
        const TDxfDrawing& d = D(h);
        const int64_t n = int64_t(d.Entities.size());
        for (int64_t i = 0; i < n; ++i) {
            if (FPos && (i & 1023) == 0 && FPos(i, n) == 0)
                return;
            if (p(TDwgHandle(i + 1)) == 0)
                return;
        }
    }
    std::u16string odaGetDxfName(TDwgHandle h, TDwgHandle e) override { return Utf8ToUtf16(E(h, e).Name); }
    TDwgLayerRecord odaGetLayerRecord(TDwgHandle h, TDwgHandle l) override {
        const TDxfDrawing& d = D(h);
        if (l == 0 || l > d.Layers.size())
            throw EDwgateError("invalid layer");
        return d.Layers[l - 1];
    }
    std::u16string odaGetLayer(TDwgHandle h, TDwgHandle e) override { return Utf8ToUtf16(E(h, e).Layer); }
    int32_t odaGetColorNo(TDwgHandle h, TDwgHandle e) override { return E(h, e).Color; }
    void odaGetLineEntity(TDwgHandle h, TDwgHandle e, TDwgPoint& a, TDwgPoint& b) override {
        a = E(h, e).P1;
        b = E(h, e).P2;
    }
    void odaGetPointEntity(TDwgHandle h, TDwgHandle e, TDwgPoint& p) override { p = E(h, e).P1; }
    void odaGetCircleEntity(TDwgHandle h, TDwgHandle e, TDwgPoint& c, double& r, int32_t& f) override {
        c = E(h, e).P1;
        r = E(h, e).R;
        f = E(h, e).Flag;
    }
    void odaGetArcEntity(TDwgHandle h, TDwgHandle e, TDwgPoint& c, double& r, double& s, double& en,
                         int32_t& f) override {
        const TDxfEntity& x = E(h, e);
        c = x.P1;
        r = x.R;
        s = x.Start * kDegree;
        en = x.End * kDegree;
        f = x.Flag;
    }

    int32_t pdfCreateDoc(TPdfDoc& doc, const std::string& file,
                         const std::optional<std::string>& pw) override {
        return FSystem->pdfCreateDoc(doc, file, pw);
    }
    void pdfFreeDoc(TPdfDoc doc) override { FSystem->pdfFreeDoc(doc); }
    int32_t pdfGetPageCount(TPdfDoc doc) override { return FSystem->pdfGetPageCount(doc); }
    int32_t pdfOpenPage(TPdfDoc doc, int32_t page) override { return FSystem->pdfOpenPage(doc, page); }
    int32_t pdfGetPageImageDpi(TPdfDoc doc) override { return FSystem->pdfGetPageImageDpi(doc); }
    int32_t pdfRenderBitmap_dpi(TPdfDoc doc, TPdfBitmap& b, int32_t dpi, int32_t f) override {
        return FSystem->pdfRenderBitmap_dpi(doc, b, dpi, f);
    }
    int32_t pdfRenderBitmap_size(TPdfDoc doc, TPdfBitmap& b, int32_t size, int32_t f) override {
        return FSystem->pdfRenderBitmap_size(doc, b, size, f);
    }
    const std::uint8_t* pdfBitmap_GetBuffer(TPdfBitmap b) override { return FSystem->pdfBitmap_GetBuffer(b); }
    int32_t pdfBitmap_GetWidth(TPdfBitmap b) override { return FSystem->pdfBitmap_GetWidth(b); }
    int32_t pdfBitmap_GetHeight(TPdfBitmap b) override { return FSystem->pdfBitmap_GetHeight(b); }
    int32_t pdfBitmap_GetStride(TPdfBitmap b) override { return FSystem->pdfBitmap_GetStride(b); }
    void pdfBitmap_Destroy(TPdfBitmap b) override { FSystem->pdfBitmap_Destroy(b); }
    bool DwgDecoderAvailable() const override { return false; }

private:
    const TDxfDrawing& D(TDwgHandle h) const {
        auto it = FDrawings.find(h);
        if (it == FDrawings.end())
            throw EDwgateError("invalid drawing handle");
        return *it->second;
    }
    const TDxfEntity& E(TDwgHandle h, TDwgHandle e) const {
        const TDxfDrawing& d = D(h);
        if (e == 0 || e > d.Entities.size())
            throw EDwgateError("invalid entity handle");
        return d.Entities[e - 1];
    }

    std::unique_ptr<IDwgate> FSystem;
    std::map<TDwgHandle, std::unique_ptr<TDxfDrawing>> FDrawings;
    TDwgHandle FNext = 0;
    TDwgProgressPos FPos;
};

} // namespace

std::unique_ptr<IDwgate> NewDxfDwgate() {
    return std::make_unique<TDxfDwgate>();
}

} // namespace kel
