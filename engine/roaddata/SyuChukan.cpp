/*
 * Turns an alignment into labelled pitch stations and, separately, into polylines. FillChukanList
 * generates the stations, asks its supplier for the offset lines of each station's width area and
 * hands both to FillChukanRec. That computes the points, carries the station over to the other
 * alignment if one is given, and only then has the label written, since the label is built from
 * the record's own fields. The notation follows soksyu1, and the short kilometre labels also
 * depend on a file-wide flag that FillChukanList raises for its own duration.
 */
#include "engine/roaddata/SyuChukan.h"

#include "alignment/Sorvan.h"
#include "core/records/OfkAreaIndex.h"
#include "core/values/AnsiValueText.h"
#include "core/values/MathulBinding.h"
#include "core/values/ToleranceMath.h"
#include "engine/roaddata/OfkHeiList.h"
#include "engine/roaddata/OrvLine.h"
#include "engine/roaddata/SyuGeoHelpers.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace kel {

namespace {

bool gRailLabel = false;

// Lowers the flag on every way out, exceptions included. It does not restore an earlier value:
// after an active scope the flag is false, while an inactive scope leaves it untouched.
struct TRailLabelScope {
    bool active;
    explicit TRailLabelScope(bool on) : active(on) {
        if (active)
            gRailLabel = true;
    }
    ~TRailLabelScope() {
        if (active)
            gRailLabel = false;
    }
};

const char* const kPrefixTable[3] = {"", "NO.", "STA "};

// An index outside 0 to 2 means no prefix: 1 gives "NO.", 7 gives an empty string.
std::string PrefixEntry(int idx) {
    return idx >= 0 && idx < 3 ? kPrefixTable[idx] : "";
}

std::string StationText(const TTeskSYU* N, double Sta, int Decimals, bool Trim) {
    std::string t = StaToAnsiStrEx(N, Sta, Decimals, Trim).bytes();
    if (!t.empty() && t[0] == '#')
        t.erase(0, 1);
    return t;
}

// Applied both to a notation (soksyu1) and to TetsuMode, where the same numbers 1 and 2 select the
// short forms.
bool IsKm(std::int32_t s) {
    return s == 1 || s == 2;
}

// Drops trailing zeros after the decimal point (and a bare point).
std::string TrimFraction(std::string t) {
    // Only zeros behind a point may go: "3.50" becomes "3.5" and "3.00" becomes "3", but "100" has
    // no point and stays whole.
    const auto dot = t.find('.');
    if (dot == std::string::npos)
        return t;
    while (t.size() > dot + 1 && t.back() == '0')
        t.pop_back();
    if (t.size() == dot + 1)
        t.pop_back();
    return t;
}

} // namespace

bool ChukanRailLabelMode() {
    return gRailLabel;
}

void SetChukanRailLabelMode(bool On) {
    gRailLabel = On;
}

// The returned object belongs to this cache and dies when another area is asked for, so callers
// must not keep the pointer. Area -1 matches the initial state and yields null without building
// anything.
THeiData* TOfkHeiCtl_Order::GetOfkHei(int AreaNo) {
    if (AreaNo == FPreAreaNo)
        return FHeiData.get();
    FHeiData.reset();
    FHeiData = MakeHeiDataFromOfk(FSyu, FOfk, AreaNo);
    FPreAreaNo = AreaNo;
    return FHeiData.get();
}

// Empty text counts as zero; ShortKmStaText relies on this when a station has no decimals.
bool IsZeroDigits(const AnsiString& Text) {
    return std::all_of(Text.begin(), Text.end(), [](char c) { return c == '0'; });
}

// Whole tells the caller which part came back: "12+00" gives "12" with Whole true, "12+05" gives
// "+05" with Whole false. Text without a separator is returned unchanged as whole.
AnsiString SplitStaAtSign(const AnsiString& Text, bool& Whole) {
    const std::string& t = Text.bytes();
    size_t sep = t.find('+');
    if (sep == std::string::npos) {
        // The first '-' may be the sign of the station, so only a second one separates: "-3-05"
        // splits into "-3" and "05".
        const size_t first = t.find('-');
        sep = first == std::string::npos ? std::string::npos : t.find('-', first + 1);
    }
    if (sep == std::string::npos) {
        Whole = true;
        return Text;
    }
    const std::string after = t.substr(sep + 1);
    if (std::all_of(after.begin(), after.end(), [](char c) { return c == '0'; })) {
        Whole = true;
        return AnsiString(t.substr(0, sep));
    }
    Whole = false;
    return AnsiString(t.substr(sep));
}

