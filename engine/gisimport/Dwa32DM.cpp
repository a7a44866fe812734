#include "engine/gisimport/Dwa32DM.h"

#include "core/base/Stream.h"
#include "core/values/MathulBinding.h"
#include "core/values/StaText.h"
#include "engine/canvas/AdjustUnitDov.h"
#include "engine/canvas/DovCanvas.h"
#include "engine/gis/TextStream.h"
#include "engine/gisimport/dwaDmCONST.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <strings.h>

namespace kel {

namespace {

TDmSettings& Settings() {
    static TDmSettings s;
    return s;
}

// Columns From..To (1-based, inclusive) of a line; short lines give what
// they hold.
std::string_view Col(std::string_view L, size_t From, size_t To) {
    if (From == 0 || From > L.size())
        return {};
    return L.substr(From - 1, std::min(To, L.size()) - (From - 1));
}

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A decimal integer, locale-free. Leading blanks always pass; trailing
// ones only for trimmed fields. Anything else reads as Def.
int32_t IntOf(std::string_view s, bool Trimmed, int32_t Def = 0) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    if (Trimmed)
        s = TrimView(s);
    if (s.empty())
        return Def;
    if (s.front() == '+')
        s.remove_prefix(1);
    int32_t v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        return Def;
    return v;
}

bool IsType(std::string_view L, const char* T) {
    return L.size() >= 2 && L[0] == T[0] && L[1] == T[1];
}

std::string Trim(std::string_view s) {
    return std::string(TrimView(s));
}

std::string NameOf(std::string_view raw, bool Sjis) {
    return Sjis ? Trim(raw) : DmJisText(raw);
}

std::string NameIfJis(std::string_view raw) {
    return DmLooksLikeJis(raw) ? DmJisText(raw) : Trim(raw);
}

bool ValidAttr(int32_t v) {
    return v != 0 && v != -999000 && v != -99900 && v != -999;
}

int32_t Classify(double a, double m) {
    const double r = a / m;
    const double dM = std::fabs(1 - r), dC = std::fabs(1 - 0.01 * r), dMM = std::fabs(1 - 0.001 * r);
    if (dC > dM)
        return 3;
    if (dMM > dC)
        return 2;
    return 1;
}

template <class T> double Mean(const std::vector<T>& v) {
    if (v.empty())
        return 0;
    double s = 0;
    for (T x : v)
        s += static_cast<double>(x);
    return s / static_cast<double>(v.size());
}

std::string BaseName(const std::string& f, bool Ext) {
    const std::filesystem::path p(f);
    return Ext ? p.filename().string() : p.stem().string();
}

// The points of a data block: d = 2 six to a line, otherwise four with Z.
struct TDmPt {
    int32_t X, Y, Z;
};
void ReadDmPoints(TTxtStream& S, int32_t Dim, int32_t n, std::vector<TDmPt>& Out, int64_t* Lines) {
    Out.clear();
    const int per = Dim == 2 ? 6 : 4;
    std::string L;
    for (int32_t i = 0; i < n; ++i) {
        const int k = i % per;
        if (k == 0) {
            if (S.Eof())
                break;
            S.ReadLn(L);
            if (Lines)
                ++*Lines;
        }
        TDmPt p{};
        if (Dim == 2) {
            p.X = IntOf(Col(L, 14 * k + 1, 14 * k + 7), true);
            p.Y = IntOf(Col(L, 14 * k + 8, 14 * k + 14), true);
        } else {
            p.X = IntOf(Col(L, 21 * k + 1, 21 * k + 7), true);
            p.Y = IntOf(Col(L, 21 * k + 8, 21 * k + 14), true);
            p.Z = IntOf(Col(L, 21 * k + 15, 21 * k + 21), true);
        }
        Out.push_back(p);
    }
}

void SkipLines(TTxtStream& S, int64_t n, int64_t* Lines) {
    std::string L;
    for (int64_t i = 0; i < n && !S.Eof(); ++i) {
        S.ReadLn(L);
        if (Lines)
            ++*Lines;
    }
}

} // namespace

void SetDmSettings(TDmSettings S) {
    Settings() = std::move(S);
}

void TDMOption::Init() {
    *this = TDMOption();
    const TDmSettings& s = Settings();
    if (s.ReadInt) {
        UnitFact = s.ReadInt("DMIO", "DmUnitFact", 0);
        LAYERMode = s.ReadInt("DMIO", "DmLayerMode", 0);
    }
    if (s.ReadBool)
        IsSpRead = s.ReadBool("DXFIN", "SpRead", true);
}

