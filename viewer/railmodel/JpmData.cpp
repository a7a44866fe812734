/*
 * Carries the platform document from its settings to computed cross-sections, and from there to
 * streams, CSV and solids. The order is check, station list, sections: ChkData settles the ranges
 * and sides of the lines, EnumSta lists stations on line A, and one section is built per station.
 * After Calc, entry i of a filled station list and section i of FPlatDList belong together, which
 * the CSV code relies on. Entered values live in the sections while there are some and in
 * FInputValueList otherwise, and are matched by station key. MakePFormAcis follows the same path
 * with sections of its own.
 */
#include "viewer/railmodel/JpmData.h"

#include "core/values/StaText.h"
#include "engine/rail/MeasureCsv.h"
#include "engine/rail/RailData.h"
#include "engine/rail/RailInfo.h"
#include "engine/rail/RailStaLists.h"
#include "engine/roaddata/HeiData.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"
#include "platform/win/SafeFile.h"
#include "viewer/railmodel/AcisSection.h"
#include "viewer/railmodel/PlatGeometry.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace kel {

namespace {

// Used for writing the CSV head and for loading, so both directions share one title.
constexpr const char* kCsvTitle = "乗降場-離れ・高さ";
// Written by SaveToStream and skipped by ReadBody; another count would shift every record behind
// it.
constexpr int kReserved = 509;

// Each put replaces the first tag still present, so the first %d takes a and the second takes b:
// "%d/%d" with 3 and 12 gives "3/12". The %s tag is filled last, so the text of s is not searched
// for tags. A tag missing from fmt is skipped.
std::string Format(const char* fmt, int a, int b, const std::string& s) {
    std::string out = fmt;
    auto put = [&](const std::string& tag, const std::string& v) {
        const auto p = out.find(tag);
        if (p != std::string::npos)
            out.replace(p, tag.size(), v);
    };
    put("%d", std::to_string(a));
    put("%d", std::to_string(b));
    put("%s", s);
    return out;
}

// A number of a CSV cell, "." as the decimal separator whatever the locale;
// 0 for an empty or non-numeric cell.
double CellNumber(const std::string& cell) {
    size_t b = 0, e = cell.size();
    while (b < e && (cell[b] == ' ' || cell[b] == '\t'))
        ++b;
    while (e > b && (cell[e - 1] == ' ' || cell[e - 1] == '\t'))
        --e;
    // from_chars takes a leading minus but no plus, so a plus is stepped over: "+1.25" gives 1.25.
    if (b < e && cell[b] == '+')
        ++b;
    double v = 0;
    const auto r = std::from_chars(cell.data() + b, cell.data() + e, v);
    // The whole trimmed cell must be consumed, so "1.2m" gives 0 and not 1.2. from_chars also
    // accepts "inf" and "nan", which the finite test turns into 0.
    if (r.ec != std::errc() || r.ptr != cell.data() + e || !std::isfinite(v))
        return 0;
    return v;
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return s.substr(b, e - b);
}

// The sign of the cant difference, flipped for a platform on the other side: CantL 105 and CantR 0
// give 1 for posi 0 and -1 for posi 1. A difference below 1e-6 counts as no cant, so rounding
// noise cannot choose a sign.
int32_t InOutSign(const TRailD_Rec& r, int32_t posi) {
    const double c = r.CantL - r.CantR;
    if (std::fabs(c) < 1e-6)
        return 0;
    const int32_t s = c > 0 ? 1 : -1;
    return posi != 0 ? -s : s;
}

} // namespace

// ---------------------------------------------------------------------------
// TPlatERValueItem

void TPlatERValueItem::SaveToStream(TStream& AStm) const {
    TDwaPersistent::SaveToStream(AStm);
    WriteUString(AStm, Sta);
    WriteBlock(AStm, [&](TStream& s) { A_ERValue.SaveToStream(s); });
    WriteBlock(AStm, [&](TStream& s) { B_ERValue.SaveToStream(s); });
    WriteUString(AStm, Comment);
}

