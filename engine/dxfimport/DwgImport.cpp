#include "engine/dxfimport/DwgImport.h"

#include "engine/dov/canvas/DovCanvas.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/dxfimport/DxfDwgate.h"
#include "engine/dxfimport/DxfImport.h"
#include "engine/dxfimport/ImportLog.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <cmath>
#include <filesystem>
#include <new>

namespace kel {

namespace {

namespace fs = std::filesystem;

std::string LowerExt(const std::string& name) {
    std::string e = fs::path(name).extension().string();
    for (char& c : e)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return e;
}

struct TSystemLayer {
    int32_t No;
    const char* Name;
    int32_t Color;
};
// Created in every drawing before any entity (0 and 1 exist already).
constexpr TSystemLayer kDwgSystemLayers[] = {
    {4089, "Lu_LWCN_HTXT", 7}, {4090, "Lu_TIN_TRANS", 171}, {4091, "Lu_HICN", 1},   {4092, "Lu_LWCN", 7},
    {4093, "Lu_TIN", 4},       {4094, "Lu_TIN_OUTER", 33},  {4095, "Lu_YOUCHI", 7}, {4087, "Lu_HATA", 7}};

class EStop : public std::exception {};

std::string DwgInCodeText(int32_t code) {
    switch (code) {
    case kDxfInReloadMemory:
        return "ERROR:図面表示に必要なメモリが足りません";
    case kDxfInFileError:
        return "ERROR:ファイル入出力エラー";
    case kDxfInMemory:
        return "ERROR:図面読み込みに必要なメモリが足りません";
    default:
        return "ERROR:原因不明のエラー";
    }
}

} // namespace

TKelDwgIn::TKelDwgIn(IDwgate& gate) : FGate(gate) {}

TKelDwgIn::~TKelDwgIn() {
    if (FOdaHandle) {
        try {
            FGate.odaDestroyDWG(FOdaHandle);
        } catch (...) {
        }
    }
}

void TKelDwgIn::SetDwgFile(const std::string& name) {
    FDwgFile = name;
    if (FDovFile.empty())
        FDovFile = fs::path(name).replace_extension(".DOV").string();
}

bool TKelDwgIn::Stopped() const {
    return FIProgress && FIProgress->ProgressTerminated();
}

void TKelDwgIn::ResetSub() {
    if (!FSubProgress)
        return;
    FSubProgress->SetText(u"");
    FSubProgress->SetLimit(100);
    FSubProgress->SetPosition(0);
}

void TKelDwgIn::ProgressText(const std::string& text) {
    if (FIProgress)
        if (IBrelProgressItem* i = FIProgress->GetProgress(0))
            i->SetText(Utf8ToUtf16(text));
}

void TKelDwgIn::Step(const char* section, const char* text) {
    FMsgList.SetSection(section);
    ProgressText(text);
}

void TKelDwgIn::Done(int64_t position) {
    if (FIProgress)
        if (IBrelProgressItem* i = FIProgress->GetProgress(0))
            i->SetPosition(position);
    ResetSub();
}

void TKelDwgIn::BeginDrawing(const std::string& title) {
    std::error_code ec;
    fs::remove(fs::path(FDovFile).replace_extension(".lux"), ec);
    FLTScale = FGate.odaGetLTSCALE(FOdaHandle);
    const int16_t lw = FGate.odaGetLWDEFALUT(FOdaHandle);
    FLWDefault = lw < 0 ? int16_t(13) : lw;
    FDovCanvas = std::make_unique<TDovCanvas>();
    FDovCanvas->StrHeightMode = 1;
    FDovCanvas->BeginWriteData(Utf8ToUtf16(FDovFile), Utf8ToUtf16(title));
    FWriting = true;
    for (const TSystemLayer& l : kDwgSystemLayers)
        FDovCanvas->addLayerNo(l.No, l.Name, l.Color, 0, true, true, false, 0);
}

static std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

// A DWG angle (counter-clockwise from X) as an angle of the drawing, in [0, 2π).
static double DrawingAngle(double a) {
    constexpr double kTwoPi = 2 * 3.14159265358979323846;
    double r = std::fmod(kTwoPi / 4 - a, kTwoPi);
    if (r < 0)
        r += kTwoPi;
    return r;
}

void TKelDwgIn::LayerRecord(TDwgHandle layer) {
    const TDwgLayerRecord r = FGate.odaGetLayerRecord(FOdaHandle, layer);
    const std::string name = Utf16ToUtf8(r.Name);
    FByLayer[name] = r;
    const std::string key = Upper(name);
    for (const TSystemLayer& l : kDwgSystemLayers)
        if (Upper(l.Name) == key)
            FLayerNos[key] = l.No;
    if (key == "SYSLAYER")
        FLayerNos[key] = 0;
    else if (key == "SYSLAYER_RST")
        FLayerNos[key] = 1;
}

int32_t TKelDwgIn::LayerNo(const std::string& name) {
    const std::string key = Upper(name);
    if (auto it = FLayerNos.find(key); it != FLayerNos.end())
        return it->second;
    auto info = FByLayer.find(name);
    if (info == FByLayer.end()) {
        FMsgList.Add("未定義の画層" + name + "を使用しています - SYSLAYERとして扱います");
        return FLayerNos[key] = 0;
    }
    if (FLayersFull)
        return FLayerNos[key] = 0;
    if (FNextLayer >= LU_HATA) {
        FLayersFull = true;
        FMsgList.Add("画層数が制限を超えました - 以後の画層はすべてSYSLAYERとして扱います");
        return FLayerNos[key] = 0;
    }
    const int32_t no = FNextLayer++;
    const TDwgLayerRecord& r = info->second;
    if (r.State & 2)
        FMsgList.Add("フリーズされた画層は非表示として扱います");
    FDovCanvas->addLayerNo(no, ToAnsi(name), r.ColNo, 0, (r.State & 3) == 0, true, false, 0);
    return FLayerNos[key] = no;
}

bool TKelDwgIn::ValueOk(const TDwgPoint& c, double radius) {
    if (std::fabs(c.X) >= 1e15 || std::fabs(c.Y) >= 1e15) {
        FMsgList.Add("座標が異常値の図形を削除しました");
        return false;
    }
    if (!(std::fabs(radius) < 1e15)) {
        FMsgList.Add("半径が異常値の図形を削除しました");
        return false;
    }
    return true;
}

void TKelDwgIn::Entity(TDwgHandle entity) {
    const std::string dxf = Utf16ToUtf8(FGate.odaGetDxfName(FOdaHandle, entity));
    FMsgList.SetSection(dxf);
    const std::string kind = Upper(dxf);
    if (kind != "LINE" && kind != "CIRCLE" && kind != "ARC" && kind != "POINT") {
        // The other kinds are not converted by this build.
        FMsgList.Add("未対応の図形");
        return;
    }
    FDovCanvas->SetLayerNo(LayerNo(Utf16ToUtf8(FGate.odaGetLayer(FOdaHandle, entity))));
    FDovCanvas->LineNo = 0;
    FDovCanvas->Color = FGate.odaGetColorNo(FOdaHandle, entity);
    const double f = FFactor;
    if (kind == "POINT") {
        TDwgPoint p;
        FGate.odaGetPointEntity(FOdaHandle, entity, p);
        TPointXColor c;
        c.Pnt.dX = p.Y * f;
        c.Pnt.dY = p.X * f;
        c.Pnt.dZ = p.Z * f;
        c.nColor = FDovCanvas->Color;
        c.bPlot = true;
        const int32_t layer = FDovCanvas->LayerNo();
        auto [it, fresh] = FPointLayer.emplace(layer, FPointCloud.size());
        if (fresh)
            FPointCloud.emplace_back(layer, std::vector<TPointXColor>());
        FPointCloud[it->second].second.push_back(c);
        return;
    }
    if (kind == "LINE") {
        TDwgPoint a, b;
        FGate.odaGetLineEntity(FOdaHandle, entity, a, b);
        FDovCanvas->PlotLineZ(a.Y * f, a.X * f, a.Z * f, b.Y * f, b.X * f, b.Z * f);
        return;
    }
    TDwgPoint c;
    double r = 0, start = 0, end = 2 * 3.14159265358979323846;
    int32_t flag = 0;
    if (kind == "CIRCLE")
        FGate.odaGetCircleEntity(FOdaHandle, entity, c, r, flag);
    else
        FGate.odaGetArcEntity(FOdaHandle, entity, c, r, start, end, flag);
    if (!ValueOk(c, r))
        return;
    const double s1 = kind == "CIRCLE" ? 0 : DrawingAngle(end);
    const double s2 = kind == "CIRCLE" ? 2 * 3.14159265358979323846 : DrawingAngle(start);
    FDovCanvas->PlotArcZ(c.Y * f, c.X * f, c.Z * f, r * f, s1, s2, flag != 0 ? 0x10000 : 0);
}

int32_t TKelDwgIn::Execute() {
    FMsgList.Clear();
    const std::string ext = LowerExt(FDwgFile);
    const char* kind = ext == ".dwg" ? "DWGIN" : ext == ".dxf" ? "DXFIN" : nullptr;
    std::error_code ec;
    if (!kind || !fs::is_regular_file(FDwgFile, ec))
        return kDxfInBadInput;
    const fs::path folder = fs::path(FDovFile).parent_path();
    if (FDovFile.empty() || LowerExt(FDovFile) != ".dov" ||
        (!folder.empty() && !fs::is_directory(folder, ec)))
        return kDxfInBadOutput;
    if (ext == ".dwg" && !FGate.DwgDecoderAvailable()) {
        const std::string release = ReadDwgRelease(FDwgFile);
        ImportDebugLog("DWG drawing not decoded (no DWG library), release " +
                       (release.empty() ? std::string("unknown") : release) + ": " + FDwgFile);
        return kDxfInBadInput;
    }

    int32_t result = 0x1000001;
    FFactor = FUnitFlg ? 0.001 : 1.0;
    FByLayer.clear();
    FLayerNos.clear();
    FNextLayer = 10;
    FLayersFull = false;
    FPointCloud.clear();
    FPointLayer.clear();
    if (FIProgress) {
        FIProgress->ProgressStart("進行状況 - " + FDwgFile);
        if (IBrelProgressItem* i = FIProgress->GetProgress(0)) {
            i->SetLimit(100);
            i->SetPosition(0);
        }
        ResetSub();
        FIProgress->Show();
    }
    FMsgList.SetSection(kind);
    bool opened = false; // past AUDIT: closing runs its step
    try {
        FGate.odaSetProgressProc(
            [this](const std::u16string& t) {
                if (FSubProgress)
                    FSubProgress->SetText(t);
            },
            [this](int64_t done, int64_t total) -> int32_t {
                if (!FSubProgress)
                    return -1;
                FSubProgress->SetLimit(total);
                FSubProgress->SetPosition(done);
                return Stopped() ? 0 : -1;
            },
            [this] {
                if (FSubProgress)
                    FSubProgress->SetPosition(FSubProgress->GetLimit());
            });
        FGate.odaSetWarnMessageProc([this](const std::u16string* section, const std::u16string& m) {
            if (section)
                FMsgList.SetSection(Utf16ToUtf8(*section));
            FMsgList.Add(Utf16ToUtf8(m));
        });
        const std::string title =
            std::string(kind) + " from \"" + fs::path(FDwgFile).filename().string() + "\"";
        if (FIProgress)
            FIProgress->EnabledCloseButton(false);
        try {
            Step("OPEN", "図面ファイル読み込み中...");
            FOdaHandle = FGate.odaOpenDWG(FDwgFile);
            Done(10);
            Step("AUDIT", "図面内容確認中...");
            FGate.odaAudit(FOdaHandle);
            Done(20);
        } catch (...) {
            if (FIProgress)
                FIProgress->EnabledCloseButton(true);
            throw;
        }
        opened = true;
        try {
            if (FIProgress)
                FIProgress->EnabledCloseButton(true);
            FGate.odaSetIoState(FOdaHandle, 0, !FIsUnion3DFace);
            FGate.odaSetIoState(FOdaHandle, 1, FSupFullColor);
            FGate.odaDisabledUndoRecording(FOdaHandle, true);
            Step("EXPLODE", "複合図形分解中...");
            FGate.odaExplodeKel(FOdaHandle, true);
            Done(30);
            if (Stopped())
                throw EStop();
            Step("PURGE", "不要項目整理中...");
            FGate.odaPurgeAll(FOdaHandle, true);
            Done(40);
            if (Stopped())
                throw EStop();
            BeginDrawing(title);
            Step("LINETYPE", "線種読み込み中...");
            FGate.odaEnumLinetypeTbl(FOdaHandle, [this](TDwgHandle) { return Stopped() ? 0 : -1; });
            Done(50);
            if (Stopped())
                throw EStop();
            Step("STYLE", "文字種読み込み中...");
            FGate.odaEnumTextStyleTbl(FOdaHandle, [this](TDwgHandle) { return Stopped() ? 0 : -1; });
            Done(60);
            if (Stopped())
                throw EStop();
            Step("LAYER", "画層読み込み中...");
            FGate.odaEnumLayerTbl2(FOdaHandle, [this](TDwgHandle l) {
                if (Stopped())
                    return 0;
                LayerRecord(l);
                return -1;
            });
            Done(70);
            if (Stopped())
                throw EStop();
            Step("ENTITIES", "図形読み込み中...");
            FGate.odaEnumModelSpaceEntity(FOdaHandle, [this](TDwgHandle e) {
                if (Stopped())
                    return 0;
                Entity(e);
                return -1;
            });
            Done(80);
            if (!Stopped())
                result = 0;
        } catch (const EStop&) {
        }
    } catch (const EStop&) {
    } catch (const std::bad_alloc&) {
        result = kDxfInMemory;
    } catch (const EStreamError& e) {
        FMsgList.Add(e.what());
        result = kDxfInFileError;
    } catch (const std::exception& e) {
        FMsgList.Add(e.what());
        result = kDxfInOther;
    }
    // CLOSE
    try {
        if (opened) {
            FMsgList.SetSection("CLOSE");
            ProgressText(Stopped() ? "中断処理中..." : "図面ファイルクローズ中...");
            Done(90);
        }
        if (FOdaHandle)
            FGate.odaDestroyDWG(FOdaHandle);
        FOdaHandle = 0;
        FGate.odaSetWarnMessageProc(nullptr);
        FGate.odaSetProgressProc(nullptr, nullptr, nullptr);
    } catch (const std::exception& e) {
        FMsgList.Add(e.what());
        if (result == 0)
            result = kDxfInOther;
    }
    try {
        if (Stopped() && result == 0x1000001)
            result = kDxfInStopped;
        if (result != 0) {
            if (result == 0x1000001 || Stopped())
                result = kDxfInStopped;
            if (FWriting) {
                FWriting = false;
                try {
                    FDovCanvas->EndWriteData();
                } catch (...) {
                }
            }
            fs::remove(FDovFile, ec);
        } else {
            for (auto& [layer, points] : FPointCloud) {
                FDovCanvas->SetLayerNo(layer);
                FDovCanvas->PlotPointCloudZ(points.data(), int32_t(points.size()));
            }
            FMsgList.SetSection("UNIT");
            ProgressText("図面単位調整中...");
            ResetSub();
            const TDiskSetPaper a1{841, 1189, 0, 0, 0, 0, 1};
            FDovCanvas->addViewAngle(1, 1000, "A1横", 594.5, 420.5, 0, 0, 0, &a1);
            FWriting = false;
            FDovCanvas->EndWriteData();
        }
        ProgressText("変換終了");
        ResetSub();
    } catch (const std::bad_alloc&) {
        result = kDxfInMemory;
    } catch (const EStreamError& e) {
        FMsgList.Add(e.what());
        result = kDxfInFileError;
    } catch (const std::exception& e) {
        FMsgList.Add(e.what());
        result = kDxfInOther;
    }
    if (result != 0)
        fs::remove(FDovFile, ec);
    if (FIProgress) {
        if (result == 0)
            FIProgress->ProgressEnd("正常に読み込まれました", &FMsgList.Lines());
        else
            FIProgress->ErrorEnd(result == kDxfInStopped ? "読み込み処理をキャンセルしました"
                                                         : DwgInCodeText(result),
                                 &FMsgList.Lines());
        ResetSub();
        FIProgress->Hide();
    }
    return result;
}

} // namespace kel

