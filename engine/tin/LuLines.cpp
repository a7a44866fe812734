#include "engine/tin/LuLines.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/SafeFile.h"
#include "platform/win/SettingsStore.h"

namespace kel {

namespace {

constexpr const char* kIniSection = "DRAWINFO_DEFAULT";

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

// Keys of one section of an INI text (UTF-8), first occurrence wins.
std::map<std::string, std::string> ReadIniSection(const std::string& AFile, const std::string& ASection) {
    std::map<std::string, std::string> out;
    std::ifstream in(AFile, std::ios::binary);
    if (!in) return out;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            inSection = Trim(line.substr(1, line.size() - 2)) == ASection;
            continue;
        }
        const size_t eq = line.find('=');
        if (inSection && eq != std::string::npos) out.emplace(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    }
    return out;
}

bool ParseInt(const std::string& s, int32_t& v) {
    char* e = nullptr;
    const long r = std::strtol(s.c_str(), &e, 10);
    if (s.empty() || *e) return false;
    v = static_cast<int32_t>(r);
    return true;
}

bool ParseDouble(const std::string& s, double& v) {
    std::istringstream is(s);
    is.imbue(std::locale::classic());
    double r;
    if (!(is >> r) || !is.eof() || !std::isfinite(r)) return false;
    v = r;
    return true;
}

std::string FormatDouble(double v) {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os.precision(17);
    os << v;
    return os.str();
}

void ReadChecked(TStream& S, void* p, int64_t n) {
    if (BytesLeft(S) < n) throw EReadError("高さ線データが不足しています");
    S.ReadBuffer(p, n);
}

// A comment of C bytes or points of P, checked against the bytes left.
int32_t ReadCount(TStream& S, int64_t AUnit) {
    int32_t n = 0;
    ReadValue(S, n);
    if (n < 0 || n > BytesLeft(S) / AUnit) throw EReadError("高さ線の件数が不正です");
    return n;
}

}  // namespace

void SetDrawInfoFontName(TLuLineDrawInfo& Info, const AnsiString& AName) {
    std::memset(Info.szFontName, 0, sizeof Info.szFontName);
    const size_t n = AnsiPrefixLength(AName.view(), 63);
    std::memcpy(Info.szFontName, AName.c_str(), n);
}

AnsiString DrawInfoFontName(const TLuLineDrawInfo& Info) {
    return AnsiString(Info.szFontName, strnlen(Info.szFontName, sizeof Info.szFontName));
}

std::string LuIniFileName() { return win::SettingsStore::DefaultFolder() + "TeskLu.ini"; }

void ReadDefaultDrawInfo(TLuLineDrawInfo& Info) {
    Info = TLuLineDrawInfo();
    const auto keys = ReadIniSection(LuIniFileName(), kIniSection);
    auto get = [&](const char* k) -> const std::string* {
        auto it = keys.find(k);
        return it == keys.end() ? nullptr : &it->second;
    };
    if (auto* v = get("ColorNo")) ParseInt(*v, Info.nColor);
    if (auto* v = get("Style")) ParseInt(*v, Info.nStyle);
    if (auto* v = get("Width")) ParseDouble(*v, Info.dWidth);
    if (auto* v = get("FontSize")) ParseDouble(*v, Info.dFontSize);
    const std::string* f = get("FontName");
    SetDrawInfoFontName(Info, ToAnsi(f ? *f : std::string("ＭＳ ゴシック")));
}

void WriteDefaultDrawInfo(const TLuLineDrawInfo& Info) {
    std::string t = std::string("[") + kIniSection + "]\r\n";
    t += "ColorNo=" + std::to_string(Info.nColor) + "\r\n";
    t += "Style=" + std::to_string(Info.nStyle) + "\r\n";
    t += "Width=" + FormatDouble(Info.dWidth) + "\r\n";
    t += "FontSize=" + FormatDouble(Info.dFontSize) + "\r\n";
    t += "FontName=" + FromAnsi(DrawInfoFontName(Info)) + "\r\n";
    std::filesystem::create_directories(win::SettingsStore::DefaultFolder());
    win::SaveFileSafely(LuIniFileName(), t);
}

