/*
 * Keeps profile drawing patterns, one SXF layer table per pattern at the same index, and the
 * layer-name tables, and moves them between memory and the master file. A load finds the version
 * from the first bytes, reads the body into a fresh object while converting old units and filling
 * in what old layouts lack, then swaps the result in. In a pattern, head.dan, the OBI vector and
 * the SXF table (19 fixed entries, then one per band) belong together, so the band methods change
 * all three and then renumber the entry names through SetLName. FPaperCache is set only while a
 * body is read or the built-in master is made, so that one paper master serves all the patterns.
 */
#include "engine/roaddata/JspData.h"

#include "core/base/FileCache.h"
#include "engine/roaddata/RoadDataNotice.h"
#include "engine/roaddata/internal/MasterFields.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kel {

using roaddata::CheckCount;
using roaddata::FieldText;
using roaddata::StoreAnsiField;

namespace {

const char* const kGothic = "ＭＳ ゴシック";
const char* const kHeader850 = "Orv-Veld4 Ver850";
// One point is 1/72 inch, and 2540 / 72 = 35.2777..., so 10 points give 352 after the cast drops
// the fraction.
const double kPointTo001mm = 35.27777777777777;

// A font size of an older master (points) in 0.01 mm, held within Int32.
int32_t PointsTo001mm(int32_t pt) {
    // The product is formed in double so that it can be compared with the Int32 limits first;
    // casting an out-of-range double to an integer is undefined.
    const double v = pt * kPointTo001mm;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return int32_t(v);
}

// Must run only once on a value, because results can be inputs again: 9 becomes 14, and a second
// pass would turn that 14 into 214. Numbers 1 to 6 stay, 10 to 14 go up in steps of 40 from 54,
// and everything else, 0 and 7 included, becomes 7.
int32_t OldColor(int32_t c) {
    if (c >= 1 && c <= 6)
        return c;
    switch (c) {
    case 8:
        return 253;
    case 9:
        return 14;
    case 10:
        return 54;
    case 11:
        return 94;
    case 12:
        return 134;
    case 13:
        return 174;
    case 14:
        return 214;
    default:
        return 7;
    }
}

// The number in front is one-based, so band index 0 yields "1:" followed by the band name. It
// depends on the band's position and goes stale when bands move.
std::string BandEntryName(int32_t k, const char* obiName) {
    return std::to_string(k + 1) + ":" + FieldText(obiName, 40);
}

// The block is zeroed first because bands are written to the file and compared by FILEComp as raw
// bytes; the unused fields must hold fixed values too.
TTeskJSP_OBI DefaultBand() {
    TTeskJSP_OBI b;
    std::memset(&b, 0, sizeof b);
    StoreAnsiField(b.OBIName, 40, "国土交通省  測点", 39);
    b.H = 20;
    b.Sketa = 3;
    b.TMojiD = 1;
    StoreAnsiField(b.TMoji1, 30, "測点", 29);
    b.fsize[0] = b.fsize[1] = 400;
    StoreAnsiField(b._font[0], 20, kGothic, 19);
    StoreAnsiField(b._font[1], 20, kGothic, 19);
    return b;
}

// Sets only part of the block and leaves the other fields alone, so callers zero it beforehand.
// The nonzero brkkigo also keeps UpgradePatternData from replacing the three brk values on a later
// load.
void SetDrawingDefaults(TTeskJSP_DATA& d) {
    d.Left = 15;
    d.Haba = 80;
    d.Smax = 100;
    d.Btm = 10;
    d.Itm = 2;
    d.JWH = 150;
    d.JW_I[0] = 20;
    d.JW_I[1] = 10;
    d.SCMark[0] = 10;
    d.SCMark[1] = 10;
    d.brkkigo = 5;
    d.brkline = 30;
    d.brkmei = 0;
    d.SKeta_DL = 3;
    d.Layout = 0;
}

// The settings older versions lack or kept in other units.
void UpgradePatternData(TTeskJSP_DATA& d, int v) {
    // Text sizes before 4.0 are in points. ReadPattern converts the two band sizes under the same
    // version test, so a new cut-off has to be changed in both places.
    if (v < kJspVer4000)
        for (int j = 0; j < 5; ++j)
            d._nfs[j] = PointsTo001mm(d._nfs[j]);
    // These steps add up rather than exclude each other: a headerless master passes through all of
    // them, a 4.5 master only through the later ones.
    if (v < kJspVer4500) {
        d._WakPen = OldColor(d._WakPen);
        d._HeiPen = OldColor(d._HeiPen);
        d._JiPen = OldColor(d._JiPen);
        for (int j = 0; j < 5; ++j)
            d._nfp[j] = OldColor(d._nfp[j]);
        d.vclFlg = 2;
        d.yFLg = 1;
        d.sokFlg = 0;
        d.kataflg = 0;
    }
    if (v < kJspVer8500) {
        d.Layout = 0;
        d.SKeta_DL = 3;
    }
    // From here on the tests go by value and run for every version. Zero counts as not set, which
    // also covers the bytes a shorter old data block left zeroed.
    if (d.SKeta_VCR == 0) {
        d.SKeta_VCR = 3;
        d.SKeta_STA = 3;
    }
    d.DivWidth = std::fabs(d.DivWidth);
    if (d.brkkigo == 0) {
        d.brkkigo = 5;
        d.brkline = 30;
        d.brkmei = 0;
    }
}

// One pattern: its head, its data and its bands.
void ReadPattern(TStream& S, int v, TTeskJSP_PAT& p) {
    TTeskJSP_PAT_HEAD& h = p.head;
    std::memset(&h, 0, sizeof h);
    // The first 120 bytes are the three 40-byte names, Name, Yosi and Ysiki, read in one go across
    // the adjoining members of the packed struct.
    S.ReadBuffer(h.Name, 120);
    // The numbers go into locals because their order differs: from 3.5 on it is paper, layer
    // table, band count and 40 more bytes, while older heads have only the paper number and the
    // band count. LayerNo then stays 0.
    int32_t yosi = 0, layer = 0, dan = 0;
    ReadValue(S, yosi);
    if (v >= kJspVer3500) {
        ReadValue(S, layer);
        ReadValue(S, dan);
        S.ReadBuffer(h.Fil, 40);
    } else {
        ReadValue(S, dan);
    }
    h.YosiNo = yosi;
    h.LayerNo = layer;
    // The older band record ends after fsize: 40 + 4 + 16 + 4 + 4 + 4 + 60 + 40 + 8 = 180 bytes.
    // The remaining 40 bytes of the struct keep the zeros set before the read.
    const int64_t bandSize = v >= kJspVer3500 ? 220 : 180;
    std::memset(&p.DATA, 0, sizeof p.DATA);
    TTeskJSP_DATA& d = p.DATA;
    // Each older data block is a leading part of the present struct. 116 bytes reach through
    // _SCflg (10 doubles and 9 integers), 256 add the five fonts, sizes and colours, and 296 is
    // the whole struct. Moving or resizing a member would therefore break the reading of old
    // masters.
    if (v >= kJspVer3500) {
        S.ReadBuffer(&d, 296);
    } else if (v == kJspVer2000) {
        S.ReadBuffer(&d, 256);
    } else {
        S.ReadBuffer(&d, 116);
        // The shortest block holds no text settings, so they are supplied in the old units, before
        // UpgradePatternData runs: size 10 is in points and ends as 352, and colour 0 ends as 7.
        for (int j = 0; j < 5; ++j) {
            StoreAnsiField(d._nfn[j], 20, kGothic, 19);
            d._nfs[j] = 10;
            d._nfp[j] = 0;
        }
    }
    UpgradePatternData(d, v);
    // The band count comes from the stream, so it goes through CheckCount with the record size
    // before it sizes the vector. head.dan is filled in only after that.
    CheckCount(S, dan, bandSize);
    h.dan = dan;
    p.OBI.assign(size_t(dan), TTeskJSP_OBI{});
    for (auto& b : p.OBI) {
        std::memset(&b, 0, sizeof b);
        S.ReadBuffer(&b, bandSize);
        if (v < kJspVer4000) {
            b.fsize[0] = PointsTo001mm(b.fsize[0]);
            b.fsize[1] = PointsTo001mm(b.fsize[1]);
        }
    }
}

// Inserts at index, or appends when index is the count.
void InsertEntry(TCSXFSetLAYERS& t, int32_t index, const TSxfSetLAYER& e) {
    if (index >= t.Count())
        t.Add(e);
    else
        t.Insert(index, e);
}

} // namespace