using namespace kel;

std::int32_t brelDwgIn(const char16_t* DwgFile, const char16_t* DovFile, std::int32_t Flags,
                       std::int32_t SPDivCount, IBrelProgress* Progress, double SimplyCapa) {
    return CBoundary(kDxfInOther, [&] {
        // A DXF file goes through the DXF backend, a DWG file through the
        // library's own.
        const std::string dwg = DwgFile ? Utf16ToUtf8(DwgFile) : std::string();
        std::unique_ptr<IDwgate> dxf = LowerExt(dwg) == ".dxf" ? NewDxfDwgate() : nullptr;
        TKelDwgIn in(dxf ? *dxf : Dwgate());
        in.FIProgress = Progress;
        in.FSubProgress = Progress ? Progress->AddProgress() : nullptr;
        in.SetDwgFile(dwg);
        in.SetDovFile(DovFile ? Utf16ToUtf8(DovFile) : std::string());
        in.FUnitFlg = Flags & 1;
        in.FIsUnion3DFace = (Flags & kDwgInUnionFaces) != 0;
        in.FSupFullColor = (Flags & kDwgInFullColor) != 0;
        in.FIsUnionLuTIN = (Flags & kDwgInUnionLuTin) != 0;
        in.FFixedScale = 0;
        in.SetSPDivCount(SPDivCount);
        in.FSimplyCapa = SimplyCapa;
        return in.Execute();
    });
}
