/*
 * Manages height lines, each a polyline with a comment, a drawing style and two layers of profile
 * answers, and works out the areas enclosed between the two profiles. SetAnsBuf fills the layers,
 * after which AnalyzePolygon extends the ends of layer 1 and collects the areas from crossing to
 * crossing. Profile points take the answer's Key as X and its height as Y. The line list reads its
 * default style from an INI file and has a current stream form and two older ones; loading fills a
 * temporary list and swaps it in last, so a failed read leaves the old lines in place.
 */
#include "engine/tin/LuLines.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "core/values/ToleranceMath.h"
#include "engine/drawing/MakePolyline.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/SafeFile.h"
#include "platform/win/SettingsStore.h"

namespace kel {

namespace {

constexpr const char* kIniSection = "DRAWINFO_DEFAULT";

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 or ANSI Japanese
    // text, would otherwise be negative and be trimmed as blanks.
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ')
        --b;
    return s.substr(a, b - a);
}

// Keys of one section of an INI text (UTF-8), first occurrence wins.
std::map<std::string, std::string> ReadIniSection(const std::string& AFile, const std::string& ASection) {
    std::map<std::string, std::string> out;
    std::ifstream in(AFile, std::ios::binary);
    if (!in)
        return out;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so this also removes the carriage return that getline
        // leaves at the end of a CRLF line.
        line = Trim(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            // A line that passed the test has at least its two brackets, so size() - 2 cannot
            // wrap. The section name is compared with case.
            inSection = Trim(line.substr(1, line.size() - 2)) == ASection;
            continue;
        }
        const size_t eq = line.find('=');
        if (inSection && eq != std::string::npos)
            out.emplace(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
    }
    return out;
}

// The whole text must be a decimal number: "12" is taken, "12a" and an empty text are refused. On
// refusal v keeps its value, which ReadDefaultDrawInfo relies on for its defaults.
bool ParseInt(const std::string& s, int32_t& v) {
    char* e = nullptr;
    const long r = std::strtol(s.c_str(), &e, 10);
    if (s.empty() || *e)
        return false;
    v = static_cast<int32_t>(r);
    return true;
}

bool ParseDouble(const std::string& s, double& v) {
    std::istringstream is(s);
    // The classic locale fixes the decimal point, whatever the global locale is. The eof test
    // refuses trailing characters, so "1.5mm" leaves v unchanged.
    is.imbue(std::locale::classic());
    double r;
    if (!(is >> r) || !is.eof() || !std::isfinite(r))
        return false;
    v = r;
    return true;
}

std::string FormatDouble(double v) {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    // Seventeen significant digits bring any finite double back unchanged when read again; 0.1 is
    // written as 0.10000000000000001.
    os.precision(17);
    os << v;
    return os.str();
}

void ReadChecked(TStream& S, void* p, int64_t n) {
    if (BytesLeft(S) < n)
        throw EReadError("高さ線データが不足しています");
    S.ReadBuffer(p, n);
}

// A comment of C bytes or points of P, checked against the bytes left.
int32_t ReadCount(TStream& S, int64_t AUnit) {
    int32_t n = 0;
    ReadValue(S, n);
    // AUnit is the least number of bytes one item takes, so a corrupt count is refused before it
    // drives a loop or an allocation. With 960 bytes left and a unit of 96, 10 is accepted and 11
    // raises the error.
    if (n < 0 || n > BytesLeft(S) / AUnit)
        throw EReadError("高さ線の件数が不正です");
    return n;
}

} // namespace

void SetDrawInfoFontName(TLuLineDrawInfo& Info, const AnsiString& AName) {
    // The record is written raw to streams, so the whole field is cleared to keep remains of a
    // longer name out of them. The limit of 63 bytes preserves a terminating zero.
    std::memset(Info.szFontName, 0, sizeof Info.szFontName);
    const size_t n = AnsiPrefixLength(AName.view(), 63);
    std::memcpy(Info.szFontName, AName.c_str(), n);
}

AnsiString DrawInfoFontName(const TLuLineDrawInfo& Info) {
    return AnsiString(Info.szFontName, strnlen(Info.szFontName, sizeof Info.szFontName));
}