bool TTeskJSP_PAT::GetHeiObi(double& Value) const {
    Value = DBL_MAX;
    bool found = false;
    // Bounded by both counts, since the struct is open to callers and dan may differ from the
    // number of bands held.
    for (int32_t k = 0; k < head.dan && k < int32_t(OBI.size()); ++k) {
        const int32_t t = OBI[size_t(k)].OBIType;
        if (t >= 14 && t <= 17) {
            Value = std::min(Value, double(OBI[size_t(k)].H));
            found = true;
        }
    }
    return found;
}

// --- storage ---

void TJspData::Clear() {
    FPat.clear();
    FSXF.clear();
    FJWL.clear();
}

// Copies by way of the file image, because the SXF tables are held through unique_ptr and the
// class has no copy operations. Dest therefore receives what a save followed by a load would give,
// including the adjustments ReadBody makes at its end.
void TJspData::AssignTo(TJspData& Dest) const {
    TMemoryStream m;
    SaveToStream(m);
    m.SetPosition(0);
    Dest.LoadFromStream(m);
}

std::string TJspData::GetDefaultFileName() {
    return GetMasterFolder() + "TeskPROF.MST";
}

// The extension is replaced whatever the caller passes, so loading, saving and comparing with the
// same argument use the same .MST file.
static std::string ProfName(const std::string& FileName) {
    return win::ChangeFileExt(FileName.empty() ? TJspData::GetDefaultFileName() : FileName, ".MST");
}

// The result is 1 on both paths and does not tell whether the file existed; a missing file gives
// the built-in master.
int TJspData::LoadFromFile(const std::string& FileName) {
    const std::string name = ProfName(FileName);
    if (!win::FileExists(name)) {
        MakeDefault();
        return 1;
    }
    TMemoryStream m;
    roaddata::LoadWholeFile(name, m);
    LoadFromStream(m);
    return 1;
}

int TJspData::SaveToFile(const std::string& FileName) const {
    return roaddata::SaveBuiltImage(ProfName(FileName), [this](TStream& m) { SaveToStream(m); }) ? 1 : 0;
}

// Compares two images in the present format, not the bytes on disk. An older master that was
// loaded and left unchanged thus compares as upgraded on both sides, and a missing file is
// compared as the built-in master.
bool TJspData::IsNeedSave(const std::string& FileName) const {
    TJspData other;
    other.LoadFromFile(FileName);
    TMemoryStream a, b;
    SaveToStream(a);
    other.SaveToStream(b);
    return a.Bytes() != b.Bytes();
}

bool& TJspData::VersionNoticeShown() {
    static bool shown = false;
    return shown;
}

int TJspData::DetectVersion(TStream& S) {
    const int64_t pos = S.Position();
    const int64_t left = BytesLeft(S);
    if (left < 18)
        return kJspVerShort;
    char buf[22] = {};
    // 22 bytes are enough for both layouts: an 18-byte header at the start, or a 4-byte pattern
    // count followed by that header.
    const int64_t n = std::min<int64_t>(left, 22);
    S.ReadBuffer(buf, n);
    // The probe must leave the stream where it was, since ReadBody reads the header again from the
    // start.
    S.SetPosition(pos);
    struct Head {
        const char* text;
        int code;
    };
    static const Head heads[] = {{"Orv-Veld4 Ver860", kJspVer8600}, {"Orv-Veld4 Ver850", kJspVer8500},
                                 {"Orv-Veld4 Ver550", kJspVer5500}, {"Orv-Veld4 Ver5.0", kJspVer5000},
                                 {"Orv-Veld4 Ver4.5", kJspVer4500}, {"Orv-Veld4 Ver4.0", kJspVer4000},
                                 {"Orv-Veld4 Ver3.5", kJspVer3500}};
    // 16 characters are compared, the full length of each text in the table; the two bytes after
    // them in the 18-byte header play no part.
    for (const Head& h : heads)
        if (std::memcmp(buf, h.text, 16) == 0)
            return h.code;
    // Version 2.02 wrote the pattern count first; the probe is bounded by the bytes there are.
    if (n >= 4 + 16 && std::memcmp(buf + 4, "Orv-Veld4 Ver2.02", 16) == 0)
        return kJspVer2000;
    // No known header at either place means the oldest layout, whose first four bytes are already
    // the pattern count.
    return kJspVer1000;
}

