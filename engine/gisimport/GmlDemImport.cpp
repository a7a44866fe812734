#include "engine/gisimport/GmlDemImport.h"

#include "engine/controls/MessageDlg.h"
#include "engine/formats/ExchangeFormats.h"
#include "engine/gisimport/JPGML.h"
#include "engine/gisimport/PointToDov.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace kel {

namespace fs = std::filesystem;

namespace {

TGmlDemForm& Form() {
    static TGmlDemForm f;
    return f;
}

void Error(const std::string& Msg) {
    dwaMessageDlg(Msg, mtError, {mbOK}, 0);
}

const char* const kStopped = "出力を中止しました";

bool Valid(int c, int r) {
    return c >= 1 && c < TGmlDemSession::kGrid && r >= 1 && r < TGmlDemSession::kGrid;
}

void RemoveQuietly(const std::string& f) {
    std::error_code ec;
    fs::remove(f, ec);
}

} // namespace

std::string GmlWorkFolder() {
    static std::once_flag once;
    static std::string folder;
    std::call_once(once, [] {
        std::string t = win::AppTempFolder() + "gmldem-XXXXXX";
        if (::mkdtemp(t.data())) {
            folder = t + "/";
            std::atexit([] {
                std::error_code ec;
                fs::remove_all(folder, ec);
            });
        }
    });
    if (folder.empty())
        throw EInOutError("作業フォルダを作成できません");
    return folder;
}

bool TGmlDemSession::OpenZip(const std::string& AZipFileName) {
    ZipFileName = AZipFileName;
    FZipFile.reset();
    XMLList.clear();
    auto z = std::make_unique<TZipFile_SJIS>();
    try {
        z->Open(AZipFileName, zmRead);
    } catch (const EKelError&) {
        Error("ZIPファイルの読み込みに失敗しました");
        return false;
    }
    if (z->FileCount() == 0) {
        Error("ZIPファイル内にファイルがありません");
        return false;
    }
    const int32_t zone = GetAxisNoOfFileName(AZipFileName);
    AxisNo = zone == 0 ? 2 : zone;
    for (int c = 0; c < kGrid; ++c)
        for (int r = 0; r < kGrid; ++r) {
            FState[c][r] = gmsEmpty;
            FGridXmlIdx[c][r] = -1;
        }
    for (int32_t i = 0; i < z->FileCount(); ++i) {
        const std::string name = z->FileName(i);
        if (!IsGmlDemEntry(name))
            continue;
        int32_t c = 0, r = 0;
        GetGridCellOfFileName(name, c, r);
        FState[c][r] = gmsSelected;
        FGridXmlIdx[c][r] = int32_t(XMLList.size());
        XMLList.push_back({name, i, true});
    }
    if (XMLList.empty()) {
        Error("ZIPファイル内に変換対象のファイルがありません");
        return false;
    }
    FZipFile = std::move(z);
    return true;
}

TGMLMeshState TGmlDemSession::GetSelectMode(int ACol, int ARow) const {
    return Valid(ACol, ARow) ? FState[ACol][ARow] : gmsEmpty;
}

void TGmlDemSession::ForceSelectMode(int ACol, int ARow, TGMLMeshState AState) {
    if (Valid(ACol, ARow))
        FState[ACol][ARow] = AState;
}

void TGmlDemSession::ToggleSelectMode(int ACol, int ARow) {
    const TGMLMeshState s = GetSelectMode(ACol, ARow);
    if (s != gmsEmpty)
        ForceSelectMode(ACol, ARow, s == gmsSelected ? gmsUnselected : gmsSelected);
}

void TGmlDemSession::SetSelectModeIfFile(int ACol, int ARow, TGMLMeshState AState) {
    if (GetSelectMode(ACol, ARow) != gmsEmpty)
        ForceSelectMode(ACol, ARow, AState);
}

void TGmlDemSession::SyncXMLList() {
    for (int c = 1; c < kGrid; ++c)
        for (int r = 1; r < kGrid; ++r) {
            const int32_t i = FGridXmlIdx[c][r];
            if (FState[c][r] != gmsEmpty && i >= 0 && i < int32_t(XMLList.size()))
                XMLList[size_t(i)].Checked = FState[c][r] == gmsSelected;
        }
}

