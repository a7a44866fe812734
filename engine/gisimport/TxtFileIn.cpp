#include "engine/gisimport/TxtFileIn.h"

#include "engine/formats/ExchangeFormats.h"
#include "engine/gis/Geodesy.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <filesystem>
#include <numbers>

namespace kel {

namespace {

TTxtFileInForm& Form() {
    static TTxtFileInForm f;
    return f;
}

bool HasExtension(const std::string& f, std::initializer_list<const char*> exts) {
    std::string e = std::filesystem::path(f).extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::any_of(exts.begin(), exts.end(), [&](const char* x) { return e == x; });
}

} // namespace

TTxtAxisGuess CheckAxisData(const TTxtFileData& Data) {
    TTxtAxisGuess g;
    if (Data.LineCount() <= 1)
        return g;
    TTxtFileData plane;
    plane.Column = Data.Column;
    plane.UnitFlg = Data.UnitFlg;
    TPointZ p;
    if (!plane.GetPoint(Data.Lines[1], p))
        return g;
    g.Swap = p.dX > p.dY;
    const double B = std::min(p.dX, p.dY) * std::numbers::pi / 180;
    const double L = std::max(p.dX, p.dY) * std::numbers::pi / 180;
    g.Zone = FindZoneOfBL(B, L);
    return g;
}

std::vector<std::string> TxtFileDovNames(const std::string& DovFile, TTxtClassSaveType SaveType) {
    if (SaveType != TTxtClassSaveType::Divide)
        return {DovFile};
    std::filesystem::path p(DovFile);
    p.replace_extension();
    return {DovFile, p.string() + "_地表以外.dov"};
}

bool TxtFileConvert(TTxtFileData& Data, const TTxtFileInChoice& Choice, const std::string& DovFile) {
    Data.TypeFlg = Choice.AxisTypeIndex;
    Data.Mode1 = 2 - Choice.AxisMode1Index;
    Data.Mode2 = 2 - Choice.AxisMode2Index;
    Data.AxisNo = Choice.AxisNoIndex + 1;
    Data.SwapFlg = Choice.SwapFlg;
    Data.UnitFlg = Choice.UnitIndex;
    TTxtCnvOption o;
    o.IsAdjust = true;
    o.IsClass = Data.HasCode(pctClass);
    if (o.IsClass) {
        Data.ClassSaveType = static_cast<TTxtClassSaveType>(std::clamp(Choice.ClassSaveTypeIndex, 0, 3));
        for (int g = 0; g < 2; ++g) {
            Data.PCDownSampleSize[g] = Choice.ClassPCDownSampleSize[g];
            Data.PCDownSampleMode[g] = Choice.ClassPCDownSample[g] ? Choice.ClassPCDownSampleMethod[g] : -1;
        }
        if (Data.ClassSaveType == TTxtClassSaveType::NonGround) {
            Data.PCDownSampleSize[0] = Data.PCDownSampleSize[1];
            Data.PCDownSampleMode[0] = Data.PCDownSampleMode[1];
        }
        return brelTextFileDataToDovFileClass(Data, TxtFileDovNames(DovFile, Data.ClassSaveType), o);
    }
    Data.IsPCDownSample = Choice.PCDownSample;
    Data.PCDownSampleSize[0] = Choice.PCDownSampleSize;
    Data.PCDownSampleMode[0] = Choice.PCDownSampleMethod;
    return brelTextFileDataToDovFile(Data, DovFile, o);
}

void SetTxtFileInForm(TTxtFileInForm AForm) {
    Form() = std::move(AForm);
}

namespace {

bool RunTxtFileIn(const std::string& szFile, std::string& szDovFile, const TTxtSaveDialogRun* ADialog) {
    TTxtFileData data;
    data.IsLas = HasExtension(szFile, {".las", ".laz"});
    // A file without points is told, never taken for the user's cancel.
    if (!data.PreLoadFromFile(szFile))
        throw EReadError(
            std::string(data.IsLas ? "点群ファイルに点がありません(点数 0)" : "座標値の行がありません") +
            ReadFailedLine(szFile));
    if (!Form())
        return false;
    TTxtFileInChoice choice;
    const TTxtAxisGuess guess = CheckAxisData(data);
    choice.SwapFlg = guess.Swap;
    choice.AxisNoIndex = guess.Zone > 0 ? guess.Zone - 1 : 8;
    choice.HasDialog = ADialog && *ADialog;
    if (!Form()(data, choice))
        return false;
    if (choice.HasDialog) {
        if (choice.Folder) {
            if (!(*ADialog)(szDovFile))
                return false;
        } else {
            szDovFile = std::filesystem::path(szFile).replace_extension(".dov").string();
            if (!MayOverwrite(szDovFile)) {
                szDovFile.clear();
                return false;
            }
        }
    }
    return TxtFileConvert(data, choice, szDovFile);
}

} // namespace

bool ExecTxtFileIn(const std::string& szFile, const std::string& szDovFile) {
    std::string dov = szDovFile;
    return RunTxtFileIn(szFile, dov, nullptr);
}

bool ExecTxtFileIn(const std::string& szFile, std::string& szDovFile, const TTxtSaveDialogRun& ADialog) {
    return RunTxtFileIn(szFile, szDovFile, &ADialog);
}

} // namespace kel

extern "C" KEL_EXPORT std::int32_t brelTxtFileIn(const char* FileName, const char* DovFileName) {
    if (!FileName || !DovFileName)
        return 0;
    return kel::CBoundary(0, [&] {
        return kel::ExecTxtFileIn(kel::AnsiFileName(FileName), kel::AnsiFileName(DovFileName)) ? 1 : 0;
    });
}