// An empty result means the station gets no short label. With SepChar '.', "12K350" gives "3.5" in
// style 1 and "350m" in style 2, while "12K000" gives "12K" and "12km000m".
AnsiString ShortKmStaText(int Style, char KmChar, char SepChar, const AnsiString& Text) {
    const std::string& t = Text.bytes();
    const size_t km = t.rfind(KmChar);
    if (km == std::string::npos)
        return {};
    std::string head = t.substr(0, km), metres, decimals;
    const size_t sep = t.rfind(SepChar);
    // A separator in front of the kilometre mark does not count; everything after the mark is then
    // metres.
    if (sep != std::string::npos && sep > km) {
        metres = t.substr(km + 1, sep - km - 1);
        decimals = t.substr(sep + 1);
    } else {
        metres = t.substr(km + 1);
    }
    std::string sign;
    if (!head.empty() && (head[0] == '+' || head[0] == '-')) {
        sign = head.substr(0, 1);
        head.erase(0, 1);
    }
    const bool zeroDec = IsZeroDigits(AnsiString(decimals));
    // Whole kilometres are the only labels that keep the kilometre number and its sign; later
    // branches return metres alone.
    if (zeroDec && IsZeroDigits(AnsiString(metres)))
        return AnsiString(Style == 2 ? sign + head + "km000m" : sign + head + "K");
    if (!zeroDec)
        return {};
    int n = 0;
    // The metres must be digits to the very end, otherwise no label is given.
    const auto r = std::from_chars(metres.data(), metres.data() + metres.size(), n);
    if (r.ec != std::errc{} || r.ptr != metres.data() + metres.size())
        return {};
    if (Style == 1 || Style == 2) {
        // With the railway flag up only full hundreds are labelled: 300 gives "3" or "300m", 320
        // gives nothing.
        if (gRailLabel) {
            if (n % 100 != 0)
                return {};
            return AnsiString(Style == 1 ? std::to_string(n / 100) : std::to_string(n) + "m");
        }
        return AnsiString(TrimFraction(Style == 1 ? FixedText(n / 100.0, 2) : std::to_string(n) + "m"));
    }
    return AnsiString(SepChar == 'M' ? std::to_string(n) + "M" : std::to_string(n));
}

// A null Syu is treated as notation 0, the only one that uses PrefixIdx. Short has an effect in
// notations 0 to 2 only, and the short kilometre labels omit Prefix.
AnsiString FormatChukanSta(const TTeskSYU* Syu, int Decimals, int PrefixIdx, const AnsiString& Prefix,
                           bool Short, double Sta, int TetsuMode, bool NoTrim) {
    std::string text = StationText(Syu, Sta, Decimals, !NoTrim);
    const std::string& pre = Prefix.bytes();
    switch (Syu ? Syu->soksyu1 : 0) {
    case 0:
        if (Short) {
            bool whole = false;
            const std::string s = SplitStaAtSign(AnsiString(text), whole).bytes();
            // Prefixes go on whole stations only: with PrefixIdx 1 and no Prefix, "12+00" reads
            // "NO.12" and "12+05" just "+05".
            return AnsiString(whole ? pre + PrefixEntry(PrefixIdx) + s : s);
        }
        return AnsiString(pre + PrefixEntry(PrefixIdx) + text);
    case 1:
        if (Short)
            return ShortKmStaText(TetsuMode, 'K', '.', AnsiString(text));
        return AnsiString(pre + text);
    case 2:
        if (Short)
            return ShortKmStaText(TetsuMode, 'K', 'M', AnsiString(text));
        TrimZerosAfterM(text, Decimals);
        return AnsiString(pre + text);
    case 3:
    case 5:
        return AnsiString(pre + text);
    case 4:
        if (!text.empty() && text.back() == 'M') {
            // The unit is set aside so that the zeros before it can be reached, then put back:
            // with two decimals "120.50M" becomes "120.5M" and "120.00M" becomes "120M".
            text.pop_back();
            const size_t dot = text.find('.');
            if (dot != std::string::npos) {
                int removed = 0;
                while (removed < Decimals && text.size() > dot + 1 && text.back() == '0') {
                    text.pop_back();
                    ++removed;
                }
                if (text.size() == dot + 1)
                    text.pop_back();
            }
            text += 'M';
        }
        return AnsiString(pre + text);
    default:
        return AnsiString(text);
    }
}