// ---------------------------------------------------------------------------

void TLuPoints::SetSzFontName(const AnsiString& AName) {
    SetDrawInfoFontName(DrawInfo, AnsiString(Trim(AName.bytes())));
}

double TLuPoints::LineLength() const {
    double s = 0;
    for (size_t i = 1; i < Points.size(); ++i)
        s += std::hypot(Points[i].dX - Points[i - 1].dX, Points[i].dY - Points[i - 1].dY);
    return s;
}

bool TLuPoints::Equal(const TLuPoints& Item) const {
    if (Points.size() != Item.Points.size() || !(Comment == Item.Comment)) return false;
    for (size_t i = 0; i < Points.size(); ++i) {
        const TPointX &a = Points[i], &b = Item.Points[i];
        if (std::fabs(a.dX - b.dX) >= 1e-8 || std::fabs(a.dY - b.dY) >= 1e-8 || std::fabs(a.dZ - b.dZ) >= 1e-8) return false;
    }
    const TLuLineDrawInfo &x = DrawInfo, &y = Item.DrawInfo;
    if (x.nColor != y.nColor || x.nStyle != y.nStyle || std::fabs(x.dWidth - y.dWidth) >= 1e-8 ||
        std::fabs(x.dFontSize - y.dFontSize) >= 1e-8)
        return false;
    return strncasecmp(x.szFontName, y.szFontName, sizeof x.szFontName) == 0;
}

// ---------------------------------------------------------------------------

TLuLineList::TLuLineList() { ReadDefaultDrawInfo(FDefDrawInfo); }

int TLuLineList::EffectiveCount() const {
    int n = 0;
    for (const auto& l : FList) n += l->PntCount() > 1;
    return n;
}

void TLuLineList::Clear() {
    FList.clear();
    FJO_CalcModes = kDefaultJOCalcModes;
}

void TLuLineList::Add(double x1, double y1, double x2, double y2, const AnsiString& szComment) {
    auto p = std::make_unique<TLuPoints>();
    p->DrawInfo = FDefDrawInfo;
    p->Comment = szComment;
    p->AddPoint(x1, y1);
    p->AddPoint(x2, y2);
    FList.push_back(std::move(p));
}

int TLuLineList::AddNewData(const AnsiString& szComment) {
    InsertNewData(Count(), szComment);
    return Count() - 1;
}

void TLuLineList::InsertNewData(int nIdx, const AnsiString& szComment) {
    if (nIdx < 0 || nIdx > Count()) throw EListError("List index out of bounds (" + std::to_string(nIdx) + ")");
    auto p = std::make_unique<TLuPoints>();
    p->Comment = szComment;
    p->DrawInfo = nIdx > 0 ? FList[static_cast<size_t>(nIdx - 1)]->DrawInfo : FDefDrawInfo;
    FList.insert(FList.begin() + nIdx, std::move(p));
}

void TLuLineList::Delete(int nIdx) {
    if (nIdx < 0 || nIdx >= Count()) throw EListError("List index out of bounds (" + std::to_string(nIdx) + ")");
    FList.erase(FList.begin() + nIdx);
}

bool TLuLineList::Equal(const TLuLineList& List) const {
    if (Count() != List.Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (!FList[static_cast<size_t>(i)]->Equal(*List.FList[static_cast<size_t>(i)])) return false;
    return true;
}

void TLuLineList::Assign(const TLuLineList& Src) {
    if (&Src == this) return;
    std::vector<std::unique_ptr<TLuPoints>> L;
    for (const auto& l : Src.FList) L.push_back(std::make_unique<TLuPoints>(*l));
    FList.swap(L);
    FJO_CalcModes = Src.FJO_CalcModes;
}

void TLuLineList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<int32_t>(FList.size()));
    for (const auto& l : FList) {
        S.WriteBuffer(&l->DrawInfo, sizeof(TLuLineDrawInfo));
        WriteValue(S, static_cast<int32_t>(l->Comment.size()));
        WriteValue(S, static_cast<int32_t>(l->Points.size()));
        S.WriteBuffer(l->Comment.c_str(), static_cast<int64_t>(l->Comment.size()));
        for (const TPointX& p : l->Points) {
            WriteValue(S, p.dX);
            WriteValue(S, p.dY);
            WriteValue(S, p.dZ);
        }
    }
    WriteValue(S, FJO_CalcModes);
}