// Reads in the order SaveToStream writes. The values go into locals first, so a read that throws
// halfway leaves the four fields as they were.
void TPlatERValueItem::LoadFromStream(TStream& AStm) {
    TDwaPersistent::LoadFromStream(AStm);
    std::string sta = ReadUString(AStm);
    TPlatERValue a, b;
    ReadBlock(AStm, [&](TStream& s) { a.LoadFromStream(s); });
    ReadBlock(AStm, [&](TStream& s) { b.LoadFromStream(s); });
    std::string comment = ReadUString(AStm);
    Sta = std::move(sta);
    A_ERValue = a;
    B_ERValue = b;
    Comment = std::move(comment);
}

// ---------------------------------------------------------------------------
// TJpmData

TJpmData::TJpmData()
    : FALine(std::make_unique<TRailRoad>()), FBLine(std::make_unique<TRailRoad>()),
      FLayers(std::make_unique<TCSXFSetLAYERS>()), FInputValueList(std::make_unique<TPlatERValueList>()),
      FStaListK(std::make_unique<TStaList>()), FStaList(std::make_unique<TStaList>()),
      FBStaList(std::make_unique<TStaList>()), FPlatDList(std::make_unique<TPlatDList>()) {
    DefaultComments();
}

TJpmData::~TJpmData() = default;

void TJpmData::DefaultComments() {
    FP_ERCommentSt = "○○方";
    FP_ERCommentEd = "○○方";
    FA_ERComment = "〇番線";
    FB_ERComment = "〇番線";
}

// Kept here as well as handed to the lines, because LoadFromStream creates new lines and has to
// pass it on to them.
void TJpmData::SetResolver(const TPlatFileResolver& R) {
    FResolver = R;
    FALine->SetResolver(R);
    FBLine->SetResolver(R);
}

// Also used by ReadBody when the layer table of a stream is empty, so a loaded document has at
// least one layer.
TSxfSetLAYER TJpmData::PlatformLayer() {
    TSxfSetLAYER e;
    e.name = ToAnsi("モデル：ホーム");
    e.mode = 6;
    e.Checked = true;
    e.Color = 253;
    e.LineName = AnsiString(std::string("PLATFORM"));
    e.LineType = 0;
    e.LineWidth = 0;
    e.MojiName = AnsiString();
    e.MojiFont = AnsiString();
    e.MojiSize = 0;
    e.LayerNo = e.MojiLayerNo = e.LineNo = 0;
    e.LineLayerVisible = true;
    e.MojiLayerVisible = false;
    e.MojiNo = 0;
    e.RegHMoji = false;
    e.HMojiNo = 0;
    e.HRatio = 0;
    return e;
}

// The layer table, the resolver and the check result are left alone; init resets the layers on top
// of this.
void TJpmData::Clear() {
    FVER = 100;
    FPF_TYPE = 0;
    FRPT_FMT = 0;
    DefaultComments();
    FALine->Clear();
    FBLine->Clear();
    FPlatDList->Clear();
    FStaListK->Clear();
    FStaList->Clear();
    FBStaList->Clear();
    FInputValueList->Clear();
    FStaNo.clear();
    FBStaNo.clear();
    FA_InOutList.clear();
    FB_InOutList.clear();
}

void TJpmData::init() {
    Clear();
    FPF_TYPE = 0;
    FRPT_FMT = 0;
    DefaultComments();
    FLayers->SetCount(0);
    FLayers->Add(PlatformLayer());
}

// Copies what the stream form holds, including values entered in the sections, since SaveToStream
// collects them first. Dest keeps its own resolver and has no sections until it is calculated.
void TJpmData::AssignTo(TJpmData& Dest) {
    TMemoryStream m;
    SaveToStream(m);
    // Writing leaves the position at the end, where the load would find nothing to read.
    m.SetPosition(0);
    Dest.LoadFromStream(m);
}

// Three decimals let an entry survive tiny shifts of its station: 1234.5681 and 1234.5683 share
// one key.
std::string TJpmData::StaKeyA(double ASta) {
    return FALine->RPTLine().GetText_Sta(ASta, 3, true, false);
}
std::string TJpmData::StaKeyB(double ASta) {
    return FBLine->RPTLine().GetText_Sta(ASta, 3, true, false);
}