std::string LuIniFileName() {
    return win::SettingsStore::DefaultFolder() + "TeskLu.ini";
}

// Starts from the record's own defaults; a key that is missing or does not parse leaves its field
// at that default. The font name alone has its fallback here.
void ReadDefaultDrawInfo(TLuLineDrawInfo& Info) {
    Info = TLuLineDrawInfo();
    const auto keys = ReadIniSection(LuIniFileName(), kIniSection);
    auto get = [&](const char* k) -> const std::string* {
        auto it = keys.find(k);
        return it == keys.end() ? nullptr : &it->second;
    };
    if (auto* v = get("ColorNo"))
        ParseInt(*v, Info.nColor);
    if (auto* v = get("Style"))
        ParseInt(*v, Info.nStyle);
    if (auto* v = get("Width"))
        ParseDouble(*v, Info.dWidth);
    if (auto* v = get("FontSize"))
        ParseDouble(*v, Info.dFontSize);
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
    // The folder may not exist yet when the defaults are first saved.
    std::filesystem::create_directories(win::SettingsStore::DefaultFolder());
    win::SaveFileSafely(LuIniFileName(), t);
}

// ---------------------------------------------------------------------------

void TLuPoints::SetSzFontName(const AnsiString& AName) {
    SetDrawInfoFontName(DrawInfo, AnsiString(Trim(AName.bytes())));
}

// Length in plan: heights are ignored, so (0, 0, 0) to (3, 4, 10) counts 5. Fewer than two points
// give 0.
double TLuPoints::LineLength() const {
    double s = 0;
    for (size_t i = 1; i < Points.size(); ++i)
        s += std::hypot(Points[i].dX - Points[i - 1].dX, Points[i].dY - Points[i - 1].dY);
    return s;
}

// Compares what the user sets: points, comment and style. Profile answers and areas are left out,
// numbers may differ by less than 1e-8, and the font name is compared without regard to ASCII
// case.
bool TLuPoints::Equal(const TLuPoints& Item) const {
    if (Points.size() != Item.Points.size() || !(Comment == Item.Comment))
        return false;
    for (size_t i = 0; i < Points.size(); ++i) {
        const TPointX &a = Points[i], &b = Item.Points[i];
        if (std::fabs(a.dX - b.dX) >= 1e-8 || std::fabs(a.dY - b.dY) >= 1e-8 ||
            std::fabs(a.dZ - b.dZ) >= 1e-8)
            return false;
    }
    const TLuLineDrawInfo &x = DrawInfo, &y = Item.DrawInfo;
    if (x.nColor != y.nColor || x.nStyle != y.nStyle || std::fabs(x.dWidth - y.dWidth) >= 1e-8 ||
        std::fabs(x.dFontSize - y.dFontSize) >= 1e-8)
        return false;
    return strncasecmp(x.szFontName, y.szFontName, sizeof x.szFontName) == 0;
}

void TLuPoints::Insert(int nIdx, double dX, double dY, double dZ) {
    // On an empty line the index is ignored and the point becomes the first one; otherwise nIdx
    // may equal the point count, which appends.
    if (Points.empty()) {
        Points.emplace_back(dX, dY, dZ);
        return;
    }
    if (nIdx < 0 || nIdx > PntCount())
        throw EListError("List index out of bounds (" + std::to_string(nIdx) + ")");
    Points.insert(Points.begin() + nIdx, TPointX(dX, dY, dZ));
}

// An index outside the line is ignored here, whereas Insert and Exchange raise EListError.
void TLuPoints::Delete(int nIdx) {
    if (nIdx >= 0 && nIdx < PntCount())
        Points.erase(Points.begin() + nIdx);
}

void TLuPoints::Exchange(int nIdx1, int nIdx2) {
    if (nIdx1 < 0 || nIdx2 < 0 || nIdx1 >= PntCount() || nIdx2 >= PntCount())
        throw EListError("List index out of bounds (" +
                         std::to_string(nIdx1 < 0 || nIdx1 >= PntCount() ? nIdx1 : nIdx2) + ")");
    std::swap(Points[size_t(nIdx1)], Points[size_t(nIdx2)]);
}