// ---- JIS texts

bool DmLooksLikeJis(std::string_view S) {
    return S.find("!!") != std::string_view::npos || S.find('?') != std::string_view::npos ||
           S.find(';') != std::string_view::npos;
}

bool DmJisToSjis(std::string_view In, std::string& Out) {
    std::string r;
    r.reserve(In.size());
    size_t i = 0;
    for (; i + 1 < In.size(); i += 2) {
        const unsigned h0 = static_cast<uint8_t>(In[i]), l0 = static_cast<uint8_t>(In[i + 1]);
        if (h0 < 0x21 || h0 > 0x7E || l0 < 0x21 || l0 > 0x7E)
            return false;
        if (h0 == 0x21 && l0 == 0x21) {
            r += "  ";
            continue;
        }
        unsigned l = l0 + ((h0 & 1) ? 0x1F : 0x7D);
        if (l >= 0x7F)
            ++l;
        unsigned h = (h0 - 0x21) / 2 + 0x81;
        if (h > 0x9F)
            h += 0x40;
        r += static_cast<char>(h);
        r += static_cast<char>(l);
    }
    if (i < In.size())
        r += In[i];
    Out = std::move(r);
    return true;
}

std::string DmJisText(std::string_view S) {
    if (TrimView(S).empty())
        return {};
    std::string out;
    if (!DmJisToSjis(S, out))
        return Trim(S);
    return Trim(out);
}

// ---- sheet record

bool TDmMRecord::IsAdjoinMap() const noexcept {
    for (const std::string& a : AdjoinNum)
        if (!a.empty())
            return true;
    return false;
}

double TDmMRecord::Fact(const TDMOption& o) const noexcept {
    switch (o.UnitFact) {
    case 1:
        return 0.001;
    case 2:
        return 0.01;
    case 3:
        return 1;
    default:
        return UnitFact == 1 ? 0.001 : UnitFact == 10 ? 0.01 : 1;
    }
}

double TDmMRecord::ConvX(int32_t xx, const TDMOption& o) const noexcept {
    return MapRect1[0] + static_cast<double>(int64_t(xx) + MapDecPnt1[0]) * Fact(o);
}

double TDmMRecord::ConvY(int32_t yy, const TDMOption& o) const noexcept {
    return MapRect1[1] + static_cast<double>(int64_t(yy) + MapDecPnt1[1]) * Fact(o);
}

int32_t TDmMRecord::IsAllowZ(int32_t zz) const noexcept {
    if ((UnitFact == 1 && zz == -999000) || (UnitFact == 10 && zz == -99900) ||
        (UnitFact == 999 && zz == -999))
        return 0;
    return zz;
}

double TDmMRecord::ConvZ(int32_t zz, const TDMOption& o) const noexcept {
    return IsAllowZ(zz) * Fact(o);
}

static double AttrFactOf(int32_t a, const TDmMRecord& m, const TDMOption& o) {
    switch (a) {
    case 0:
        return m.Fact(o);
    case 1:
        return 0.001;
    case 2:
        return 0.01;
    default:
        return 1;
    }
}

double TDmMRecord::AttrFact1(const TDMOption& o) const noexcept {
    return AttrFactOf(o.Atr1Fact, *this, o);
}

double TDmMRecord::AttrFact2(const TDMOption& o) const noexcept {
    return AttrFactOf(o.Atr2Fact, *this, o);
}

TDmElement ReadDmElement(std::string_view L) {
    TDmElement e;
    e.Kind = std::string(Col(L, 1, 2));
    e.Code = std::string(Col(L, 3, 6));
    e.Dim = IntOf(Col(L, 21, 21), true);
    e.TextKind = IntOf(Col(L, 24, 24), true);
    e.PntCount = IntOf(Col(L, 28, 31), true);
    e.LineCount = IntOf(Col(L, 32, 35), true);
    e.X = IntOf(Col(L, 36, 42), true);
    e.Y = IntOf(Col(L, 43, 49), true);
    e.Attr = IntOf(Col(L, 50, 56), true);
    return e;
}

