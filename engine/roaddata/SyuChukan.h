#pragma once
// What the drawing code takes when it draws an alignment: the pitch stations
// between two stations with their centre and side-line points and the label
// to write beside each (in the alignment's station notation, optionally
// short, optionally as the station of another alignment), and the centre
// line or an offset of it as polylines, split where the pieces do not join.
#include "core/records/TeskHei.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"
#include "engine/drawing/PolylineList.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/Tesksk20.h"
#include "platform/sys/AnsiString.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

// One pitch station.
struct TChukanRec {
    double Sta = 0;             // on the other alignment when one is given
    TStaTypes StaType;          // always holds STA2_PIT
    std::int32_t Soksyu = 0;    // station notation of the naming alignment
    std::int32_t TetsuMode = 0; // 1, 2: the two short forms
    AnsiString szSta;           // the label
    std::int32_t mode = 0;      // 1 when cross-section data gave side points
    double xc = 0, yc = 0, sc = 0;
    double dx1 = 0, dy1 = 0, ds1 = 0; // first side line
    double dx2 = 0, dy2 = 0, ds2 = 0; // last side line
    bool IsRamp = false;
    std::uint8_t bNoseOre[2] = {};
    std::uint8_t Rp[32] = {};
    std::uint8_t Np[33] = {};
};
using TChukanRecArray = std::vector<TChukanRec>;

// Supplies the offset lines of one width area.
class TOfkHeiDataCtl {
public:
    TOfkHeiDataCtl(TTeskSYU* ASyu, TTeskOFK_BLOCK* AOfk) : FSyu(ASyu), FOfk(AOfk) {}
    virtual ~TOfkHeiDataCtl() = default;
    TOfkHeiDataCtl(const TOfkHeiDataCtl&) = delete;
    TOfkHeiDataCtl& operator=(const TOfkHeiDataCtl&) = delete;
    virtual THeiData* GetOfkHei(int AreaNo) = 0;

protected:
    TTeskSYU* FSyu;
    TTeskOFK_BLOCK* FOfk;
};

// Keeps the offset lines of the last area asked for; stations visited in
// order build each area's lines once.
class TOfkHeiCtl_Order : public TOfkHeiDataCtl {
public:
    using TOfkHeiDataCtl::TOfkHeiDataCtl;
    THeiData* GetOfkHei(int AreaNo) override;

private:
    int FPreAreaNo = -1;
    std::unique_ptr<THeiData> FHeiData;
};

void MakeChukanList(TChukanRecArray& List, TTeskSYU* ASyu, TTeskOFK_BLOCK* AOfk, double Pitch, double Sta1,
                    double Sta2, int Decimals, int PrefixIdx, const AnsiString& Prefix, bool Short,
                    int TetsuMode, bool Rail20, TTeskSYU* Other);
void FillChukanList(TOfkHeiDataCtl& Order, TChukanRecArray& List, TTeskSYU* ASyu, TTeskOFK_BLOCK* AOfk,
                    double Pitch, double Sta1, double Sta2, int Decimals, int PrefixIdx,
                    const AnsiString& Prefix, bool Short, int TetsuMode, bool Rail20, TTeskSYU* Other);
void FillChukanRec(TChukanRec& Rec, TTeskSYU* Syu, TTeskOFK_BLOCK* Ofk, THeiData* HeiData, double Sta,
                   TStaTypes Kinds, int Decimals, int PrefixIdx, const AnsiString& Prefix, bool Short,
                   int TetsuMode, bool NoTrim, TTeskSYU* Other);
void SetChukanStaText(TChukanRec& Rec, const TTeskSYU* Syu, int Decimals, int PrefixIdx,
                      const AnsiString& Prefix, bool Short, int TetsuMode, bool NoTrim);
AnsiString FormatChukanSta(const TTeskSYU* Syu, int Decimals, int PrefixIdx, const AnsiString& Prefix,
                           bool Short, double Sta, int TetsuMode, bool NoTrim);
AnsiString ShortKmStaText(int Style, char KmChar, char SepChar, const AnsiString& Text);
AnsiString SplitStaAtSign(const AnsiString& Text, bool& Whole);
bool IsZeroDigits(const AnsiString& Text);
bool StaOnOtherSyu(TTeskSYU* Syu, TTeskSYU* Other, double Sta, double& OtherSta);
// The railway-label flag (set only while FillChukanList runs in the railway
// 20 m mode); it changes the short kilometre labels.
bool ChukanRailLabelMode();
void SetChukanRailLabelMode(bool On);

void MakeSyuPolylines(TPolylineList& List, TTeskSYU* Syu, TTeskHEI_BLOCK* Block, double Sta1, double Sta2,
                      double Ofs, double Pitch);

} // namespace kel