// Empties the sections whatever the result, so values entered in them must be backed up before the
// call. For type 1 it also overwrites line B's range and the side of both lines with derived ones.
// On failure FChk stays false and FERRMes holds the reason.
bool TJpmData::ChkData() {
    FChk = false;
    FPlatDList->Clear();
    TRailRoad& A = *FALine;
    TRailRoad& B = *FBLine;
    if (!A.IsRoad()) {
        FERRMes = "主線形データが不足しています。";
        return false;
    }
    if (FPF_TYPE == 1 && !B.IsRoad()) {
        FERRMes = "副線形データが不足しています。";
        return false;
    }
    if (A.SSta() > A.ESta()) {
        const double s = A.SSta(), e = A.ESta();
        A.SetSSta(e);
        A.SetESta(s);
    }
    A.MakePlatHei();
    FStaListK->Clear();
    if (FPF_TYPE == 1) {
        // Line B's range is derived from its points opposite both ends of A's range; if either
        // cannot be found, the check stops.
        if (!GetCrossXyd(A.Syu(), B.Syu(), nullptr, 0, 0, A.SSta(), AXyd1, BXyd1)) {
            FERRMes = "主線形始点側から副線形側への計算が出来ません。主線形設定のプラットホーム範囲を確認して"
                      "ください。";
            return false;
        }
        if (!GetCrossXyd(A.Syu(), B.Syu(), nullptr, 0, 0, A.ESta(), AXyd2, BXyd2)) {
            FERRMes = "主線形終点側から副線形側への計算が出来ません。主線形設定のプラットホーム範囲を確認して"
                      "ください。";
            return false;
        }
        const double dA = GetSignedDistance(AXyd1, BXyd1);
        const double dB = GetSignedDistance(BXyd1, AXyd1);
        const double b1 = BXyd1.sta, b2 = BXyd2.sta; // copies: the records are packed
        // Line B may run against A, so its two stations are ordered first, then widened by 5 at
        // each end and held within the line. Stations 320 and 120 give 115 to 325, or 118 to 325
        // if the line starts at 118.
        double s = std::min(b1, b2), e = std::max(b1, b2);
        s = s - 5 < B.SyuSSta() ? B.SyuSSta() : s - 5;
        e = e + 5 > B.SyuESta() ? B.SyuESta() : e + 5;
        B.SetSSta(s);
        B.SetESta(e);
        // The sign of the distance to the other line decides the side: negative gives 0, zero or
        // positive gives 1. It is taken at the start point, once from each line.
        A.SetPF_Posi(dA < 0 ? 0 : 1);
        B.SetPF_Posi(dB < 0 ? 0 : 1);
        B.MakePlatHei();
        // The side of line A changed with the check: its edge lines follow.
        A.MakePlatHei();
    }
    FChk = true;
    FERRMes.clear();
    return true;
}

// Without a road or a current rail on line A, only the stations of FStaListK are listed. Nothing
// is sorted here; Calc and CalcPlatD do that before they build sections.
void TJpmData::EnumSta() {
    TRailRoad& A = *FALine;
    FStaList->Clear();
    if (A.IsRoad() && A.CurRail())
        MakeRailStaList(A.Syu(), A.CurJsf(), A.CurRail(), A.CurNin(), A.dPit(), A.SSta(), A.ESta(),
                        A.RoundFlg(), *FStaList, true, A.ExcludeSyuSta(), A.ExcludeJyuSta(), A.SkipRailSta());
    FStaList->AddStaList(*FStaListK);
    FStaList->DeleteDup();
}

// A shorter run than Calc: no check, station numbers or cant signs, and entered values are not put
// back into the new sections.
bool TJpmData::CalcPlatD() {
    FPlatDList->Clear();
    EnumSta();
    FStaList->Sort();
    FStaList->DeleteDup();
    for (int i = 0; i < FStaList->Count(); ++i) {
        const int k = FPlatDList->Add();
        FPlatDList->GetItem(k).MakePlatD(FPF_TYPE, FALine.get(), FBLine.get(), FStaList->Items(i));
    }
    return FPlatDList->Count() > 0;
}