TDmE7Record ReadDmE7(TTxtStream& S, const std::string& First, int32_t LineCount, int32_t TextKind,
                     bool IsSJIS) {
    TDmE7Record r;
    r.D11 = IntOf(Col(First, 1, 1), false);
    r.D12 = IntOf(Col(First, 2, 8), false);
    r.D13 = IntOf(Col(First, 9, 13), false);
    r.D14 = IntOf(Col(First, 14, 18), false);
    r.D15 = IntOf(Col(First, 19, 20), false);
    std::string text(Col(First, 21, 84));
    std::string L;
    for (int32_t i = 1; i < LineCount && !S.Eof(); ++i) {
        S.ReadLn(L);
        text += Col(L, 21, 84);
    }
    r.D16 = (TextKind == 1 && !IsSJIS) ? DmJisText(text) : Trim(text);
    return r;
}

// ---- file

void TDmHeadData::Clear() {
    FFileName.clear();
    FDmIRecord.Clear();
    FList.clear();
    FZListLine.clear();
    FZListPnt.clear();
    FZListHeight.clear();
    FZListText.clear();
    FAutoAttrFact1 = FAutoAttrFact2 = -1;
}

bool TDmHeadData::ReadDMHeader(const std::string& dmFileName, bool IsCheck) {
    Clear();
    FFileName = dmFileName;
    TFileStream f(dmFileName, fmOpenRead | fmShareDenyWrite);
    TTxtStream s(f);
    s.SetMaxLineLength(kDmMaxLine);
    const bool ok = Read(s);
    for (auto& m : FList)
        m->IsCheck = IsCheck;
    return ok;
}

bool TDmHeadData::ReadDMHeaderBytes(std::string_view Bytes, const std::string& dmFileName, bool IsCheck) {
    Clear();
    FFileName = dmFileName;
    TMemoryStream m(Bytes.data(), Bytes.size());
    TTxtStream s(m);
    s.SetMaxLineLength(kDmMaxLine);
    const bool ok = Read(s);
    for (auto& r : FList)
        r->IsCheck = IsCheck;
    return ok;
}