void TJspData::LoadFromStream(TStream& S) {
    const int version = DetectVersion(S);
    // The flag is set before the notice goes out, so the warning appears once per process however
    // many older masters are loaded. Version 8.6 and a stream too short for a header count as
    // different from 8.5 here.
    if (version != kJspVer8500 && !VersionNoticeShown()) {
        VersionNoticeShown() = true;
        DataNotice(TDataNoticeKind::Warning,
                   "縦断図マスタの設定項目が変更されました。\r縦断図マスタの内容を確認してください。");
    }
    TJspData fresh;
    try {
        fresh.ReadBody(S, version);
    } catch (const EKelError&) {
        // A body that cannot be read gives the built-in master, never a partial one.
        fresh.MakeDefault();
    }
    // Only the tables are swapped. FPaperCache stays out of it, because it points to a local of
    // the function that set it and is cleared again by then.
    std::swap(FPat, fresh.FPat);
    std::swap(FSXF, fresh.FSXF);
    std::swap(FJWL, fresh.FJWL);
}

void TJspData::ReadBody(TStream& S, int v) {
    Clear();
    TRppData papers;
    papers.LoadFromFile();
    FPaperCache = &papers;
    // The guard clears the pointer on an exception as well. Without it LoadFromStream would call
    // MakeDefault with a pointer to the destroyed papers and use it as its cache. It is declared
    // after papers and so runs before papers is destroyed.
    struct Reset {
        const TRppData*& p;
        ~Reset() { p = nullptr; }
    } reset{FPaperCache};
    // This test has to come first: the code for a short stream is 9999, which would pass every
    // "version or later" comparison below.
    if (v == kJspVerShort)
        throw EReadError("縦断図マスタのヘッダがありません");
    int32_t nn = 0, lnn = 3;
    if (v >= kJspVer3500) {
        ReadReserved(S, 18);
        // 58 bytes are the two counts (4 + 4) and the 50 reserved bytes that follow them.
        if (BytesLeft(S) < 58)
            throw EReadError("ストリームの読み込みエラー");
        ReadValue(S, nn);
        ReadValue(S, lnn);
        ReadReserved(S, 50);
    } else if (v == kJspVer2000) {
        ReadValue(S, nn);
        ReadReserved(S, 18);
    } else {
        ReadValue(S, nn);
    }
    // The fewest bytes one pattern can take, without any band: 172 + 296 = 468 from 3.5 on, 384
    // for 2.02 and 244 for the oldest layout. The check keeps a damaged count from sizing FPat.
    const int64_t patMin = v >= kJspVer3500 ? 172 + 296 : v == kJspVer2000 ? 124 + 4 + 256 : 124 + 4 + 116;
    CheckCount(S, nn, patMin);
    if (v >= kJspVer3500)
        CheckCount(S, lnn, sizeof(TJWLAYER));
    FPat.resize(size_t(nn));
    for (auto& p : FPat)
        ReadPattern(S, v, p);
    // The order is that of the stream and also of need: for old versions ReadSxfTables builds
    // layer names from the layer tables, so these must be in place first, and UpgradeOldSxfTables
    // needs the SXF tables complete.
    ReadLayerTable(S, v, lnn);
    ReadSxfTables(S, v, nn);
    ReadPapers(S, v, nn);
    UpgradeOldSxfTables(v, nn);
    // Applied for every version, over whatever the load produced. It follows the upgrade because
    // inserting entries shifts the later ones, and entry 6 has to be the one of the final order.
    for (auto& t : FSXF) {
        for (int32_t e = 0; e < t->Count(); ++e) {
            t->SetRegHMoji(e, true);
            t->SetRatio_HMoji(e, 0.5);
        }
        t->SetMode(6, ColBit(COL_LineName));
    }
}

// The layer table: stored from 3.5 on, the standard one before.
void TJspData::ReadLayerTable(TStream& S, int v, int32_t lnn) {
    if (v >= kJspVer3500) {
        // Checked a second time, since the patterns have used up part of the stream after the
        // first check in ReadBody.
        CheckCount(S, lnn, sizeof(TJWLAYER));
        FJWL.resize(size_t(lnn));
        if (lnn > 0)
            S.ReadBuffer(FJWL.data(), int64_t(lnn) * int64_t(sizeof(TJWLAYER)));
    } else {
        FJWL.resize(3);
        for (int j = 0; j < 3; ++j)
            MakeStandardLayerTable(j, FJWL[size_t(j)]);
    }
}

// The SXF layer table of each pattern: stored from 4.5 on, built from the
// pattern before.
void TJspData::ReadSxfTables(TStream& S, int v, int32_t nn) {
    // Every pattern gets a table object, even if it stays empty; the other methods check only the
    // pattern number and then dereference the table at that index.
    FSXF.clear();
    for (int32_t i = 0; i < nn; ++i)
        FSXF.push_back(std::make_unique<TCSXFSetLAYERS>());
    if (v >= kJspVer4500) {
        for (auto& t : FSXF)
            t->LoadFromStream_F(S);
    } else {
        for (int32_t i = 0; i < nn; ++i)
            BuildOldSxfTable(i);
    }
}

// The paper of each pattern: stored from 8.5 on, the paper master's before.
void TJspData::ReadPapers(TStream& S, int v, int32_t nn) {
    // A master of 8.5 or later that ends before its papers is still accepted, and its patterns
    // take their papers from the paper master.
    if (v >= kJspVer8500 && !IsStreamEnd(S)) {
        CheckCount(S, nn, sizeof(TTeskRPP_DATA));
        for (auto& p : FPat)
            p.RPP.LoadFromStream(S);
    } else {
        for (int32_t i = 0; i < nn; ++i)
            SetPaperFromMaster(i);
    }
}