bool TJpmData::Calc(const TBusyMessage& ABusyMessage) {
    // Existing sections hold the latest entries; with none, as after a load, the stored list is
    // the source. This has to come before ChkData, which empties the sections.
    TPlatERValueList keep;
    if (FPlatDList->Count() == 0)
        keep.Assign(*FInputValueList);
    else
        BackupInputValueList(keep);
    if (!ChkData())
        return false;
    EnumSta();
    // The list must be final before the loop, because sections are later found by their index in
    // it.
    FStaList->Sort();
    FStaList->DeleteDup();
    FBStaList->Clear();
    FA_InOutList.clear();
    FB_InOutList.clear();
    FPlatDList->Clear();
    TRailRoad& A = *FALine;
    TRailRoad& B = *FBLine;
    const int n = FStaList->Count();
    for (int i = 0; i < n; ++i) {
        const double sta = FStaList->Items(i);
        if (ABusyMessage)
            ABusyMessage(Format("現在計算中（%d/%d　キロ程=%s）", i + 1, n, SyuStaToStr(A.Syu(), sta, 4)));
        const int k = FPlatDList->Add();
        TPlatDData& d = FPlatDList->GetItem(k);
        d.MakePlatD(FPF_TYPE, &A, &B, sta);
        FA_InOutList.push_back(InOutSign(d.APlatD.RailD, A.PF_Posi()));
        // Line B's stations are added in section order and not sorted afterwards, as sorting would
        // break the match between entry i and section i.
        if (B.Syu()) {
            FBStaList->Add(d.B_STA(), 0, TStaKinds{0}, 0);
            FB_InOutList.push_back(InOutSign(d.BPlatD[0].RailD, B.PF_Posi()));
        }
    }
    TRailLineData::GetStaNoList(A.Syu(), FStaNo, *FStaList, A.RPTLine().StartNo());
    if (FBStaList->Count() == 0)
        FBStaNo.clear();
    else
        TRailLineData::GetStaNoList(B.Syu(), FBStaNo, *FBStaList, A.RPTLine().StartNo());
    RestoreInputValueList(keep);
    return FPlatDList->Count() > 0;
}

// The right-hand values are the left-hand ones counted from the other end, with each pair swapped.
// For type 0 an index i becomes 6 - i, so 2, 1 becomes 4, 5 and is returned as 5, 4. For type 1 it
// is 8 - i, so 5, 6 becomes 3, 2 and is returned as 2, 3.
void TJpmData::GetSlopeIdx(int32_t& ix1, int32_t& ix2, int32_t& ix3, int32_t& ix4) {
    const bool right = FALine->PF_Posi() == 1;
    if (FPF_TYPE == 0) {
        if (!right)
            ix1 = 2, ix2 = 1, ix3 = 3, ix4 = 4;
        else
            ix1 = 5, ix2 = 4, ix3 = 2, ix4 = 3;
    } else if (!right) {
        ix1 = 2, ix2 = 1, ix3 = 5, ix4 = 6;
    } else {
        ix1 = 7, ix2 = 6, ix3 = 2, ix4 = 3;
    }
}

// Indices into a section's Poly3D: the first two are the top and low point of line A's edge, the
// last two those of line B's. The right-hand case mirrors the left one, 6 - i for type 0 and 8 - i
// for type 1, while index 0 stays 0. So 5 becomes 1 and 2 becomes 4.
void TJpmData::GetEdgeIdx(int32_t& iy1, int32_t& iy2, int32_t& iy3, int32_t& iy4) {
    const bool right = FALine->PF_Posi() == 1;
    if (FPF_TYPE == 0) {
        if (!right)
            iy1 = 0, iy2 = 5, iy3 = 2, iy4 = 3;
        else
            iy1 = 0, iy2 = 1, iy3 = 4, iy4 = 3;
    } else if (!right) {
        iy1 = 0, iy2 = 7, iy3 = 3, iy4 = 4;
    } else {
        iy1 = 0, iy2 = 1, iy3 = 5, iy4 = 4;
    }
}

// The values of both lines are filed under line A's key, so B's entries follow the section and not
// B's own station.
void TJpmData::BackupInputValueList(TPlatERValueList& AList) {
    AList.Clear();
    for (int i = 0; i < FPlatDList->Count(); ++i) {
        TPlatDData& d = FPlatDList->GetItem(i);
        auto item = std::make_unique<TPlatERValueItem>();
        item->Sta = StaKeyA(d.A_STA());
        item->A_ERValue.Assign(d.A_ERValue);
        item->B_ERValue.Assign(d.B_ERValue);
        item->Comment = d.Comment;
        AList.Add(std::move(item));
    }
}