std::string TGmlDemSession::CellText(int ACol, int ARow) {
    const int v = ACol - 10 * ARow + 99;
    char b[16];
    std::snprintf(b, sizeof b, "%.2d", v);
    return b;
}

int32_t TGmlDemSession::FileIndexOf(int ACol, int ARow) const {
    return Valid(ACol, ARow) ? FGridXmlIdx[ACol][ARow] : -1;
}

bool TGmlDemSession::AnyChecked() const {
    for (const TXmlItem& x : XMLList)
        if (x.Checked)
            return true;
    return false;
}

bool TGmlDemSession::WriteCSVFromSelection(const std::string& CSVFileName) {
    if (!FZipFile)
        return false;
    TJPGML gml;
    bool written = false;
    for (const TXmlItem& x : XMLList) {
        if (!x.Checked)
            continue;
        std::string bytes;
        try {
            bytes = FZipFile->Read(x.Index);
        } catch (const EKelError&) {
            Error("変換可能なXMLファイルではありません");
            break;
        }
        if (!gml.LoadFromBytes(bytes)) {
            Error("変換可能なXMLファイルではありません");
            break;
        }
        if (!gml.SaveToBLZ(AxisNo, CSVFileName, written))
            break;
        written = true;
    }
    return written;
}

bool TGmlDemSession::ConvertCSVToDov(const std::string& CSVFileName, const std::string& DovFileName) {
    TTxtFileData d;
    if (!d.PreLoadFromFile(CSVFileName))
        return false;
    d.UnitFlg = 0;
    d.TypeFlg = 1;
    d.Mode1 = 2;
    d.Mode2 = 2;
    d.AxisNo = AxisNo;
    d.Column.resize(std::max<size_t>(d.Column.size(), 3), 0);
    d.Column[0] = pctX;
    d.Column[1] = pctY;
    d.Column[2] = pctZ;
    TTxtCnvOption o;
    o.IsAdjust = true;
    o.IsDEM = true;
    return brelTextFileDataToDovFile(d, DovFileName, o);
}

bool TGmlDemSession::SaveToDOV(std::string& szDovFile, bool UseDialog, const TTxtSaveDialogRun& ADialog) {
    if (ADialog) {
        if (UseDialog) {
            if (!ADialog(szDovFile))
                return false;
        } else {
            szDovFile = fs::path(ZipFileName).replace_extension(".dov").string();
            if (szDovFile.empty()) {
                Error(std::string("出力先のDOVファイル名が空白です\r\n") + kStopped);
                return false;
            }
            if (!MayOverwrite(szDovFile, [](const std::string& q) {
                    return dwaMessageDlg(q, mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
                })) {
                szDovFile.clear();
                dwaMessageDlg(kStopped, mtInformation, {mbOK}, 0);
                return false;
            }
        }
    }
    // The intermediate file: a new file of its own in the private folder.
    const std::string folder = GmlWorkFolder();
    const auto csv = win::CreateUniqueFile(folder, "GML", ".CSV");
    if (!csv) {
        Error(std::string("中間ファイルの出力に失敗しました\r\n") + kStopped);
        return false;
    }
    struct TRemove {
        std::string f;
        ~TRemove() { RemoveQuietly(f); }
    } remove{*csv};
    if (!WriteCSVFromSelection(*csv)) {
        Error(std::string("中間ファイルの出力に失敗しました\r\n") + kStopped);
        return false;
    }
    if (!ConvertCSVToDov(*csv, szDovFile)) {
        Error(std::string("図面出力に失敗しました\r\n") + kStopped);
        return false;
    }
    return true;
}

void SetGmlDemForm(TGmlDemForm AForm) {
    Form() = std::move(AForm);
}

bool ExecGMLDemImport(const std::string& szFile, std::string& szDovFile, const TTxtSaveDialogRun& ADialog) {
    std::error_code ec;
    if (!fs::is_regular_file(szFile, ec) || !Form())
        return false;
    TGmlDemSession s;
    if (!s.OpenZip(szFile))
        return false;
    bool folder = true;
    if (!Form()(s, bool(ADialog), folder))
        return false;
    return s.SaveToDOV(szDovFile, folder, ADialog);
}

} // namespace kel