// The self test is needed because Clear would empty the source. Answers are copied but the areas,
// end points and end flags are not, so AnalyzePolygon has to run again on the copy.
void TLuPoints::Assign(const TLuPoints& Src) {
    if (&Src == this)
        return;
    Clear();
    Points = Src.Points;
    Comment = Src.Comment;
    DrawInfo = Src.DrawInfo;
    for (int l = 0; l < 2; ++l) {
        FAns[size_t(l)].Ans = Src.FAns[size_t(l)].Ans;
        FAns[size_t(l)].IsVertex = Src.FAns[size_t(l)].IsVertex;
    }
}

// Comment and DrawInfo survive; only the points and what was computed from them go.
void TLuPoints::Clear() {
    FreePolygon();
    FreeAnsbuf(0);
    FreeAnsbuf(1);
    Points.clear();
}

TLuHViewAns& TLuPoints::Layer(int LayIdx) {
    if (LayIdx < 0 || LayIdx > 1)
        throw EListError("List index out of bounds (" + std::to_string(LayIdx) + ")");
    return FAns[size_t(LayIdx)];
}

const TLuHViewAns& TLuPoints::Layer(int LayIdx) const {
    return const_cast<TLuPoints*>(this)->Layer(LayIdx);
}

void TLuPoints::SetAnsBuf(int LayIdx, int nn, const TInterXYD* lpData) {
    TLuHViewAns& a = Layer(LayIdx);
    // The old answers are freed before the copy, so lpData must not point into this layer. This
    // overload leaves IsVertex empty, and areas already computed stay until AnalyzePolygon runs
    // again.
    FreeAnsbuf(LayIdx);
    if (nn > 0 && lpData)
        a.Ans.assign(lpData, lpData + nn);
}

void TLuPoints::SetAnsBuf(int LayIdx, int FilterIdx, const TInterLinesAnsRec& ARec) {
    TLuHViewAns& a = Layer(LayIdx);
    FreeAnsbuf(LayIdx);
    const int n = ARec.AnsXyd ? std::max(ARec.AnsCount, 0) : 0;
    auto isVertex = [&](int i) { return size_t(i) < ARec.IsVertex.size() && ARec.IsVertex[size_t(i)]; };
    // FilterIdx 0 keeps every answer; any other value keeps only those flagged as vertices. An
    // answer without a flag counts as no vertex, and Ans and IsVertex are filled in step so that
    // one index serves both.
    for (int i = 0; i < n; ++i) {
        if (FilterIdx != 0 && !isVertex(i))
            continue;
        a.Ans.push_back(ARec.AnsXyd[i]);
        a.IsVertex.push_back(isVertex(i));
    }
}

void TLuPoints::FreeAnsbuf(int LayIdx) {
    TLuHViewAns& a = Layer(LayIdx);
    a.Ans.clear();
    a.Ans.shrink_to_fit();
    a.IsVertex.clear();
}

TPointX TLuPoints::GetAnsPoint(int LayIdx, int PntIdx) const {
    const TLuHViewAns& a = Layer(LayIdx);
    // Layer 1 has a virtual point before its first answer and one after its last, both set by
    // AnalyzeEnds, which must have run. Layer 0 has none, and an index outside it throws from
    // at().
    if (LayIdx == 1 && PntIdx < 0)
        return a.FirstPnt;
    if (LayIdx == 1 && PntIdx >= int(a.Ans.size()))
        return a.LastPnt;
    const TInterXYD& r = a.Ans.at(size_t(PntIdx));
    return TPointX(r.Key, r.Pnt.dZ, 0);
}