// Entries whose key no longer occurs are dropped, and sections without a matching entry keep the
// values they have. If two items share a key, the later one wins.
void TJpmData::RestoreInputValueList(const TPlatERValueList& AList) {
    std::map<std::string, const TPlatERValueItem*> dict;
    for (const TPlatERValueItem* it : AList)
        if (it)
            dict[it->Sta] = it;
    for (int i = 0; i < FPlatDList->Count(); ++i) {
        TPlatDData& d = FPlatDList->GetItem(i);
        const auto f = dict.find(StaKeyA(d.A_STA()));
        if (f == dict.end())
            continue;
        d.A_ERValue.Assign(f->second->A_ERValue);
        d.B_ERValue.Assign(f->second->B_ERValue);
        d.Comment = f->second->Comment;
    }
}

// ---------------------------------------------------------------------------
// Stream and files

void TJpmData::SaveToStream(TStream& AStm) {
    FVER = 100;
    // With no sections the stored list is written unchanged, so saving a loaded but uncalculated
    // document keeps its entered values.
    if (FPlatDList->Count() > 0)
        BackupInputValueList(*FInputValueList);
    WriteValue(AStm, FVER);
    WriteValue(AStm, FPF_TYPE);
    WriteValue(AStm, FRPT_FMT);
    const std::vector<uint8_t> zero(kReserved, 0);
    AStm.WriteBuffer(zero.data(), kReserved);
    FALine->SaveToStream(AStm);
    // ReadBody decides from the type it has just read whether this record follows, so both tests
    // must stay the same.
    if (FPF_TYPE == 1)
        FBLine->SaveToStream(AStm);
    FLayers->SaveToStream(AStm);
    WriteBlock(AStm, [&](TStream& s) {
        WriteUString(s, FP_ERCommentSt);
        WriteUString(s, FP_ERCommentEd);
        WriteUString(s, FA_ERComment);
        WriteUString(s, FB_ERComment);
    });
    WriteBlock(AStm, [&](TStream& s) { FInputValueList->SaveToStream(s); });
}

// Fills this object directly and can throw halfway, which is why LoadFromStream runs it on a
// separate document.
void TJpmData::ReadBody(TStream& AStm) {
    Clear();
    ReadValue(AStm, FVER);
    ReadValue(AStm, FPF_TYPE);
    ReadValue(AStm, FRPT_FMT);
    // Tested before the seek, so a stream that ends within the reserved bytes is reported here.
    if (BytesLeft(AStm) < kReserved)
        throw EReadError("乗降場データが途中で終わっています");
    AStm.Seek(kReserved, soCurrent);
    FALine->LoadFromStream(AStm);
    if (FPF_TYPE == 1)
        FBLine->LoadFromStream(AStm);
    FLayers->LoadFromStream(AStm);
    if (FLayers->Count() == 0)
        FLayers->Add(PlatformLayer());
    // A stream may end after the layer table, or after the comments below; both count as complete.
    if (IsStreamEnd(AStm)) {
        DefaultComments();
        FInputValueList->Clear();
        return;
    }
    ReadBlock(AStm, [&](TStream& s) {
        FP_ERCommentSt = ReadUString(s);
        FP_ERCommentEd = ReadUString(s);
        FA_ERComment = ReadUString(s);
        FB_ERComment = ReadUString(s);
    });
    FInputValueList->Clear();
    if (!IsStreamEnd(AStm))
        ReadBlock(AStm, [&](TStream& s) { FInputValueList->LoadFromStream(s); });
}

// Exchanges everything ReadBody fills, and the calculated lists. A new stored field must be added
// here, or a load would lose it. The resolver stays with its document.
void TJpmData::Swap(TJpmData& O) {
    std::swap(FVER, O.FVER);
    std::swap(FPF_TYPE, O.FPF_TYPE);
    std::swap(FRPT_FMT, O.FRPT_FMT);
    std::swap(FALine, O.FALine);
    std::swap(FBLine, O.FBLine);
    std::swap(FLayers, O.FLayers);
    std::swap(FInputValueList, O.FInputValueList);
    std::swap(FP_ERCommentSt, O.FP_ERCommentSt);
    std::swap(FP_ERCommentEd, O.FP_ERCommentEd);
    std::swap(FA_ERComment, O.FA_ERComment);
    std::swap(FB_ERComment, O.FB_ERComment);
    std::swap(FStaListK, O.FStaListK);
    std::swap(FStaList, O.FStaList);
    std::swap(FBStaList, O.FBStaList);
    std::swap(FStaNo, O.FStaNo);
    std::swap(FBStaNo, O.FBStaNo);
    std::swap(FA_InOutList, O.FA_InOutList);
    std::swap(FB_InOutList, O.FB_InOutList);
    std::swap(FPlatDList, O.FPlatDList);
}