void TLuLineList::LoadFromStream(TStream& S) {
    TLuLineList L(*this, 0);
    if (IsStreamEnd(S)) {
        Clear();
        return;
    }
    const int32_t n = ReadCount(S, 96);
    for (int32_t i = 0; i < n; ++i) {
        TLuLineDrawInfo info;
        ReadChecked(S, &info, sizeof info);
        info.szFontName[63] = 0;
        int32_t c = 0;
        ReadValue(S, c);
        const int32_t p = ReadCount(S, 1);
        if (c < 0 || c > BytesLeft(S) || p > (BytesLeft(S) - c) / 24) throw EReadError("高さ線の件数が不正です");
        std::string comment(static_cast<size_t>(c), '\0');
        ReadChecked(S, comment.data(), c);
        TLuPoints& l = L.GetItems(L.AddNewData(AnsiString(comment)));
        l.DrawInfo = info;
        l.Points.resize(static_cast<size_t>(p));
        for (TPointX& q : l.Points) {
            ReadValue(S, q.dX);
            ReadValue(S, q.dY);
            ReadValue(S, q.dZ);
        }
    }
    if (!IsStreamEnd(S)) ReadValue(S, L.FJO_CalcModes);
    FList.swap(L.FList);
    FJO_CalcModes = L.FJO_CalcModes;
}

void TLuLineList::SaveOld(TStream& S, bool ADrawInfo) const {
    WriteValue(S, static_cast<int32_t>(EffectiveCount()));
    for (const auto& l : FList) {
        if (l->PntCount() <= 1) continue;
        WriteValue(S, l->Points[0].dX);
        WriteValue(S, l->Points[0].dY);
        WriteValue(S, l->Points[1].dX);
        WriteValue(S, l->Points[1].dY);
        if (ADrawInfo) S.WriteBuffer(&l->DrawInfo, sizeof(TLuLineDrawInfo));
        WriteValue(S, static_cast<int32_t>(l->Comment.size()));
        S.WriteBuffer(l->Comment.c_str(), static_cast<int64_t>(l->Comment.size()));
    }
}

void TLuLineList::LoadOld(TStream& S, bool ADrawInfo) {
    TLuLineList L(*this, 0);
    if (!IsStreamEnd(S)) {
        const int32_t n = ReadCount(S, ADrawInfo ? 124 : 36);
        for (int32_t i = 0; i < n; ++i) {
            double x1, y1, x2, y2;
            ReadValue(S, x1);
            ReadValue(S, y1);
            ReadValue(S, x2);
            ReadValue(S, y2);
            TLuLineDrawInfo info = FDefDrawInfo;
            if (ADrawInfo) {
                ReadChecked(S, &info, sizeof info);
                info.szFontName[63] = 0;
            }
            const int32_t c = ReadCount(S, 1);
            std::string comment(static_cast<size_t>(c), '\0');
            ReadChecked(S, comment.data(), c);
            L.Add(x1, y1, x2, y2, AnsiString(comment));
            L.FList.back()->DrawInfo = info;
        }
        S.SetPosition(0);
    }
    FList.swap(L.FList);
    FJO_CalcModes = kDefaultJOCalcModes;
}

void TLuLineList::SaveToStream_old2(TStream& S) const { SaveOld(S, true); }
void TLuLineList::LoadFromStream_old2(TStream& S) { LoadOld(S, true); }
void TLuLineList::SaveToStream_old(TStream& S) const { SaveOld(S, false); }
void TLuLineList::LoadFromStream_old(TStream& S) { LoadOld(S, false); }

}  // namespace kel