// The entries older SXF layer tables lack, and the widening band of the
// older highway corporation's patterns.
void TJspData::UpgradeOldSxfTables(int v, int32_t nn) {
    if (v < kJspVer5000) {
        for (int32_t i = 0; i < nn; ++i) {
            TCSXFSetLAYERS& t = *FSXF[size_t(i)];
            // The entry count tells whether a table has the old layout: 9 fixed entries plus the
            // bands. With 5 bands that is 14, which grows by 7 to 21 here and by 3 to 24 in the
            // next step, matching 19 + 5. A table with any other count is left as it is.
            if (t.Count() != FPat[size_t(i)].head.dan + 9)
                continue;
            const auto fixed = jsp::FixedSxfEntries(i == 1);
            // The insertions must go upwards. The old table holds fixed entries 0, 3 to 7 and 9 to
            // 11; adding 1 and 2 moves 3 to 7 into their final places, then 8 closes the gap, and
            // 12 to 15 land just before the bands.
            InsertEntry(t, 1, fixed[1]);
            InsertEntry(t, 2, fixed[2]);
            InsertEntry(t, 8, fixed[8]);
            for (int j = 12; j <= 15; ++j)
                InsertEntry(t, j, fixed[size_t(j)]);
        }
    }
    if (v < kJspVer5500) {
        for (int32_t i = 0; i < nn; ++i) {
            TCSXFSetLAYERS& t = *FSXF[size_t(i)];
            // Tables that went through the step above now have 16 fixed entries and are caught
            // here too, so masters older than 5.0 pass through both steps.
            if (t.Count() != FPat[size_t(i)].head.dan + 16)
                continue;
            const auto fixed = jsp::FixedSxfEntries(i == 1);
            for (int j = 16; j <= 18; ++j)
                InsertEntry(t, j, fixed[size_t(j)]);
        }
        // The highway corporation's patterns gain the widening band as band 1.
        const jsp::TTemplate& hw = jsp::Template(1);
        for (int32_t i = 0; i < nn; ++i) {
            if (PatternOrganisation(i) != 1)
                continue;
            TTeskJSP_PAT& p = FPat[size_t(i)];
            const size_t at = std::min<size_t>(1, p.OBI.size());
            // Band and SXF entry go in at the same band position, and dan is taken from the vector
            // afterwards, so the three stay in step.
            p.OBI.insert(p.OBI.begin() + long(at), hw.Bands[1]);
            p.head.dan = int32_t(p.OBI.size());
            TCSXFSetLAYERS& t = *FSXF[size_t(i)];
            InsertEntry(t, kJspFixedEntries + int32_t(at), jsp::BandSxfEntry(hw.BandEntryNames[1]));
        }
    }
}

void TJspData::BuildOldSxfTable(int32_t Pat) {
    TCSXFSetLAYERS& t = *FSXF[size_t(Pat)];
    const TTeskJSP_PAT& p = FPat[size_t(Pat)];
    const TTeskJSP_DATA& d = p.DATA;
    t.SetCount(0);
    const auto fixed = jsp::FixedSxfEntries(false);
    // Exactly the nine entries a table before 5.0 had. UpgradeOldSxfTables recognises this count
    // and adds the rest, so the two lists must fit together.
    for (int idx : {0, 3, 4, 5, 6, 7, 9, 10, 11})
        t.Add(fixed[size_t(idx)]);
    // Colours and sizes are copied as they are, because ReadPattern has already converted them to
    // the present units.
    t.SetChecked(0, d._Wakflg != 0);
    t.SetColor(0, d._WakPen);
    // Entries 2, 3 and 4 take their text settings from font slots 3, 4 and 0 of the pattern.
    const int fontOf[3] = {3, 4, 0};
    for (int e = 2; e <= 4; ++e) {
        const int f = fontOf[e - 2];
        // A name that fills all 20 bytes has no terminating zero, so strnlen limits the length.
        t.SetMojiFont(e, AnsiString(std::string(d._nfn[f], strnlen(d._nfn[f], 20))));
        t.SetColor(e, d._nfp[f]);
        t.SetMojiSize(e, d._nfs[f]);
    }
    t.SetChecked(6, d._Heiflg != 0);
    t.SetColor(6, d._HeiPen);
    for (int e : {7, 8}) {
        t.SetChecked(e, d._Jiban != 0);
        t.SetColor(e, d._JiPen);
    }
    for (int j = 0; j < 9; ++j) {
        // The fixed entries pass a negative number for the %n placeholder and the bands a positive
        // one, which keeps them apart: with both layer names empty, entry 3 becomes "LAYER_OBI_-3"
        // and the third band "LAYER_OBI_3".
        t.SetLineName(j, ToAnsi(LayerNameFor(Pat, j, false, -j)));
        t.SetMojiName(j, ToAnsi(LayerNameFor(Pat, j, true, -j)));
    }
    for (int32_t k = 0; k < p.head.dan; ++k) {
        const TTeskJSP_OBI& b = p.OBI[size_t(k)];
        TSxfSetLAYER e = jsp::BandSxfEntry("");
        const int32_t at = t.Count();
        t.Add(e);
        t.SetLname(at, ToAnsi(BandEntryName(k, b.OBIName)));
        t.SetMojiFont(at, AnsiString(std::string(b._font[1], strnlen(b._font[1], 20))));
        t.SetMojiSize(at, b.fsize[1]);
        const int32_t item = BandLayerItem(b.OBIType);
        t.SetLineName(at, ToAnsi(LayerNameFor(Pat, item, false, k + 1)));
        t.SetMojiName(at, ToAnsi(LayerNameFor(Pat, item, true, k + 1)));
    }
}