// The former lines and lists pass to fresh and are destroyed with it, so references obtained
// earlier from ALine, StaList or PlatDList are invalid after a load.
void TJpmData::LoadFromStream(TStream& AStm) {
    TJpmData fresh;
    // The lines to be read belong to fresh, so they need the resolver before ReadBody runs.
    fresh.SetResolver(FResolver);
    fresh.ReadBody(AStm);
    Swap(fresh);
    // The check state belongs to the loaded content.
    FChk = false;
    FERRMes.clear();
    std::memset(&AXyd1, 0, sizeof AXyd1);
    AXyd2 = BXyd1 = BXyd2 = AXyd1;
}

bool TJpmData::SaveToFile(const std::string& FileName) {
    if (FileName.empty())
        return false;
    const std::string name = win::ChangeFileExt(FileName, ".JFM");
    try {
        // The stream is completed in memory first, so an exception while building it leaves the
        // target file untouched.
        TMemoryStream m;
        SaveToStream(m);
        win::SaveFileSafely(
            name, std::string_view(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size())));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool TJpmData::LoadFromFile(const std::string& FileName) {
    if (FileName.empty()) {
        Clear();
        return false;
    }
    const std::string name = win::ChangeFileExt(FileName, ".JFM");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec)) {
        Clear();
        return false;
    }
    TMemoryStream m;
    m.LoadFromFile(name);
    m.SetPosition(0);
    LoadFromStream(m);
    return true;
}

// ---------------------------------------------------------------------------
// CSV

void TJpmData::WriteEdge(TERCsvFile& wkCSV, bool A) {
    // Needs a section for every entry of the line's station list, since entry i is paired with
    // section i; SaveCSV checks this beforehand.
    int32_t iy1 = 0, iy2 = 0, iy3 = 0, iy4 = 0;
    GetEdgeIdx(iy1, iy2, iy3, iy4);
    const int32_t top = A ? iy1 : iy3, low = A ? iy2 : iy4;
    TStaList& list = A ? *FStaList : *FBStaList;
    TRailLineData& line = (A ? FALine : FBLine)->RPTLine();
    wkCSV.WriteLine({"**ホーム縁端"});
    for (int i = 0; i < list.Count(); ++i) {
        TPlatDData& d = FPlatDList->GetItem(i);
        // An outline too short to hold the point gives zeros, so the row is still written. The top
        // point supplies all three coordinates, the low one only its height.
        const TPointX p = d.Poly3D.Count() > top ? d.GetPoly3D(top) : TPointX{0, 0, 0};
        const TPointX q = d.Poly3D.Count() > low ? d.GetPoly3D(low) : TPointX{0, 0, 0};
        wkCSV.WriteLine({line.GetText_StaKM(list.Items(i), 3), CsvNumberText(p.dX), CsvNumberText(p.dY),
                         CsvNumberText(p.dZ), CsvNumberText(q.dZ)});
    }
}

void TJpmData::WriteCsvAPlatEdge(TERCsvFile& wkCSV) {
    WriteEdge(wkCSV, true);
}
void TJpmData::WriteCsvBPlatEdge(TERCsvFile& wkCSV) {
    WriteEdge(wkCSV, false);
}