// Reads Sta, StaType and Soksyu from Rec, so these must be filled in first.
void SetChukanStaText(TChukanRec& Rec, const TTeskSYU* Syu, int Decimals, int PrefixIdx,
                      const AnsiString& Prefix, bool Short, int TetsuMode, bool NoTrim) {
    const std::int32_t style = Syu ? Syu->soksyu1 : 0;
    // Stations flagged STA2_SYU get the full, untrimmed text whatever Short says, and a blank
    // label in the kilometre notations.
    if (Rec.StaType.Has(STA2_SYU)) {
        std::string t = StationText(Syu, Rec.Sta, Decimals, false);
        if (style == 0)
            t = PrefixEntry(PrefixIdx) + t;
        t = Prefix.bytes() + t;
        if (IsKm(style))
            t.clear();
        Rec.szSta = AnsiString(t);
        return;
    }
    // A kilometre notation together with short form 1 or 2 forces the short label even if Short is
    // false.
    const bool shortForm = (IsKm(Rec.Soksyu) && IsKm(TetsuMode)) ? true : Short;
    Rec.szSta = FormatChukanSta(Syu, Decimals, PrefixIdx, Prefix, shortForm, Rec.Sta, TetsuMode, NoTrim);
}

// Goes through the plan: the point at Sta on Syu, then the nearest station to it on Other.
// OtherSta is preset to Sta, so it stays usable when this returns false.
bool StaOnOtherSyu(TTeskSYU* Syu, TTeskSYU* Other, double Sta, double& OtherSta) {
    OtherSta = Sta;
    if (!Syu || !Other || Other == Syu)
        return true;
    TTeskXYD xyd{};
    if (SyuXYDWithOffset(nullptr, Syu, nullptr, Sta, xyd) != 0)
        return false;
    double s = 0, x = 0, y = 0, d = 0;
    if (!SyuNearestStaAll(nullptr, Other, nullptr, xyd.xc, xyd.yc, s, x, y, d))
        return false;
    OtherSta = s;
    return true;
}

void FillChukanRec(TChukanRec& Rec, TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, THeiData* HeiData, double Sta,
                   TStaTypes Kinds, int Decimals, int PrefixIdx, const AnsiString& Prefix, bool Short,
                   int TetsuMode, bool NoTrim, TTeskSYU* Other) {
    TTeskXYD c{};
    if (Ofk) {
        // Blocks 1 and Last supply the two side lines, so fewer than two blocks put both side
        // points on the centre line. The mode is still 1 then, as it depends on Ofk alone.
        if (!HeiData || HeiData->BlockCount() < 2) {
            orvSyuXYD1(Syu, nullptr, Sta, &c);
            Rec.dx1 = Rec.dx2 = c.xc;
            Rec.dy1 = Rec.dy2 = c.yc;
            Rec.ds1 = Rec.ds2 = c.sc;
        } else {
            TTeskXYD a{};
            orvSyuXYD1(Syu, HeiData->GetBlocks(1), Sta, &a);
            // This result goes into c because the centre fields below are taken from it; xx and yy
            // lie on the offset line, xc and yc on the alignment.
            orvSyuXYD1(Syu, HeiData->Last(), Sta, &c);
            Rec.dx1 = a.xx;
            Rec.dy1 = a.yy;
            Rec.ds1 = a.ss;
            Rec.dx2 = c.xx;
            Rec.dy2 = c.yy;
            Rec.ds2 = c.ss;
        }
        Rec.mode = 1;
    } else {
        orvSyuXYD2(Syu, Sta, 0, 0, &c);
        Rec.dx1 = Rec.dx2 = c.xc;
        Rec.dy1 = Rec.dy2 = c.yc;
        Rec.ds1 = Rec.ds2 = c.sc;
        Rec.mode = 0;
    }
    Rec.xc = c.xc;
    Rec.yc = c.yc;
    Rec.sc = c.sc;
    Rec.TetsuMode = TetsuMode;
    Rec.Sta = Sta;
    Rec.StaType = Kinds;
    TTeskSYU* naming = Other ? Other : Syu;
    Rec.Soksyu = naming ? naming->soksyu1 : 0;
    double other = Sta;
    // A failed transfer is tolerated: the record keeps the original station but is still written
    // in the notation of Other.
    StaOnOtherSyu(Syu, Other, Sta, other);
    Rec.Sta = other;
    SetChukanStaText(Rec, naming, Decimals, PrefixIdx, Prefix, Short, TetsuMode, NoTrim);
}