// The order of the blocks must match ReadBody for 8.5. The tables and papers at the end are read
// back one per pattern, going by the pattern count written here at the start.
void TJspData::SaveToStream(TStream& S) const {
    // The 16 characters are followed by two zero bytes, making the 18 that DetectVersion and
    // ReadBody expect.
    char head[18] = {};
    std::memcpy(head, kHeader850, 16);
    S.WriteBuffer(head, 18);
    WriteValue(S, nn());
    WriteValue(S, Lnn());
    WriteReserved(S, 50);
    for (const auto& p : FPat) {
        S.WriteBuffer(&p.head, sizeof p.head);
        S.WriteBuffer(&p.DATA, sizeof p.DATA);
        // Writes dan bands, the number the stored head announces, so OBI must hold at least that
        // many.
        for (int32_t k = 0; k < p.head.dan; ++k)
            S.WriteBuffer(&p.OBI[size_t(k)], sizeof(TTeskJSP_OBI));
    }
    if (!FJWL.empty())
        S.WriteBuffer(FJWL.data(), int64_t(FJWL.size() * sizeof(TJWLAYER)));
    for (const auto& t : FSXF)
        t->SaveToStream_F(S);
    for (const auto& p : FPat)
        p.RPP.SaveToStream(S);
}

// --- patterns ---

void TJspData::AppendPattern() {
    TTeskJSP_PAT p;
    std::memset(&p.head, 0, sizeof p.head);
    std::memset(&p.DATA, 0, sizeof p.DATA);
    p.RPP.Clear();
    // Both vectors grow before anything is filled in, because the methods called next check the
    // pattern number and index both. InitPattern then lays down the 19 fixed entries, and
    // SetCountdan raises dan from 0 to 1 and adds the entry for band 0.
    FPat.push_back(std::move(p));
    FSXF.push_back(std::make_unique<TCSXFSetLAYERS>());
    const int32_t i = nn() - 1;
    InitPattern(i);
    SetCountdan(i, 1);
    SetPaperFromMaster(i);
}

void TJspData::SetCountnn(int32_t n) {
    if (n < 0)
        n = 0;
    if (n < nn()) {
        FPat.resize(size_t(n));
        FSXF.resize(size_t(n));
    }
    while (nn() < n)
        AppendPattern();
}

std::string TJspData::GetName(int32_t Pat) const {
    return IsValidPat(Pat) ? FieldText(FPat[size_t(Pat)].head.Name, 40) : std::string();
}

void TJspData::SetName(int32_t Pat, const std::string& Name) {
    if (IsValidPat(Pat))
        StoreAnsiField(FPat[size_t(Pat)].head.Name, 40, Name, 39);
}

int32_t TJspData::GetNameList(std::vector<std::string>& Strs) const {
    Strs.clear();
    for (int32_t i = 0; i < nn(); ++i)
        Strs.push_back(GetName(i));
    return nn();
}

int TJspData::PatADD(int32_t Pat, int32_t Ptn) {
    // Pat only has to be a valid number; the new pattern goes to the end wherever Pat points. An
    // empty master has no valid number, so nothing is added to it.
    if (!IsValidPat(Pat))
        return 0;
    AppendPattern();
    SetTemplate(Ptn, nn() - 1);
    return 1;
}

int TJspData::PatInsert(int32_t Pat, int32_t Ptn) {
    if (!IsValidPat(Pat))
        return 0;
    AppendPattern();
    // Runs from the end so that each pattern is copied before it is overwritten. With 3 patterns
    // and Pat 1, slot 3 takes 2, slot 2 takes 1, and the template then fills slot 1. The SXF
    // tables are copied by content, leaving each pattern its own table.
    for (int32_t i = nn() - 1; i > Pat; --i) {
        SetPATDATA(i, FPat[size_t(i - 1)]);
        FSXF[size_t(i)]->operator=(*FSXF[size_t(i - 1)]);
    }
    SetTemplate(Ptn, Pat);
    return 1;
}

int TJspData::PatCopy(int32_t Pat) {
    if (!IsValidPat(Pat))
        return 0;
    AppendPattern();
    // The source is looked up by number only after the append, since growing FPat may move the
    // patterns in memory.
    return PatCopy(Pat, nn() - 1);
}

int TJspData::PatCopy(int32_t Src, int32_t Dst) {
    if (!IsValidPat(Src) || !IsValidPat(Dst))
        return 0;
    // PAT_Copy resets the target's bands before it copies, so a pattern copied onto itself would
    // lose them.
    if (Src == Dst)
        return 1;
    PAT_Copy(FPat[size_t(Src)], FPat[size_t(Dst)]);
    SXFSetLAYERS_Copy(*FSXF[size_t(Src)], *FSXF[size_t(Dst)]);
    return 1;
}

bool TJspData::PatADD_Data(const TTeskJSP_PAT& PatDATA, const TCSXFSetLAYERS& SetLAYERS) {
    // The append may move the patterns in memory, so PatDATA must not refer to a pattern inside
    // this master.
    AppendPattern();
    PAT_Copy(PatDATA, FPat.back());
    SXFSetLAYERS_Copy(SetLAYERS, *FSXF.back());
    return true;
}

int TJspData::PatDelete(int32_t Pat) {
    if (!IsValidPat(Pat))
        return 0;
    // Later patterns move down by one, so numbers held by callers change their meaning.
    FPat.erase(FPat.begin() + Pat);
    FSXF.erase(FSXF.begin() + Pat);
    return 1;
}

TTeskJSP_PAT TJspData::GetPATDATA(int32_t Pat) const {
    if (IsValidPat(Pat))
        return FPat[size_t(Pat)];
    TTeskJSP_PAT p;
    std::memset(&p.head, 0, sizeof p.head);
    std::memset(&p.DATA, 0, sizeof p.DATA);
    p.head.dan = 1;
    SetDrawingDefaults(p.DATA);
    TTeskJSP_OBI b = DefaultBand();
    // 352 is 10 points in 0.01 mm (10 * 35.277... = 352.77, cut off). This stand-alone pattern
    // differs from the usual default band in having no font names and no second size.
    b.fsize[0] = 352;
    b.fsize[1] = 0;
    std::memset(b._font, 0, sizeof b._font);
    p.OBI.assign(1, b);
    TRppData paper;
    paper.LoadFromFile();
    if (const TTeskRPP_DATA* r = paper.Getdata2(0))
        p.RPP = *r;
    else
        p.RPP.Clear();
    return p;
}

void TJspData::SetPATDATA(int32_t Pat, const TTeskJSP_PAT& Value) {
    if (!IsValidPat(Pat))
        return;
    PAT_Copy(Value, FPat[size_t(Pat)]);
}