void TJpmData::WriteLine(TERCsvFile& wkCSV, bool A, bool AWritePlatEdge) {
    TRailRoad& road = A ? *FALine : *FBLine;
    TRailLineData& line = road.RPTLine();
    line.WriteCsvSyu(wkCSV);
    if (AWritePlatEdge)
        WriteEdge(wkCSV, A);
    const std::string side = road.PF_Posi() == 0 ? "左" : "右";
    line.WriteCsvPit(wkCSV, side, A ? *FStaList : *FBStaList, {},
                     [this, A](std::vector<std::string>& cells, int row) {
                         // The row number handed to the callback serves as the section index, so
                         // station list and sections must still be in step.
                         TPlatDData& d = FPlatDList->GetItem(row);
                         const TRailD_Rec& r = A ? d.APlatD.RailD : d.BPlatD[0].RailD;
                         cells.push_back(CsvNumberText(r.CantL));
                         cells.push_back(CsvNumberText(r.CantR));
                     });
}

void TJpmData::WriteCsvALine(TERCsvFile& wkCSV, bool AWritePlatEdge) {
    WriteLine(wkCSV, true, AWritePlatEdge);
}
void TJpmData::WriteCsvBLine(TERCsvFile& wkCSV, bool AWritePlatEdge) {
    WriteLine(wkCSV, false, AWritePlatEdge);
}