bool TDmHeadData::Read(TTxtStream& S) {
    std::string L;
    bool pending = false; // L holds a line not yet dealt with
    while (pending || !S.Eof()) {
        if (!pending)
            S.ReadLn(L);
        pending = false;
        if (IsType(L, "I ") && !FDmIRecord.IsRecord) {
            TDmIRecord& I = FDmIRecord;
            I.IsRecord = true;
            I.Count = IntOf(Col(L, 35, 37), false);
            const int32_t c1 = std::max(0, IntOf(Col(L, 38, 39), false));
            const int32_t c2 = std::max(0, IntOf(Col(L, 40, 43), false));
            I.FExtDM = Col(L, 80, 80) == "1";
            const std::string_view ver = Col(L, 80, 84);
            I.FIsSIMADM = ver.size() == 5 && (strncasecmp(ver.data(), "DM010", 5) == 0 ||
                                              strncasecmp(ver.data(), "DM011", 5) == 0);
            const std::string_view name = Col(L, 5, 34);
            I.Name = (I.FExtDM || I.FIsSIMADM) ? Trim(name) : DmJisText(name);
            std::string skip;
            int32_t n = 0;
            for (int64_t i = 0; i < int64_t(c1) + c2 && !S.Eof(); ++i, ++n)
                S.ReadLn(skip);
            I.Skip = n;
            continue;
        }
        if (!IsType(L, "M "))
            continue;
        // Sheet header block.
        auto rec = std::make_unique<TDmMRecord>();
        TDmMRecord& M = *rec;
        const std::string l1 = L;
        const int32_t kind = IntOf(Col(l1, 68, 68), false);
        M.ExtDM = kind == 1 || kind == 2;
        M.R2DM = kind == 2;
        M.IsSJIS = FDmIRecord.IsRecord ? FDmIRecord.IsSJIS() : M.ExtDM;
        const bool sjisNames = M.ExtDM || FDmIRecord.IsSJIS();
        M.MapNum = Trim(Col(l1, 3, 10));
        M.MapName = NameOf(Col(l1, 11, 30), sjisNames);
        M.MapLevel = IntOf(Col(l1, 31, 35), false);
        const int32_t R = std::max(0, IntOf(Col(l1, 66, 67), false));
        int32_t skip = 0;
        bool atH = false;
        auto next = [&]() -> bool {
            if (S.Eof())
                return false;
            S.ReadLn(L);
            ++skip;
            atH = IsType(L, "H ");
            return true;
        };
        if (next()) {
            const std::string l2 = L;
            for (int i = 0; i < 4; ++i)
                M.MapRect1[i] = IntOf(Col(l2, 7 * i + 1, 7 * i + 7), false);
            M.EleCount = IntOf(Col(l2, 32, 37), false);
            M.RecCount = IntOf(Col(l2, 38, 44), false);
            M.UnitFact = IntOf(Col(l2, 45, 47), false);
            for (int i = 0; i < 4; ++i)
                M.MapRect2[i] = IntOf(Col(l2, 48 + 7 * i, 54 + 7 * i), false);
            if (M.R2DM)
                M.RecCount += (int64_t(IntOf(Col(l2, 82, 84), false, 1)) - 1) * 10000000;
            if (next() && !atH) {
                for (int i = 0; i < 8; ++i)
                    M.AdjoinNum[i] = NameIfJis(Col(L, 8 * i + 1, 8 * i + 8));
                for (int32_t g = 0; g <= R && !atH; ++g) {
                    if (!next() || atH)
                        break;
                    const std::string first = L;
                    const int32_t x = std::max(0, IntOf(Col(first, 10, 10), false));
                    if (g == R) {
                        M.InputName = NameIfJis(Col(first, 11, 40));
                        M.ApproveNum = NameIfJis(Col(first, 41, 70));
                        M.AxisType = IntOf(Col(first, 71, 71), false);
                        M.AxisExType = IntOf(Col(first, 73, 73), false);
                    }
                    if (!next() || atH)
                        break;
                    if (g == R) {
                        M.FacilityName = NameIfJis(Col(L, 1, 40));
                        M.MapDecPnt1[0] = IntOf(Col(L, 41, 44), false);
                        M.MapDecPnt1[1] = IntOf(Col(L, 45, 48), false);
                        int32_t* more[3] = {M.MapDecPnt2, M.MapDecPnt3, M.MapDecPnt4};
                        for (int k = 0; k < 3; ++k) {
                            more[k][0] = IntOf(Col(L, 49 + 8 * k, 52 + 8 * k), false);
                            more[k][1] = IntOf(Col(L, 53 + 8 * k, 56 + 8 * k), false);
                        }
                    }
                    for (int32_t i = 0; i < x && !atH; ++i)
                        if (!next())
                            break;
                }
            }
            while (!atH && next()) {
            }
        }
        // The "H " line is the first record, not part of the header block.
        M.Skip = atH ? skip - 1 : skip;
        FList.push_back(std::move(rec));
        if (!atH)
            break; // the file ended inside the header block
        // Gathering the attribute values of the sheet's records.
        const int64_t end = S.CurRow() + M.RecCount - 1;
        const bool sjis = IsSJIS_LastMRecord();
        std::vector<TDmPt> pts;
        while (S.CurRow() < end && !S.Eof()) {
            S.ReadLn(L);
            if (L.empty() || L[0] != 'E')
                continue;
            const TDmElement e = ReadDmElement(L);
            if (e.Kind == "E1" || e.Kind == "E2" || e.Kind == "E3" || e.Kind == "E4") {
                if (e.Dim == 2) {
                    if (ValidAttr(e.Attr))
                        FZListLine.push_back(e.Attr);
                } else if (e.Dim == 3) {
                    ReadDmPoints(S, 3, e.PntCount, pts, nullptr);
                    for (const TDmPt& p : pts)
                        if (ValidAttr(p.Z))
                            FZListHeight.push_back(p.Z);
                }
            } else if (e.Kind == "E5") {
                if (ValidAttr(e.Attr) && (e.PntCount == 0 || e.Dim == 2) && e.Code.compare(0, 2, "73") == 0)
                    FZListPnt.push_back(e.Attr);
            } else if (e.Kind == "E7") {
                std::string first;
                if (e.LineCount > 0 && !S.Eof())
                    S.ReadLn(first);
                const TDmE7Record t = ReadDmE7(S, first, e.LineCount, e.TextKind, sjis);
                double v = 0;
                if (TextToFloatHalfWidth(std::string_view(FromAnsi(t.D16)), v) && std::isfinite(v) &&
                    std::fabs(v) >= 1e-8)
                    FZListText.push_back(v);
            }
        }
    }
    ZListToAttrFact();
    for (auto& m : FList) {
        m->FAutoAttrFact1 = FAutoAttrFact1;
        m->FAutoAttrFact2 = FAutoAttrFact2;
    }
    return !FList.empty();
}