void TJspData::PAT_Copy(const TTeskJSP_PAT& Source, TTeskJSP_PAT& Dest) {
    Dest.head = Source.head;
    Dest.DATA = Source.DATA;
    const int32_t dan = std::max<int32_t>(Source.head.dan, 0);
    // Dest gets dan bands even if Source holds fewer; the ones that are lacking stay zeroed.
    Dest.OBI.assign(size_t(dan), TTeskJSP_OBI{});
    for (int32_t k = 0; k < dan && k < int32_t(Source.OBI.size()); ++k)
        Dest.OBI[size_t(k)] = Source.OBI[size_t(k)];
    Dest.RPP = Source.RPP;
}

void TJspData::SXFSetLAYERS_Copy(const TCSXFSetLAYERS& Source, TCSXFSetLAYERS& Dest) {
    Dest.SetCount(Source.Count());
    Source.AssignTo(Dest);
}

void TJspData::SetPaperFromMaster(int32_t Pat) {
    if (!IsValidPat(Pat))
        return;
    TRppData loaded;
    // Outside a load or MakeDefault there is no cache, and the paper master is read from its file
    // on each call.
    if (!FPaperCache)
        loaded.LoadFromFile();
    const TRppData& paper = FPaperCache ? *FPaperCache : loaded;
    TTeskJSP_PAT& p = FPat[size_t(Pat)];
    // An unknown paper number is corrected in the pattern itself, not just for this lookup, and is
    // saved as 0 from then on.
    if (p.head.YosiNo < 0 || p.head.YosiNo >= paper.Count())
        p.head.YosiNo = 0;
    if (const TTeskRPP_DATA* r = paper.Getdata2(p.head.YosiNo))
        p.RPP = *r;
    else
        p.RPP.Clear(); // an empty paper master leaves a zero paper
}

void TJspData::InitPattern(int32_t Pat) {
    if (!IsValidPat(Pat))
        return;
    TTeskJSP_DATA& d = FPat[size_t(Pat)].DATA;
    std::memset(&d, 0, sizeof d);
    SetDrawingDefaults(d);
    d.vclFlg = 1;
    d.yFLg = 1;
    d.sokFlg = 1;
    d.kataflg = 0;
    d.SKeta_VCR = 3;
    d.SKeta_STA = 3;
    d.DivWidth = 0;
    TCSXFSetLAYERS& t = *FSXF[size_t(Pat)];
    // Only the entries past the 19 fixed ones are kept and put back after the fresh set: a table
    // of 22 keeps 3, a new empty table keeps none and ends with 19.
    const int32_t bands = std::max(t.Count() - kJspFixedEntries, 0);
    std::vector<TSxfSetLAYER> keep;
    for (int32_t e = kJspFixedEntries; e < t.Count(); ++e)
        keep.push_back(t.GetLAYER(e));
    t.SetCount(0);
    for (const auto& e : jsp::FixedSxfEntries(false))
        t.Add(e);
    for (int32_t k = 0; k < bands; ++k)
        t.Add(keep[size_t(k)]);
}

// --- bands ---

void TJspData::SetCountdan(int32_t Pat, int32_t NewCount) {
    if (!IsValidPat(Pat) || NewCount < 0)
        return;
    TTeskJSP_PAT& p = FPat[size_t(Pat)];
    TCSXFSetLAYERS& t = *FSXF[size_t(Pat)];
    const int32_t old = p.head.dan;
    if (NewCount == old)
        return;
    if (NewCount > old) {
        p.OBI.resize(size_t(NewCount));
        t.SetCount(NewCount + kJspFixedEntries);
        // dan must be raised before the loop, because InitBand refuses a band number that is not
        // below it and would leave the new bands zeroed.
        p.head.dan = NewCount;
        for (int32_t k = old; k < NewCount; ++k) {
            InitBand(Pat, k);
            t.SetLAYER(kJspFixedEntries + k, jsp::DefaultBandSxfEntry());
        }
    } else {
        p.OBI.resize(size_t(NewCount));
        t.SetCount(NewCount + kJspFixedEntries);
    }
    p.head.dan = NewCount;
    SetLName(Pat);
}

void TJspData::InitBand(int32_t Pat, int32_t Band) {
    if (!IsValidBand(Pat, Band))
        return;
    FPat[size_t(Pat)].OBI[size_t(Band)] = DefaultBand();
}

bool TJspData::OBIInsert(int32_t Pat, int32_t Band) {
    // Band may equal the present count, which adds the band at the end.
    if (!IsValidPat(Pat) || Band < 0 || Band > GetCountdan(Pat))
        return false;
    TTeskJSP_PAT& p = FPat[size_t(Pat)];
    p.OBI.insert(p.OBI.begin() + Band, DefaultBand());
    p.head.dan = int32_t(p.OBI.size());
    InsertEntry(*FSXF[size_t(Pat)], kJspFixedEntries + Band, jsp::DefaultBandSxfEntry());
    SetLName(Pat);
    return true;
}

int TJspData::OBIDelete(int32_t Pat, int32_t Band) {
    if (!IsValidBand(Pat, Band))
        return 0;
    TTeskJSP_PAT& p = FPat[size_t(Pat)];
    p.OBI.erase(p.OBI.begin() + Band);
    p.head.dan = int32_t(p.OBI.size());
    FSXF[size_t(Pat)]->Delete(kJspFixedEntries + Band);
    // The entries behind the deleted band still carry their old numbers, so all names are rebuilt:
    // "3:" becomes "2:".
    SetLName(Pat);
    return 1;
}

int TJspData::OBISwap(int32_t Pat, int32_t Band1, int32_t Band2) {
    if (!IsValidBand(Pat, Band1) || !IsValidBand(Pat, Band2))
        return 0;
    TTeskJSP_PAT& p = FPat[size_t(Pat)];
    std::swap(p.OBI[size_t(Band1)], p.OBI[size_t(Band2)]);
    FSXF[size_t(Pat)]->Swap(kJspFixedEntries + Band1, kJspFixedEntries + Band2);
    // The names are numbered by position, so after the swap both entries need new ones.
    SetLName(Pat);
    return 1;
}

