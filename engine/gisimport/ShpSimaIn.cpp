#include "engine/gisimport/ShpSimaIn.h"

#include "engine/canvas/AdjustUnitDov.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/controls/MessageDlg.h"
#include "engine/gis/Geodesy.h"
#include "engine/gis/LuxChunks.h"
#include "engine/gisimport/SimaToDov.h"
#include "engine/tin/LuxFile.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <filesystem>

namespace kel {

namespace {

TShpInForm& ShpForm() {
    static TShpInForm f;
    return f;
}
TSimaInForm& SimaForm() {
    static TSimaInForm f;
    return f;
}

} // namespace

int32_t ShpZonePreset(const TEsriShapeFile& File) {
    if (File.Count() <= 0 || File.GetData(0)->FPointCount <= 0)
        return -1;
    const TShapePointRec& p = File.GetData(0)->Points[0];
    constexpr double kDegToRad = 0.017453292519943295;
    const double a = p.X * kDegToRad, b = p.Y * kDegToRad;
    const int32_t zone = FindZoneOfBL(std::min(a, b), std::max(a, b));
    return zone >= 1 ? zone - 1 : -1;
}

bool ShpDataToDovFile(const std::vector<TEsriShapeFile*>& Files, const TEsriShapeFile& Opened,
                      const std::string& DovFile) {
    const std::filesystem::path lux = std::filesystem::path(DovFile).replace_extension(".lux");
    std::error_code ec;
    std::filesystem::remove(lux, ec);
    try {
        TDovCanvas dov;
        dov.BeginWriteData(Utf8ToUtf16(DovFile), u"シェープファイルインポート");
        TDiskSetPaper paper{};
        paper.nWidth = 297;
        paper.nHeight = 210;
        paper.nDirect = 1;
        dov.addViewAngle(1, 0, "", 148.5, 105.0, 0, 0, 0, &paper);
        dov.PlotPaperLineEx(false, false);
        dov.Color = 256;
        dov.LineNo = 256;
        dov.StrBase = 11;
        dov.AddArrowState(99, awBoth, 1.0, 30.0, apNormal, 0.0);
        for (TEsriShapeFile* f : Files) {
            const int32_t layer = dov.addLayer(ToAnsi(f->FLayerName), f->FLineColor, 0);
            dov.SetLayerNo(layer);
            f->PlotToDov(dov);
        }
        dov.EndWriteData();
        if (AdjustUnitDovFile(DovFile, 1) != 0)
            throw EKelError("図面の単位調整に失敗しました");
        if (Opened.FAxisType == 1) {
            InstallGisLuxChunks();
            TLuxFile l;
            l.EmptyData();
            if (TLuCSInfo* cs = LuxCsInfo(l))
                cs->SetNubAxisMode(uint8_t(Opened.FAxisMode2), uint8_t(Opened.FAxisNo));
            l.SaveToFile(lux.string());
        }
    } catch (const EKelError& e) {
        dwaMessageDlg(std::string("Dov作図エラー(") + e.what() + ")", mtError, {mbOK}, 0);
        return false;
    }
    return true;
}

bool TShpInSession::ConvertInto(bool FolderPage, const std::string& Dov) {
    std::vector<TEsriShapeFile*> files;
    if (!FolderPage) {
        if (OpenedIndex < 0)
            return false;
        TEsriShapeFile& f = List.Items(OpenedIndex).FShpData;
        if (!f.CheckLayerName())
            return false;
        files.push_back(&f);
    } else {
        for (int i = 0; i < List.Count(); ++i) {
            TEsriShapeFile& f = List.Items(i).FShpData;
            if (!List.Items(i).FLoaded || List.Items(i).FLoadError || !f.FConvertFlg)
                continue;
            if (!f.CheckLayerName())
                return false;
            files.push_back(&f);
        }
        if (files.empty()) {
            dwaMessageDlg("変換ファイルが選択されていません", mtInformation, {mbOK}, 0);
            return false;
        }
    }
    const TEsriShapeFile& opened = OpenedIndex >= 0 ? List.Items(OpenedIndex).FShpData : *files.front();
    return ShpDataToDovFile(files, opened, Dov);
}

void SetShpInForm(TShpInForm AForm) {
    ShpForm() = std::move(AForm);
}

bool RunShpInForm(const std::string& ShpFile, std::string& DovFile, TSaveDialogRun SaveDialog) {
    if (ShpFile.find_first_not_of(' ') == std::string::npos || !ShpForm())
        return false;
    TShpInSession s;
    s.ShpFile = ShpFile;
    s.SaveDialog = std::move(SaveDialog);
    s.DovFile = DovFile;
    s.List.EnumShpFile(ShpFile);
    s.OpenedIndex = s.List.IndexOf(ShpFile);
    if (s.OpenedIndex < 0)
        s.OpenedIndex = s.List.Add(ShpFile);
    TSHP02ShpFileInfo& e = s.List.Items(s.OpenedIndex);
    e.LoadFormFile();
    if (e.FLoadError || e.FShpData.Count() <= 0) {
        // Which file, and why.
        const std::string why = e.FLoadError ? e.FShpData.FLoadProblem : std::string();
        dwaMessageDlg(
            std::string(e.FLoadError ? "ファイルの読み込みに失敗しました" : "レコードが0件のファイルです") +
                "\r\n[" + ShpFile + "]" + (why.empty() ? std::string() : "\r\n\r\n" + why),
            mtWarning, {mbOK}, 0);
        s.OpenedIndex = -1;
    } else {
        const int32_t z = ShpZonePreset(e.FShpData);
        if (z >= 0)
            e.FShpData.FAxisNo = z + 1;
    }
    if (!ShpForm()(s))
        return false;
    DovFile = s.DovFile;
    return true;
}

bool ShpInToFile(const std::u16string& ShpFile, const std::u16string& DovFile) {
    std::string dov = Utf16ToUtf8(DovFile);
    return RunShpInForm(Utf16ToUtf8(ShpFile), dov);
}

bool TSimaInSession::Convert() {
    try {
        return SimaDataToDov(Sima, DovFile, true);
    } catch (const EKelError& e) {
        dwaMessageDlg(e.what(), mtWarning, {mbOK}, 0);
        return false;
    }
}

void SetSimaInForm(TSimaInForm AForm) {
    SimaForm() = std::move(AForm);
}

bool RunSimaInForm(const std::string& SimaFile, std::string& DovFile, TSaveDialogRun SaveDialog) {
    TSimaInSession s;
    if (!s.Sima.LoadFromFile(SimaFile) || !SimaForm())
        return false;
    s.SimaFile = SimaFile;
    s.DovFile = DovFile;
    s.SaveDialog = std::move(SaveDialog);
    if (!SimaForm()(s))
        return false;
    DovFile = s.DovFile;
    return true;
}

bool SimaInToFile(const std::string& SimaFile, const std::string& DovFile) {
    std::string dov = DovFile;
    return RunSimaInForm(SimaFile, dov);
}

} // namespace kel

extern "C" KEL_EXPORT std::uint8_t brelShpIn(const char16_t* ShpFileName, const char16_t* DovFileName) {
    if (!ShpFileName || !DovFileName)
        return 0;
    return kel::CBoundary(std::uint8_t(0),
                          [&] { return std::uint8_t(kel::ShpInToFile(ShpFileName, DovFileName) ? 1 : 0); });
}

extern "C" KEL_EXPORT std::uint8_t brelSimaIn(const char* SimaFileName, const char* DovFileName) {
    if (!SimaFileName || !DovFileName)
        return 0;
    return kel::CBoundary(std::uint8_t(0), [&] {
        return std::uint8_t(
            kel::SimaInToFile(kel::AnsiFileName(SimaFileName), kel::AnsiFileName(DovFileName)) ? 1 : 0);
    });
}