void TDmHeadData::ZListToAttrFact() {
    FAutoAttrFact1 = FAutoAttrFact2 = -1;
    if (FZListLine.empty())
        FAutoAttrFact1 = -2;
    if (FZListPnt.empty())
        FAutoAttrFact2 = -2;
    if (FZListLine.empty() && FZListPnt.empty())
        return;
    if (FZListHeight.empty() && FZListText.empty() && (FZListLine.empty() || FZListPnt.empty()))
        return;
    const double mL = Mean(FZListLine), mP = Mean(FZListPnt);
    auto classify = [&](double m) {
        if (!FZListLine.empty())
            FAutoAttrFact1 = Classify(mL, m);
        if (!FZListPnt.empty())
            FAutoAttrFact2 = Classify(mP, m);
    };
    if (!FZListText.empty()) {
        const double m = Mean(FZListText);
        if (std::fabs(m) > 1e-8)
            classify(m);
        return;
    }
    if (!FZListHeight.empty()) {
        double m = Mean(FZListHeight);
        const int32_t u = UnitFact();
        if (u == 1)
            m *= 0.001;
        else if (u == 10)
            m *= 0.01;
        if (std::fabs(m) > 1e-8)
            classify(m);
        return;
    }
    if (std::fabs(mL) > 1e-8 && std::fabs(mP) > 1e-8) {
        const double r = std::fabs(mL / mP);
        if (std::fabs(1 - 100 * r) > std::fabs(1 - r) && std::fabs(1 - 0.01 * r) > std::fabs(1 - r))
            return;
        if (r < 1) {
            FAutoAttrFact1 = 3;
            FAutoAttrFact2 = 1;
        } else if (r > 1) {
            FAutoAttrFact1 = 1;
            FAutoAttrFact2 = 3;
        }
    }
}

std::string TDmHeadData::MapNum() const {
    return FList.size() == 1 ? FList[0]->MapNum : std::string();
}
std::string TDmHeadData::MapLevel() const {
    return FList.empty() ? std::string() : std::to_string(FList[0]->MapLevel);
}
std::string TDmHeadData::MapName() const {
    if (FDmIRecord.IsRecord)
        return FDmIRecord.Name;
    return FList.empty() ? std::string() : FList[0]->MapName;
}
std::string TDmHeadData::InputName() const {
    return FList.empty() ? std::string() : FList[0]->InputName;
}
std::string TDmHeadData::ApproveNum() const {
    return FList.empty() ? std::string() : FList[0]->ApproveNum;
}
std::string TDmHeadData::FacilityName() const {
    return FList.empty() ? std::string() : FList[0]->FacilityName;
}
int32_t TDmHeadData::UnitFact() const {
    return FList.empty() ? 0 : FList[0]->UnitFact;
}
bool TDmHeadData::IsAdjoinMap() const {
    return std::any_of(FList.begin(), FList.end(), [](const auto& m) { return m->IsAdjoinMap(); });
}
bool TDmHeadData::IsSelect() const {
    return std::any_of(FList.begin(), FList.end(), [](const auto& m) { return m->IsCheck; });
}
bool TDmHeadData::IsSJIS_LastMRecord() const {
    return (FDmIRecord.IsRecord && FDmIRecord.IsSJIS()) || (!FList.empty() && FList.back()->IsSJIS);
}
int64_t TDmHeadData::ProgressCount() const {
    int64_t n = 0;
    for (const auto& m : FList)
        if (m->IsCheck)
            n += std::max<int64_t>(0, m->RecCount);
    return n;
}
std::string TDmHeadData::ProgressFileName() const {
    return BaseName(FFileName, true);
}

// ---- conversion

void TDmHeadData::ConvertFile(TDovCanvas& Dov, TDMSetLayers& Layers, TDMOption& DmOpt,
                              const TDmProgress& Progress) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FFileName, ec))
        return;
    TFileStream f(FFileName, fmOpenRead | fmShareDenyWrite);
    TTxtStream s(f);
    s.SetMaxLineLength(kDmMaxLine);
    Convert(s, Dov, Layers, DmOpt, Progress);
}

void TDmHeadData::ConvertBytes(std::string_view Bytes, TDovCanvas& Dov, TDMSetLayers& Layers,
                               TDMOption& DmOpt, const TDmProgress& Progress) {
    TMemoryStream m(Bytes.data(), Bytes.size());
    TTxtStream s(m);
    s.SetMaxLineLength(kDmMaxLine);
    Convert(s, Dov, Layers, DmOpt, Progress);
}