std::string TJspData::GetOName(int32_t Pat, int32_t Band) const {
    return IsValidBand(Pat, Band) ? FieldText(FPat[size_t(Pat)].OBI[size_t(Band)].OBIName, 40)
                                  : std::string();
}

// Changes the band only. The name of its SXF entry is built from this one by SetLName, which is
// not called here.
void TJspData::SetOName(int32_t Pat, int32_t Band, const std::string& Name) {
    if (IsValidBand(Pat, Band))
        StoreAnsiField(FPat[size_t(Pat)].OBI[size_t(Band)].OBIName, 40, Name, 39);
}

int TJspData::SetLName(int32_t Pat) {
    if (!IsValidPat(Pat))
        return 0;
    TCSXFSetLAYERS& t = *FSXF[size_t(Pat)];
    const TTeskJSP_PAT& p = FPat[size_t(Pat)];
    if (t.Count() - kJspFixedEntries != p.head.dan) {
        DataNotice(TDataNoticeKind::Warning, "???");
        return 0;
    }
    for (int32_t k = 0; k < p.head.dan; ++k) {
        const int32_t e = kJspFixedEntries + k;
        t.SetLname(e, ToAnsi(BandEntryName(k, p.OBI[size_t(k)].OBIName)));
        t.SetMode(e, 246);
        t.SetLineType(e, 0);
    }
    return 1;
}

// --- layer tables ---

void TJspData::SetCountLnn(int32_t n) {
    if (n < 0)
        n = 0;
    const size_t old = FJWL.size();
    FJWL.resize(size_t(n));
    for (size_t i = old; i < FJWL.size(); ++i)
        std::memset(&FJWL[i], 0, sizeof(TJWLAYER));
}

std::string TJspData::GetLayerName(int32_t Table) const {
    return IsValidLayer(Table) ? FieldText(FJWL[size_t(Table)].JWLayerName, 64) : std::string();
}
void TJspData::SetLayerName(int32_t Table, const std::string& Name) {
    if (IsValidLayer(Table))
        StoreAnsiField(FJWL[size_t(Table)].JWLayerName, 64, Name, 63);
}

// Matches the array sizes in TJWLAYER: 20 items with two names each, where kind 0 is the line and
// 1 the text.
static bool ValidItem(int32_t Item, int32_t Kind) {
    return Item >= 0 && Item < 20 && (Kind == 0 || Kind == 1);
}

std::string TJspData::GetszName(int32_t Table, int32_t Item, int32_t Kind) const {
    if (!IsValidLayer(Table) || !ValidItem(Item, Kind))
        return {};
    return FieldText(FJWL[size_t(Table)].JWLayer[Item].szName[Kind], 64);
}
void TJspData::SetszName(int32_t Table, int32_t Item, int32_t Kind, const std::string& Name) {
    if (IsValidLayer(Table) && ValidItem(Item, Kind))
        StoreAnsiField(FJWL[size_t(Table)].JWLayer[Item].szName[Kind], 64, Name, 63);
}
std::string TJspData::GetszLayer(int32_t Table, int32_t Item, int32_t Kind) const {
    if (!IsValidLayer(Table) || !ValidItem(Item, Kind))
        return {};
    return FieldText(FJWL[size_t(Table)].JWLayer[Item].szLayer[Kind], 64);
}
void TJspData::SetszLayer(int32_t Table, int32_t Item, int32_t Kind, const std::string& Name) {
    if (IsValidLayer(Table) && ValidItem(Item, Kind))
        StoreAnsiField(FJWL[size_t(Table)].JWLayer[Item].szLayer[Kind], 64, Name, 63);
}

// Picks the row of the layer-name table for a band type. Bands use rows 9 to 19, while
// BuildOldSxfTable uses 0 to 8 for the fixed entries. Type 15 gives 9, type 25 gives 11, and 21 to
// 24 or an unknown type give 19, so the result is a valid item for every input.
int32_t TJspData::BandLayerItem(int32_t t) {
    if (t >= 0 && t <= 3)
        return 12;
    switch (t) {
    case 4:
        return 13;
    case 5:
        return 14;
    case 6:
        return 15;
    case 7:
        return 16;
    case 8:
        return 17;
    case 9:
        return 18;
    default:
        break;
    }
    if (t >= 10 && t <= 13)
        return 10;
    if (t >= 14 && t <= 17)
        return 9;
    if ((t >= 18 && t <= 20) || t == 25)
        return 11;
    return 19;
}

std::string TJspData::LayerNameFor(int32_t Pat, int32_t Item, bool Text, int32_t Number) const {
    std::string line, text;
    if (IsValidPat(Pat)) {
        // A table number beyond the tables gives empty names.
        const int32_t table = FPat[size_t(Pat)].head.LayerNo;
        line = GetszLayer(table, Item, 0);
        text = GetszLayer(table, Item, 1);
    }
    std::string name = Text ? text : line;
    // If the wanted name is empty the other kind stands in, and only when both are empty does the
    // default name apply.
    if (name.empty())
        name = Text ? line : text;
    if (name.empty())
        name = "LAYER_OBI_%n";
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // "%n" becomes the number and "%L" is dropped; any other percent sign, including one at
        // the very end, is kept. "A_%n%L" with number 3 gives "A_3".
        if (name[i] == '%' && i + 1 < name.size() && (name[i + 1] == 'n' || name[i + 1] == 'L')) {
            if (name[i + 1] == 'n')
                out += std::to_string(Number);
            ++i;
            continue;
        }
        out += name[i];
    }
    return out;
}

int32_t TJspData::PatternOrganisation(int32_t Pat) const {
    if (!IsValidPat(Pat))
        return 0;
    const TTeskJSP_PAT& p = FPat[size_t(Pat)];
    static const char* const orgs[4] = {"国土交通省", "道路公団", "北海道", "鉄道"};
    for (int32_t k = 0; k < p.head.dan && k < int32_t(p.OBI.size()); ++k) {
        const int32_t t = p.OBI[size_t(k)].OBIType;
        // The bands are searched in order, and the first type name that begins with one of the
        // four texts decides. A type outside 0 to 25 ends the search with 0, the same result as
        // finding no match at all.
        if (t < 0 || t > 25)
            return 0;
        const std::string name = jsp::BandTypeName(t);
        for (int o = 0; o < 4; ++o)
            if (name.rfind(orgs[o], 0) == 0)
                return o;
    }
    return 0;
}