namespace {

// Where the lines through the segments a0-a1 and b0-b1 meet, when the
// segments themselves cross.
bool ProfileCross(const TPointX& a0, const TPointX& a1, const TPointX& b0, const TPointX& b1, TPointX& C) {
    TFloatPoint hit;
    if (!SegmentCrossPoint(TFloatLine{a0.dX, a0.dY, a1.dX, a1.dY}, TFloatLine{b0.dX, b0.dY, b1.dX, b1.dY},
                           hit))
        return false;
    // The segment test only decides whether there is a crossing. The point itself is computed from
    // the two directions, with hit as the starting value of x and y.
    double da = 0, db = 0, dist = 0, x = hit.x, y = hit.y;
    nubDirectiond(2, a0.dX, a0.dY, a1.dX, a1.dY, &da, &dist);
    nubDirectiond(2, b0.dX, b0.dY, b1.dX, b1.dY, &db, &dist);
    nubInterLined(2, a0.dX, a0.dY, da, 0, b0.dX, b0.dY, db, 0, &x, &y);
    C = TPointX(x, y, 0);
    return true;
}

// Text base-point code of an area at its text point (index t).
int TextBase(const std::vector<TPointX>& poly, int t, const TPointX& txt) {
    const int n = int(poly.size());
    const TPointX& p = poly[size_t(t)];
    // The neighbours wrap round, as the polygon is closed without repeating its first point.
    const TPointX& q = poly[size_t(t == 0 ? n - 1 : t - 1)];
    const TPointX& r = poly[size_t(t == n - 1 ? 0 : t + 1)];
    double a = 0, dist = 0;
    nubDirectiond(2, txt.dX, txt.dY, p.dX, p.dY, &a, &dist);
    const double quarter = std::acos(-1.0) / 2;
    double turned = std::fmod(quarter - a, 4 * quarter);
    // fmod keeps the sign of its first operand, so a negative angle is brought into the full turn.
    // An angle of 135 degrees gives -45, then 315, and k becomes 3; one of 45 degrees gives k = 0.
    if (turned < 0)
        turned += 4 * quarter;
    const int k = int(turned / quarter);
    auto slope = [&](const TPointX& o) {
        const double dx = o.dX - p.dX;
        // A vertical edge counts as the steepest, which also avoids dividing by zero.
        return std::fabs(dx) < 1e-8 ? std::numeric_limits<double>::max() : std::fabs((o.dY - p.dY) / dx);
    };
    // The flatter of the two edges at the corner decides the side; on a tie the next corner is
    // taken.
    const TPointX& nb = slope(r) <= slope(q) ? r : q;
    if (k == 0 || k == 3)
        return p.dX < nb.dX ? 12 : 32;
    return p.dX < nb.dX ? 10 : 30;
}

} // namespace

// Sets the virtual end points of layer 1 that GetAnsPoint hands out. Both layers must be filled
// first. Each end starts as the layer's outermost answer and is moved vertically only where that
// vertical meets layer 0.
void TLuPoints::AnalyzeEnds() {
    for (TLuHViewAns& a : FAns) {
        a.bFirst = a.bLast = false;
        a.FirstPnt = a.LastPnt = TPointX(0, 0, 0);
    }
    for (int l = 0; l < 2; ++l) {
        TLuHViewAns& a = FAns[size_t(l)];
        if (a.Ans.empty())
            continue;
        a.FirstPnt = TPointX(a.Ans.front().Key, a.Ans.front().Pnt.dZ, 0);
        a.LastPnt = TPointX(a.Ans.back().Key, a.Ans.back().Pnt.dZ, 0);
    }
    TLuHViewAns& b = FAns[1];
    const int n0 = GetAnsNn(0);
    if (b.Ans.size() < 2 || n0 < 1)
        return;
    double lo = INFINITY, hi = -INFINITY;
    for (int i = 0; i < n0; ++i) {
        lo = std::min(lo, GetAnsPoint(0, i).dY);
        hi = std::max(hi, GetAnsPoint(0, i).dY);
    }
    // The margin makes the vertical pieces reach past every height of layer 0: heights from 12 to
    // 30 give a piece from 2 to 40.
    lo -= 10;
    hi += 10;
    // A vertical piece at each end of layer 1 reaching past layer 0.
    auto close = [&](TPointX& End, bool& Flag, TPointX& Inter) {
        const TPointX v0(End.dX, lo, 0), v1(End.dX, hi, 0);
        // The first crossing along layer 0 settles this end. Without one, End stays on the
        // profile's last answer at that side and Flag remains false.
        for (int i = 0; i + 1 < n0; ++i) {
            TPointX C;
            if (!ProfileCross(GetAnsPoint(0, i), GetAnsPoint(0, i + 1), v0, v1, C))
                continue;
            Flag = true;
            double u = 0, w = 0;
            // w is measured from the profile's own end, so this must come before End is
            // overwritten. Its sign picks lo or hi as the new end, while the crossing itself is
            // kept in Inter.
            nubXY2Lcld(2, End.dX, End.dY, 0, C.dX, C.dY, &u, &w);
            End = w < 0 ? TPointX(End.dX, lo, 0) : TPointX(End.dX, hi, 0);
            Inter = C;
            return;
        }
    };
    close(b.FirstPnt, b.bFirst, b.FirstInterPnt);
    close(b.LastPnt, b.bLast, b.LastInterPnt);
}