namespace {

bool NearlyEqual(double p, double q) {
    return std::fabs(p - q) <= std::max(std::min(std::fabs(p), std::fabs(q)) * 1e-12, 1e-12);
}

// The centre and radius of the circle through the first three points.
bool Circle3(const std::vector<TPointX>& P, double& cx, double& cy, double& r) {
    if (P.size() < 3)
        return false;
    Double2 pts[3] = {{P[0].dX, P[0].dY}, {P[1].dX, P[1].dY}, {P[2].dX, P[2].dY}};
    Double2 c = {0, 0};
    double rms = 0;
    if (nubKaikiCircled(2, 3, pts, c, &r, &rms) != 0 || !(r > 0) || !std::isfinite(r))
        return false;
    cx = c[0];
    cy = c[1];
    return true;
}

void ConvertSheet(TTxtStream& S, const TDmMRecord& M, TDovCanvas& Dov, TDMSetLayers& Layers,
                  const TDMOption& O, int64_t& Counter, const TDmProgress& Progress) {
    const int64_t limit = S.CurRow() + M.RecCount;
    if (O.IsPlotFrame) {
        Dov.SetLayerNo(Dov.addLayer("S-TTL-DM", 7, 1));
        Dov.Color = 256;
        Dov.LineNo = 256;
        Dov.PlotRect(M.MapRect1[0], M.MapRect1[1], M.MapRect1[2], M.MapRect1[3]);
        Dov.SetLayerNo(Dov.addLayer("S-TTL-DM-TXT", 7, 0));
        Dov.StrBase = 21;
        Dov.PlotText((M.MapRect1[0] + M.MapRect1[2]) / 2.0, (M.MapRect1[1] + M.MapRect1[3]) / 2.0,
                     std::numbers::pi / 2, 50.0, M.MapNum.c_str());
    }
    std::string L;
    std::vector<TDmPt> raw;
    std::vector<TPointX> pts;
    auto readPoints = [&](int32_t d, int32_t n, double z2) {
        ReadDmPoints(S, d, n, raw, &Counter);
        pts.clear();
        for (const TDmPt& p : raw)
            pts.push_back(TPointX{M.ConvX(p.X, O), M.ConvY(p.Y, O), d == 2 ? z2 : M.ConvZ(p.Z, O)});
    };
    while (S.CurRow() < limit) {
        ++Counter;
        if (Progress)
            Progress(Counter);
        if (S.Eof())
            break;
        S.ReadLn(L);
        if (L.empty() || L[0] != 'E')
            continue;
        const TDmElement e = ReadDmElement(L);
        Layers.SetCordToLayerNo(e.Code);
        double a = M.IsAllowZ(e.Attr);
        const auto pass = [&] { SkipLines(S, e.LineCount, &Counter); };
        if (e.Kind == "E1" || e.Kind == "E2") {
            if (!O.IsEleLine) {
                pass();
                continue;
            }
            int32_t n = e.PntCount;
            if (n == 0)
                n = e.Dim == 2 ? e.LineCount * 6 - 5 : e.LineCount * 4 - 3;
            a *= M.AttrFact1(O);
            readPoints(e.Dim, n, a);
            if (pts.empty())
                continue;
            const TPointX& p = pts.front();
            const TPointX& q = pts.back();
            const bool closed = NearlyEqual(p.dX, q.dX) && NearlyEqual(p.dY, q.dY) && NearlyEqual(p.dZ, q.dZ);
            if (e.Kind == "E1" || closed)
                Dov.PlotPolygonZ(static_cast<int32_t>(pts.size()), pts.data());
            else
                Dov.PlotPolyLineZ(static_cast<int32_t>(pts.size()), pts.data());
        } else if (e.Kind == "E3" || e.Kind == "E4") {
            if (!(e.Kind == "E3" ? O.IsEleArc1 : O.IsEleArc2)) {
                pass();
                continue;
            }
            a *= M.AttrFact1(O);
            readPoints(e.Dim, e.PntCount, a);
            double cx = 0, cy = 0, r = 0;
            // A circle or an arc needs three points that are not in line.
            if (!Circle3(pts, cx, cy, r))
                continue;
            if (e.Kind == "E3") {
                Dov.PlotArcZ(cx, cy, pts[0].dZ, r, 0, 2 * std::numbers::pi, 0);
            } else {
                double s0 = GetDirection(0, cx, cy, pts[0].dX, pts[0].dY);
                double s1 = GetDirection(0, cx, cy, pts[1].dX, pts[1].dY);
                double s2 = GetDirection(0, cx, cy, pts[2].dX, pts[2].dY);
                const double tp = 2 * std::numbers::pi;
                if (!std::isfinite(s0) || !std::isfinite(s1) || !std::isfinite(s2))
                    continue;
                while (s0 > s1)
                    s1 += tp;
                while (s1 > s2)
                    s2 += tp;
                if (s2 - s0 > tp) {
                    std::swap(s0, s2);
                    while (s0 > s2)
                        s2 += tp;
                }
                Dov.PlotArcZ(cx, cy, a, r, s0, s2, 0);
            }
        } else if (e.Kind == "E5") {
            if (!O.IsElePnt) {
                pass();
                continue;
            }
            a *= M.AttrFact2(O);
            if (e.PntCount == 0) {
                pts.assign(1, TPointX{M.ConvX(e.X, O), M.ConvY(e.Y, O), a});
            } else {
                readPoints(e.Dim, e.PntCount, a);
            }
            if (e.Code.compare(0, 2, "73") == 0)
                for (const TPointX& p : pts)
                    Dov.PlotPointZ(p.dX, p.dY, p.dZ, 0);
        } else if (e.Kind == "E7") {
            std::string first;
            if (e.LineCount > 0 && !S.Eof())
                S.ReadLn(first);
            const TDmE7Record t = ReadDmE7(S, first, e.LineCount, e.TextKind, M.IsSJIS);
            ++Counter;
            if (!O.IsEleText)
                continue;
            Layers.SetTextLayerNo();
            Layers.SetCordToTextNo(e.Code, t.D11 == 1 ? 1 : 0);
            Dov.StrBase = 10;
            Dov.PlotTextZ(M.ConvX(e.X, O), M.ConvY(e.Y, O), a,
                          std::numbers::pi / 2 - t.D12 * std::numbers::pi / 180, t.D13 / 10.0, t.D16.c_str());
        } else {
            pass();
        }
    }
}

} // namespace