void TJpmData::SaveCSV(const std::string& AFileName, bool AWritePlatEdge) {
    // Line B's list is compared only when that line will be written.
    const int sections = FPlatDList->Count();
    if (sections < FStaList->Count() || (FPF_TYPE != 0 && sections < FBStaList->Count()))
        throw EKelError("乗降場の断面が計算されていません。計算を実行してから出力してください。");
    // Written in a private folder first, then moved over the target whole.
    std::string tmpl = (std::filesystem::temp_directory_path() / "kel-platcsv-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so tmpl holds the real folder name afterwards.
    if (!::mkdtemp(tmpl.data()))
        throw EFCreateError("一時フォルダを作成できません: " + tmpl);
    const std::filesystem::path dir(tmpl);
    // Removes the folder on every way out, exceptions included. The error_code form is used so
    // that a failed removal does not throw from the destructor.
    struct TDirGuard {
        std::filesystem::path p;
        ~TDirGuard() {
            std::error_code ec;
            std::filesystem::remove_all(p, ec);
        }
    } guard{dir};
    const std::string tmp = (dir / "platform.csv").string();
    {
        TERCsvFile csv;
        csv.BeginWrite(tmp);
        csv.WriteCsvHead(kCsvTitle, FALine->Syu() ? FALine->Syu()->AXISNO : 0);
        WriteCsvALine(csv, AWritePlatEdge);
        if (FPF_TYPE != 0)
            WriteCsvBLine(csv, AWritePlatEdge);
        // The file has to be finished before it is read back below.
        csv.EndWrite();
    }
    std::ifstream in(tmp, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in.good() && !in.eof())
        throw EReadError("一時ファイルを読み込めません: " + tmp);
    win::SaveFileSafely(AFileName, bytes.str());
}

namespace {

// Station key to the values inside the sections. The pointers are not owned and hold only while
// FPlatDList is unchanged.
struct TCsvTargets {
    std::map<std::string, TPlatERValue*> A, B;
};

} // namespace

void TJpmData::LoadCSV(const std::string& AFileName) {
    std::ifstream in(AFileName, std::ios::binary);
    if (!in)
        throw EFOpenError("ファイルを開けません: " + AFileName);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    LoadCSVText(bytes.str());
}

void TJpmData::LoadCSVText(const std::string& AText) {
    TCsvTargets t;
    // Only stations that have a section become targets, so a document without sections takes
    // nothing from the CSV.
    for (int i = 0; i < FStaList->Count() && i < FPlatDList->Count(); ++i)
        t.A[StaKeyA(FStaList->Items(i))] = &FPlatDList->GetItem(i).A_ERValue;
    for (int i = 0; i < FBStaList->Count() && i < FPlatDList->Count(); ++i)
        t.B[StaKeyB(FBStaList->Items(i))] = &FPlatDList->GetItem(i).B_ERValue;
    TERCsvFile::LoadERCSVText(AText, kCsvTitle,
                              [&](int32_t track, const std::string&, const std::string& f1,
                                  const std::string&, const std::string& f10, const std::string& f11,
                                  const std::string&, const std::string&) {
                                  std::map<std::string, TPlatERValue*>* dict = nullptr;
                                  // Track 0 is line A; other tracks go to line B, and are ignored
                                  // for a one-edge platform.
                                  if (track == 0)
                                      dict = &t.A;
                                  else if (FPF_TYPE != 0)
                                      dict = &t.B;
                                  if (!dict)
                                      return;
                                  const auto f = dict->find(Trim(f1));
                                  if (f == dict->end())
                                      return;
                                  // Metres become millimetres: "1.76" is stored as 1760. A blank
                                  // cell in a matching row overwrites the earlier value with 0,
                                  // while stations not found in the file keep theirs.
                                  f->second->D_PreValue = CellNumber(f10) * 1000;
                                  f->second->H_PreValue = CellNumber(f11) * 1000;
                              });
}

// ---------------------------------------------------------------------------
// Solids

void MakePFormBaseSect(TPlatDData& ASection, TMakePolyline& APoly) {
    APoly.Clear();
    TRailRoad* A = ASection.ALine;
    if (!A)
        return;
    // The formation height in metres, from a depth in millimetres below the rail level: RL 12.3
    // with 500 gives 11.8. The 500 also applies when the line has no current rail.
    auto kimen = [](TRailRoad* L, double rl) {
        TRailData* r = L ? L->CurRail() : nullptr;
        return rl - (r ? r->RailInfo().KimenH() : 500) / 1000.0;
    };
    double z = kimen(A, ASection.APlatD.RL);
    const bool two = ASection.PF_TYPE != 0;
    // The base goes down to the lower of the two formations, so it reaches both.
    if (two)
        z = std::min(z, kimen(ASection.BLine, ASection.BPlatD[1].RL));
    const int k = two ? 5 : 3;
    const int n = ASection.Poly3D.Count();
    // The two outline points between which the base hangs. For the other side they are counted
    // from the end: with 7 points and k = 3, points 4 and 3 become 3 and 2.
    int i1 = k + 1, i2 = k;
    if (A->PF_Posi() == 1) {
        i1 = n - k - 1;
        i2 = n - k - 2;
    }
    // An outline without these points leaves APoly empty.
    if (i1 < 0 || i2 < 0 || i1 >= n || i2 >= n)
        return;
    TPointX p1 = ASection.Poly3D.GetPoint(i1), p2 = ASection.Poly3D.GetPoint(i2);
    // The lower corners reuse the plan position of the upper ones, which makes the sides vertical.
    // The first point is repeated to close the outline.
    TPointX p2z = p2, p1z = p1;
    p2z.dZ = z;
    p1z.dZ = z;
    for (const TPointX& p : {p1, p2, p2z, p1z, p1})
        APoly.Points().push_back(p);
}

bool MakePFormAcis(TZimAcisSection& ASect, TZimAcisSection& ABaseSect, TJpmData* AJpm,
                   const TJpmData::TBusyMessage& ABusyMessage) {
    // The check also empties the document's own section list; the sections for the solids are kept
    // in a local one.
    if (!AJpm || !AJpm->ChkData())
        return false;
    TPlatDList sections;
    TMakePolyline poly;
    AJpm->EnumSta();
    TStaList& list = AJpm->StaList();
    const int n = list.Count();
    for (int i = 0; i < n; ++i) {
        const double sta = list.Items(i);
        if (ABusyMessage)
            ABusyMessage(
                Format("現在計算中 (%d/%d　キロ程=%s)", i + 1, n, SyuStaToStr(AJpm->ALine().Syu(), sta, 4)));
        const int k = sections.Add();
        sections.GetItem(k).MakePlatD(AJpm->PF_TYPE(), &AJpm->ALine(), &AJpm->BLine(), sta);
    }
    if (ABusyMessage)
        ABusyMessage("モデルデータ作成中");
    for (int i = 0; i < sections.Count(); ++i) {
        TPlatDData& d = sections.GetItem(i);
        // A station without an outline is left out of both solids, so slab and base are built from
        // the same stations.
        if (d.Poly3D.Count() == 0)
            continue;
        ASect.AddPFormSection(d.Poly3D, AJpm->ALine().PF_Posi(), d.PF_TYPE, d.InterChk(), THousen{});
        MakePFormBaseSect(d, poly);
        ABaseSect.AddPFormSection(poly, 0, 0, 0, THousen{});
    }
    // Both are closed only after the last station has been added.
    ASect.EndSection();
    ABaseSect.EndSection();
    return true;
}

} // namespace kel