// Walks layer 0 piece by piece and tests each against all of layer 1. Each crossing after the
// first closes an area with the crossing before it, so two crossings give one area and a single
// crossing gives none.
void TLuPoints::AnalyzePolygon() {
    FreePolygon();
    const int n0 = GetAnsNn(0), n1 = GetAnsNn(1);
    if (n0 < 2 || n1 < 2)
        return;
    // Before the first crossing both are -1. Afterwards pj may still be -1, for a crossing on the
    // leading end piece, but pi is then 0 or more.
    int pi = -1, pj = -1;
    TPointX P;
    // Must precede the loop, which asks for points -1 and n1 of layer 1.
    AnalyzeEnds();
    for (int i = 0; i + 1 < n0; ++i) {
        const TPointX a0 = GetAnsPoint(0, i), a1 = GetAnsPoint(0, i + 1);
        // Piece -1 runs from the virtual first point to answer 0, and piece n1 - 1 from the last
        // answer to the virtual last point.
        for (int j = -1; j < n1; ++j) {
            TPointX C;
            if (!ProfileCross(a0, a1, GetAnsPoint(1, j), GetAnsPoint(1, j + 1), C))
                continue;
            if (pi >= 0 || pj >= 0) {
                TLuPolygon g;
                // Stands when layer 1 has no answer between the two crossings: the text then sits
                // at P, corner 0 of the ring.
                TPointX txt = P;
                int t = 0;
                std::vector<TPointX>& w = g.Polygon;
                w.push_back(TPointX(P.dX, P.dY, 0));
                // The ring goes forward along layer 0 and back along layer 1. With P on pieces 0
                // and 0 and C on pieces 2 and 3, it is P, points 1 and 2 of layer 0, C, then
                // points 3, 2 and 1 of layer 1: seven corners.
                for (int k = pi + 1; k <= i; ++k)
                    w.push_back(GetAnsPoint(0, k));
                w.push_back(TPointX(C.dX, C.dY, 0));
                for (int k = j; k >= pj + 1; --k) {
                    w.push_back(GetAnsPoint(1, k));
                    // The last corner added wins, which is the layer 1 answer next to P; in the
                    // seven-corner ring that is t = 6.
                    txt = w.back();
                    t = int(w.size()) - 1;
                }
                g.TxtPntX = txt.dX;
                g.TxtPntY = txt.dY;
                double d = 0, dist = 0, u = 0, v = 0;
                nubDirectiond(2, P.dX, P.dY, C.dX, C.dY, &d, &dist);
                // Takes the line from P to C as the local axis, so the sign of v tells on which
                // side of it the text point lies.
                nubXY2Lcld(0, P.dX, P.dY, d, txt.dX, txt.dY, &u, &v);
                g.bKiri = v >= 0;
                TMakePolyline ring;
                for (const TPointX& q : w)
                    ring.AddPoint(q);
                g.S = ring.Menseki();
                g.gp = TPointX(0, 0, 0);
                // The centroid is asked for only when the area is positive; if there is none, the
                // point is reset to the origin.
                if (g.S > 0 && ring.Centroid(g.gp))
                    g.gp.dZ = 0;
                else
                    g.gp = TPointX(0, 0, 0);
                g.StrBase = TextBase(w, t, txt);
                FPolygonList.push_back(std::move(g));
            }
            // This crossing opens the next area, so neighbouring areas share it as a corner.
            pi = i;
            pj = j;
            P = C;
        }
    }
}

// ---------------------------------------------------------------------------

TLuLineList::TLuLineList() {
    // New lines take their defaults from this copy, not from the file each time.
    ReadDefaultDrawInfo(FDefDrawInfo);
}

// Counts the lines with two points or more. SaveOld writes this number ahead of its lines, so its
// own filter must stay the same.
int TLuLineList::EffectiveCount() const {
    int n = 0;
    for (const auto& l : FList)
        n += l->PntCount() > 1;
    return n;
}