void TDmHeadData::Convert(TTxtStream& S, TDovCanvas& Dov, TDMSetLayers& Layers, TDMOption& DmOpt,
                          const TDmProgress& Progress) {
    int64_t counter = 0;
    if (FDmIRecord.IsRecord)
        SkipLines(S, int64_t(FDmIRecord.Skip) + 1, nullptr);
    for (const auto& m : FList) {
        SkipLines(S, int64_t(m->Skip) + 1, nullptr);
        if (!m->IsCheck) {
            SkipLines(S, m->RecCount, nullptr);
            continue;
        }
        const int32_t a1 = DmOpt.Atr1Fact, a2 = DmOpt.Atr2Fact;
        if (DmOpt.IsAutoAttr) {
            if (m->FAutoAttrFact1 > 0)
                DmOpt.Atr1Fact = m->FAutoAttrFact1;
            if (m->FAutoAttrFact2 > 0)
                DmOpt.Atr2Fact = m->FAutoAttrFact2;
        }
        try {
            ConvertSheet(S, *m, Dov, Layers, DmOpt, counter, Progress);
        } catch (...) {
            DmOpt.Atr1Fact = a1;
            DmOpt.Atr2Fact = a2;
            throw;
        }
        DmOpt.Atr1Fact = a1;
        DmOpt.Atr2Fact = a2;
    }
}

TDmPaperView DmPaperView(const std::vector<std::unique_ptr<TDmHeadData>>& HeadList) {
    TDmPaperView v;
    bool first = true;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const auto& h : HeadList)
        for (int32_t i = 0; i < h->Count(); ++i) {
            const TDmMRecord& m = *h->Items(i);
            if (!m.IsCheck)
                continue;
            if (first) {
                first = false;
                v.Scale = m.MapLevel;
                x0 = std::min(m.MapRect1[0], m.MapRect1[2]);
                x1 = std::max(m.MapRect1[0], m.MapRect1[2]);
                y0 = std::min(m.MapRect1[1], m.MapRect1[3]);
                y1 = std::max(m.MapRect1[1], m.MapRect1[3]);
            } else {
                x0 = std::min<double>(x0, m.MapRect1[0]);
                x1 = std::max<double>(x1, m.MapRect1[2]);
                y0 = std::min<double>(y0, m.MapRect1[1]);
                y1 = std::max<double>(y1, m.MapRect1[3]);
            }
        }
    if (first)
        return v;
    // A sheet without a map level would divide by zero.
    if (v.Scale <= 0)
        v.Scale = 1000;
    v.Width = static_cast<int32_t>(std::min(std::floor(std::fabs(x1 - x0) * 1000 / v.Scale), 1e9));
    v.Height = static_cast<int32_t>(std::min(std::floor(std::fabs(y1 - y0) * 1000 / v.Scale), 1e9));
    v.CX = (x0 + x1) / 2;
    v.CY = (y0 + y1) / 2;
    return v;
}