// --- drawing programs ---

int32_t TJspData::FILEComp(const TTeskJSP_PAT& Data, TCSXFSetLAYERS& SxfLayers) {
    TJspData m;
    m.LoadFromFile();
    for (int32_t i = 0; i < m.nn(); ++i) {
        const TTeskJSP_PAT& p = m.FPat[size_t(i)];
        // Fixed-size fields are compared as raw bytes, so what follows the end of a name counts as
        // well. Yosi and Fil are left out. The test on the number of bands in Data keeps the loop
        // below within its vector.
        if (std::memcmp(p.head.Name, Data.head.Name, 40) != 0 ||
            std::memcmp(p.head.Ysiki, Data.head.Ysiki, 40) != 0 || p.head.YosiNo != Data.head.YosiNo ||
            p.head.LayerNo != Data.head.LayerNo || std::memcmp(&p.DATA, &Data.DATA, sizeof p.DATA) != 0 ||
            p.head.dan != Data.head.dan || int32_t(Data.OBI.size()) < Data.head.dan)
            continue;
        bool bands = true;
        for (int32_t k = 0; k < p.head.dan && bands; ++k)
            bands = std::memcmp(&p.OBI[size_t(k)], &Data.OBI[size_t(k)], sizeof(TTeskJSP_OBI)) == 0;
        if (!bands)
            continue;
        TCSXFSetLAYERS& t = *m.FSXF[size_t(i)];
        // When only the given table has a caption, the stored one takes the pattern's name, and
        // both tables get the same treatment of colour 0 and empty fonts before they are compared.
        // This changes the caller's SxfLayers; the stored side belongs to the local master and is
        // discarded.
        if (t.Caption().empty() && !SxfLayers.Caption().empty()) {
            t.SetCaption(ToAnsi(m.GetName(i)));
            for (TCSXFSetLAYERS* tab : {&t, &SxfLayers})
                for (int32_t e = 0; e < tab->Count(); ++e) {
                    const TSxfSetLAYER l = tab->GetLAYER(e);
                    if (l.Color == 0)
                        tab->SetColor(e, 0);
                    if (l.MojiFont.empty())
                        tab->SetMojiFont(e, ToAnsi(kGothic));
                }
        }
        if (SameRppData(p.RPP, Data.RPP) && t.CheckSXFSetLAYERS(SxfLayers))
            return i;
    }
    return -1;
}

int TJspData::JYUDAN_MST_SET(int32_t& PtnNo, TTeskJSP_PAT& WPat, TCSXFSetLAYERS& WSetLAYERS) const {
    int result = 0;
    // An unknown number is replaced by 0 in the caller's variable and reported through the result
    // 1. On an empty master WPat and WSetLAYERS are not touched.
    if (!IsValidPat(PtnNo)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d", PtnNo);
        DataNotice(TDataNoticeKind::Warning, "縦断図マスタにパターンNO." + std::string(buf) +
                                                 "がありません。\r帯の出力パターンに「" + GetName(0) +
                                                 "」を登録します。");
        PtnNo = 0;
        result = 1;
    }
    if (!IsValidPat(PtnNo))
        return result; // an empty master has no pattern to hand over
    PAT_Copy(FPat[size_t(PtnNo)], WPat);
    SXFSetLAYERS_Copy(*FSXF[size_t(PtnNo)], WSetLAYERS);
    return result;
}

// --- built-in data ---

void TJspData::SetTemplate(int32_t Ptn, int32_t Index) {
    if (!IsValidPat(Index))
        return;
    const jsp::TTemplate& tp = jsp::Template(Ptn);
    SetName(Index, tp.Name);
    // Gives the pattern as many bands as the template before they are assigned by index. The table
    // it adjusts on the way is emptied and rebuilt further down, with one entry per name in
    // BandEntryNames, so that list needs as many names as there are bands.
    SetCountdan(Index, int32_t(tp.Bands.size()));
    TTeskJSP_PAT& p = FPat[size_t(Index)];
    p.head.YosiNo = tp.YosiNo;
    p.head.LayerNo = tp.LayerNo;
    p.DATA = tp.DATA;
    for (size_t k = 0; k < tp.Bands.size(); ++k)
        p.OBI[k] = tp.Bands[k];
    TCSXFSetLAYERS& t = *FSXF[size_t(Index)];
    t.SetCount(0);
    for (const auto& e : jsp::FixedSxfEntries(tp.HighwaySet))
        t.Add(e);
    for (const auto& n : tp.BandEntryNames)
        t.Add(jsp::BandSxfEntry(n));
    // Comes after the template's data block is copied, since it replaces the font names that came
    // with it.
    for (int j = 0; j < 5; ++j)
        StoreAnsiField(p.DATA._nfn[j], 20, kGothic, 19);
    for (int32_t e = 0; e < t.Count(); ++e)
        t.SetLayerVisible(e, true);
    // Has to follow the assignment of YosiNo, which selects the paper.
    SetPaperFromMaster(Index);
}

void TJspData::MakeDefault() {
    Clear();
    TRppData papers;
    papers.LoadFromFile();
    // A cache set by a caller is kept in use, and the guard puts the earlier value back on
    // leaving. Otherwise the paper file would be read eight times: once for each of the four
    // patterns when it is appended and once more when its template is set.
    const TRppData* outer = FPaperCache;
    if (!outer)
        FPaperCache = &papers;
    struct Reset {
        const TRppData*& p;
        const TRppData* v;
        ~Reset() { p = v; }
    } reset{FPaperCache, outer};
    // Templates 0 to 3 make up the built-in master; number 4 is reached only through SetTemplate,
    // as from PatADD or PatInsert.
    SetCountnn(4);
    for (int32_t i = 0; i < 4; ++i)
        SetTemplate(i, i);
    SetCountLnn(3);
    for (int32_t j = 0; j < 3; ++j)
        MakeStandardLayerTable(j, FJWL[size_t(j)]);
}

} // namespace kel