void TLuLineList::Clear() {
    FList.clear();
    FJO_CalcModes = kDefaultJOCalcModes;
}

void TLuLineList::Add(double x1, double y1, double x2, double y2, const AnsiString& szComment) {
    Insert(Count(), x1, y1, x2, y2, szComment);
}

void TLuLineList::Insert(int nIdx, double x1, double y1, double x2, double y2, const AnsiString& szComment) {
    if (nIdx < 0 || nIdx > Count())
        throw EListError("List index out of bounds (" + std::to_string(nIdx) + ")");
    auto p = std::make_unique<TLuPoints>();
    // A line inserted with coordinates gets the list's default style, unlike InsertNewData, which
    // follows the preceding line.
    p->DrawInfo = FDefDrawInfo;
    p->Comment = szComment;
    p->AddPoint(x1, y1);
    p->AddPoint(x2, y2);
    FList.insert(FList.begin() + nIdx, std::move(p));
}

void TLuLineList::SetCount(int n) {
    n = std::max(n, 0);
    if (n < Count())
        FList.resize(static_cast<size_t>(n));
    while (Count() < n)
        Insert(Count(), AnsiString());
}

void TLuLineList::Exchange(int nIdx1, int nIdx2) {
    if (nIdx1 < 0 || nIdx2 < 0 || nIdx1 >= Count() || nIdx2 >= Count())
        throw EListError("List index out of bounds (" +
                         std::to_string(nIdx1 < 0 || nIdx1 >= Count() ? nIdx1 : nIdx2) + ")");
    std::swap(FList[size_t(nIdx1)], FList[size_t(nIdx2)]);
}

void TLuLineList::AddLines(const TLuLineList& Lines) {
    if (&Lines == this) {
        // Adding the list to itself would grow FList while the loop below walks it and invalidate
        // its iterators, so a copy is added.
        TLuLineList copy(*this, 0);
        copy.Assign(Lines);
        AddLines(copy);
        return;
    }
    for (const auto& l : Lines.FList)
        GetItems(AddNewData(l->Comment)).AddPoints(*l);
}

void TLuLineList::GetValidIdxList_old(std::vector<int>& IdxList) const {
    IdxList.clear();
    for (int i = 0; i < Count(); ++i)
        if (FList[size_t(i)]->PntCount() > 1)
            IdxList.push_back(i);
}

int TLuLineList::AddNewData(const AnsiString& szComment) {
    InsertNewData(Count(), szComment);
    return Count() - 1;
}

void TLuLineList::InsertNewData(int nIdx, const AnsiString& szComment) {
    if (nIdx < 0 || nIdx > Count())
        throw EListError("List index out of bounds (" + std::to_string(nIdx) + ")");
    auto p = std::make_unique<TLuPoints>();
    p->Comment = szComment;
    p->DrawInfo = nIdx > 0 ? FList[static_cast<size_t>(nIdx - 1)]->DrawInfo : FDefDrawInfo;
    FList.insert(FList.begin() + nIdx, std::move(p));
}

void TLuLineList::Delete(int nIdx) {
    if (nIdx < 0 || nIdx >= Count())
        throw EListError("List index out of bounds (" + std::to_string(nIdx) + ")");
    FList.erase(FList.begin() + nIdx);
}