namespace {

TDmProgressFactory& ProgressFactory() {
    static TDmProgressFactory f;
    return f;
}

std::string Counted(size_t n, size_t total) {
    return "全体の進行状況(" + std::to_string(n) + "/" + std::to_string(total) + ")";
}

size_t SelectedFiles(const std::vector<std::unique_ptr<TDmHeadData>>& HeadList) {
    size_t n = 0;
    for (const auto& h : HeadList)
        n += h->IsSelect() ? 1 : 0;
    return n;
}

} // namespace

namespace {
TDmSearchProgressFactory& SearchProgressFactory() {
    static TDmSearchProgressFactory f;
    return f;
}
} // namespace

void SetDmSearchProgressFactory(TDmSearchProgressFactory F) {
    SearchProgressFactory() = std::move(F);
}

std::unique_ptr<IDmSearchProgress> NewDmSearchProgress(int64_t Max) {
    return SearchProgressFactory() ? SearchProgressFactory()(Max, kDmSearchTitle) : nullptr;
}

void SetDmProgressFactory(TDmProgressFactory F) {
    ProgressFactory() = std::move(F);
}

std::unique_ptr<IDmConvertProgress> NewDmProgress() {
    return ProgressFactory() ? ProgressFactory()() : nullptr;
}

void ConvertDmToCanvas(TDovCanvas& Dov, const std::vector<std::unique_ptr<TDmHeadData>>& HeadList,
                       TDMOption& Opt, IDmConvertProgress* Progress) {
    TDMSetLayers layers;
    const TDmPaperView v = DmPaperView(HeadList);
    TDiskSetPaper paper{};
    paper.nHeight = v.Height;
    paper.nWidth = v.Width;
    const int32_t mg = Opt.IsNotMergin ? 0 : 5;
    paper.nLeft = paper.nRight = paper.nTop = paper.nBottom = mg;
    paper.nDirect = 1;
    Dov.addViewAngle(v.Scale, v.CX, v.CY, 0, &paper);
    layers.MakeList(Opt.LAYERMode, v.Scale);
    layers.AddLayer(Dov);
    int32_t b = 5000;
    const size_t steps = SelectedFiles(HeadList);
    size_t n = 0;
    TDmProgress lines;
    if (Progress)
        lines = [Progress](int64_t v) { Progress->Position(v); };
    for (const auto& h : HeadList) {
        if (!h->IsSelect())
            continue;
        if (Progress)
            Progress->Captions(Counted(n, steps), "[" + h->ProgressFileName() + "]の変換進行状況...");
        ++n;
        Dov.addBlock(b, ToAnsi(BaseName(h->FileName(), false)), 0);
        Dov.BlockNo = b;
        ++b;
        h->ConvertFile(Dov, layers, Opt, lines);
        if (Progress)
            Progress->Next();
    }
}

int32_t ConvertDmFiles(const std::vector<std::unique_ptr<TDmHeadData>>& HeadList, const std::string& OutFile,
                       const TDMOption* DmOpt, IDmConvertProgress* Progress) {
    TDMOption opt;
    if (DmOpt)
        opt = *DmOpt;
    else
        opt.Init();
    if (Progress) {
        std::vector<int64_t> steps;
        for (const auto& h : HeadList)
            if (h->IsSelect())
                steps.push_back(h->ProgressCount());
        Progress->Init(steps);
    }
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(OutFile).replace_extension(".lux"), ec);
    // Ends the drawing, adjusts its units and closes the progress, also
    // after an error.
    auto finish = [&]() -> int32_t {
        if (Progress) {
            const size_t n = SelectedFiles(HeadList);
            Progress->Captions(Counted(n, n), "データ調整実行中...");
        }
        const int32_t r = opt.IsAdjustUnit ? AdjustUnitDovFile(OutFile, opt.IsSpRead ? 1 : 0) : 0;
        if (Progress)
            Progress->Done();
        return r;
    };
    {
        TDovCanvas dov;
        dov.BeginWriteData(Utf8ToUtf16(OutFile), u"DMデータインポート");
        try {
            ConvertDmToCanvas(dov, HeadList, opt, Progress);
        } catch (...) {
            dov.EndWriteData();
            finish();
            throw;
        }
        dov.EndWriteData();
    }
    return finish();
}

} // namespace kel