void FillChukanList(TOfkHeiDataCtl& Order, TChukanRecArray& List, TTeskSYU* ASyu, TTeskOFK_BLOCK* AOfk,
                    double Pitch, double Sta1, double Sta2, int Decimals, int PrefixIdx,
                    const AnsiString& Prefix, bool Short, int TetsuMode, bool Rail20, TTeskSYU* Other) {
    const bool rail = Rail20 && ASyu && IsKm(ASyu->soksyu1) && IsKm(TetsuMode);
    // Must outlive the loop below, since the flag is read while each label is formatted.
    TRailLabelScope scope(rail);
    if (rail)
        Pitch = 20.0;
    std::vector<double> st;
    TArrayStaTypes kd;
    const int n = Sk20MakeStaArrayKinds(ASyu, nullptr, nullptr, nullptr, nullptr, TSk20StaFlgs{sfPit},
                                        pmRound, Pitch, Sta1, Sta2, st, kd);
    // The station count is only an upper limit, and a negative one gives an empty list. Stations
    // without STA2_PIT are skipped and the surplus records cut off at the end: five stations with
    // three at the pitch leave three records.
    List.assign(size_t(std::max(n, 0)), TChukanRec{});
    const bool areas = AOfk && AOfk->AREA && AOfk->nn > 0;
    size_t filled = 0;
    for (int i = 0; i < n; ++i) {
        if (!kd[size_t(i)].Has(STA2_PIT))
            continue;
        TChukanRec& rec = List[filled++];
        if (areas) {
            THeiData* hei = Order.GetOfkHei(OfkBlockAreaIndex(st[size_t(i)], *AOfk));
            FillChukanRec(rec, ASyu, AOfk, hei, st[size_t(i)], kd[size_t(i)], Decimals, PrefixIdx, Prefix,
                          Short, TetsuMode, false, Other);
        } else {
            FillChukanRec(rec, ASyu, nullptr, nullptr, st[size_t(i)], kd[size_t(i)], Decimals, PrefixIdx,
                          Prefix, Short, TetsuMode, false, Other);
        }
    }
    List.resize(filled);
}

void MakeChukanList(TChukanRecArray& List, TTeskSYU* ASyu, TTeskOFK_BLOCK* AOfk, double Pitch, double Sta1,
                    double Sta2, int Decimals, int PrefixIdx, const AnsiString& Prefix, bool Short,
                    int TetsuMode, bool Rail20, TTeskSYU* Other) {
    // The cache lives for this one call, so later changes to the width data cannot meet old offset
    // lines.
    TOfkHeiCtl_Order order(ASyu, AOfk);
    FillChukanList(order, List, ASyu, AOfk, Pitch, Sta1, Sta2, Decimals, PrefixIdx, Prefix, Short, TetsuMode,
                   Rail20, Other);
}

// Equal stations ask for the whole alignment; others are clipped to it. With rows from 0 to 500, a
// request for -20 to 600 yields 0 to 500.
void MakeSyuPolylines(TPolylineList& List, TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double Sta1, double Sta2,
                      double Ofs, double Pitch) {
    List.Clear();
    if (!Syu || !Syu->data || Syu->nn < 1)
        return;
    const double first = Syu->data[0].sta, last = Syu->data[Syu->nn - 1].sta;
    if (Sta1 == Sta2) {
        Sta1 = first;
        Sta2 = last;
    }
    if (CompareValueTol(Sta1, first, -1) < 0)
        Sta1 = first;
    if (CompareValueTol(Sta2, last, -1) > 0)
        Sta2 = last;

    int32_t count = 0;
    TOrvLine2R* lines = nullptr;
    TPolyLine* poly = nullptr;
    TMakePolyline current;
    // Closes the polyline being collected. Fewer than two points left after Optimization are
    // dropped, and the buffer is emptied either way for the next stretch.
    auto finish = [&] {
        current.Optimization(1e-8);
        if (current.Count() >= 2) {
            const int k = List.Add();
            List.Items(k).Points() = std::move(current.Points());
        }
        current.Clear();
    };
    // Frees the points before the structure that holds their address. Resetting poly makes a
    // second call harmless, which the exception path needs.
    auto release = [&] {
        if (poly) {
            FreeOrvMem(poly->lpPoint);
            FreeOrvMem(poly);
            poly = nullptr;
        }
    };
    try {
        EnumOrvline2r(Syu, Block, Sta1, Sta2, Ofs, count, lines);
        for (int32_t i = 0; i < count && lines; ++i) {
            OrvLineToPolyLine(2, lines[i], Pitch, poly);
            const int32_t n = poly && poly->lpPoint ? poly->nN : 0;
            if (n <= 0) {
                finish();
            } else {
                const TPointX p0(poly->lpPoint[0].dX, poly->lpPoint[0].dY, 0);
                // A piece continues the current polyline only if it starts where that one ends; a
                // gap or an empty piece begins a new one.
                if (current.Count() > 0 && !SamePoint2D(current.Points().back(), p0))
                    finish();
                auto& pts = current.Points();
                for (int32_t j = 0; j < n; ++j)
                    pts.emplace_back(poly->lpPoint[j].dX, poly->lpPoint[j].dY, 0.0);
            }
            release();
        }
        // The last stretch has no following piece to close it.
        finish();
    } catch (...) {
        // The library's memory has no owning object, so it must be freed here before the exception
        // travels on.
        release();
        FreeOrvMem(lines);
        throw;
    }
    FreeOrvMem(lines);
}

} // namespace kel