bool TLuLineList::Equal(const TLuLineList& List) const {
    if (Count() != List.Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (!FList[static_cast<size_t>(i)]->Equal(*List.FList[static_cast<size_t>(i)]))
            return false;
    return true;
}

void TLuLineList::Assign(const TLuLineList& Src) {
    if (&Src == this)
        return;
    // The copies are made aside and swapped in when complete, so an exception leaves the list
    // unchanged. The default style is not taken over from Src.
    std::vector<std::unique_ptr<TLuPoints>> L;
    for (const auto& l : Src.FList) {
        L.push_back(std::make_unique<TLuPoints>());
        L.back()->Assign(*l);
    }
    FList.swap(L);
    FJO_CalcModes = Src.FJO_CalcModes;
}

void TLuLineList::SaveToStream(TStream& S) const {
    WriteValue(S, static_cast<int32_t>(FList.size()));
    for (const auto& l : FList) {
        S.WriteBuffer(&l->DrawInfo, sizeof(TLuLineDrawInfo));
        // Both lengths precede the comment text, which lets the loader check them together before
        // it allocates anything.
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
    // The least size of a line is 96 bytes: 88 for the drawing record and 4 for each of the two
    // lengths.
    const int32_t n = ReadCount(S, 96);
    for (int32_t i = 0; i < n; ++i) {
        TLuLineDrawInfo info;
        ReadChecked(S, &info, sizeof info);
        // The record comes raw from the stream, so the name might lack its terminating zero.
        info.szFontName[63] = 0;
        int32_t c = 0;
        ReadValue(S, c);
        const int32_t p = ReadCount(S, 1);
        // The comment and the points must fit in what is left together, at 24 bytes a point. With
        // 100 bytes left and a comment of 4, at most 4 points are accepted.
        if (c < 0 || c > BytesLeft(S) || p > (BytesLeft(S) - c) / 24)
            throw EReadError("高さ線の件数が不正です");
        std::string comment(static_cast<size_t>(c), '\0');
        ReadChecked(S, comment.data(), c);
        TLuPoints& l = L.GetItems(L.AddNewData(AnsiString(comment)));
        // Replaces the style AddNewData copied from the preceding line.
        l.DrawInfo = info;
        l.Points.resize(static_cast<size_t>(p));
        for (TPointX& q : l.Points) {
            ReadValue(S, q.dX);
            ReadValue(S, q.dY);
            ReadValue(S, q.dZ);
        }
    }
    // The modes come last and may be absent; L then keeps the value it was made with.
    if (!IsStreamEnd(S))
        ReadValue(S, L.FJO_CalcModes);
    FList.swap(L.FList);
    FJO_CalcModes = L.FJO_CalcModes;
}

// The older forms hold two points a line and no heights: further points are dropped, and lines
// with fewer than two are skipped.
void TLuLineList::SaveOld(TStream& S, bool ADrawInfo) const {
    WriteValue(S, static_cast<int32_t>(EffectiveCount()));
    for (const auto& l : FList) {
        if (l->PntCount() <= 1)
            continue;
        WriteValue(S, l->Points[0].dX);
        WriteValue(S, l->Points[0].dY);
        WriteValue(S, l->Points[1].dX);
        WriteValue(S, l->Points[1].dY);
        if (ADrawInfo)
            S.WriteBuffer(&l->DrawInfo, sizeof(TLuLineDrawInfo));
        WriteValue(S, static_cast<int32_t>(l->Comment.size()));
        S.WriteBuffer(l->Comment.c_str(), static_cast<int64_t>(l->Comment.size()));
    }
}

void TLuLineList::LoadOld(TStream& S, bool ADrawInfo) {
    TLuLineList L(*this, 0);
    if (!IsStreamEnd(S)) {
        // The least sizes are 36 bytes, four coordinates of 8 and the comment length of 4, or 124
        // with the 88-byte drawing record.
        const int32_t n = ReadCount(S, ADrawInfo ? 124 : 36);
        for (int32_t i = 0; i < n; ++i) {
            double x1, y1, x2, y2;
            ReadValue(S, x1);
            ReadValue(S, y1);
            ReadValue(S, x2);
            ReadValue(S, y2);
            // Without a stored style each line gets this list's default one.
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
        // The stream is put back to its start, not left behind the data just read.
        S.SetPosition(0);
    }
    FList.swap(L.FList);
    // The older forms carry no modes, so the default replaces whatever the list had.
    FJO_CalcModes = kDefaultJOCalcModes;
}

// The old2 form stores each line's style, the old form does not. Nothing in the stream tells them
// apart, so the caller must pick the loader that matches the saver.
void TLuLineList::SaveToStream_old2(TStream& S) const {
    SaveOld(S, true);
}
void TLuLineList::LoadFromStream_old2(TStream& S) {
    LoadOld(S, true);
}
void TLuLineList::SaveToStream_old(TStream& S) const {
    SaveOld(S, false);
}
void TLuLineList::LoadFromStream_old(TStream& S) {
    LoadOld(S, false);
}

} // namespace kel
