#pragma once
// The stations of one alignment between two stations, each tagged with what
// produced it: element points, station breaks, vertical points and curve
// ends, crests and sags, cross-section change stations, named stations,
// pitch stations, curve middles and reverse points. Sk20MakeStaArray
// collects, sorts and merges them into parallel arrays; TCSk20SyuRound
// turns them into a station list with pitch stations that depend on the
// curve radius of each element.
#include "core/records/TeskHei.h"
#include "core/records/TeskJsf.h"
#include "core/records/TeskNN.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"
#include "core/values/StaList.h"
#include "engine/roaddata/SyuGeoHelpers.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kel {

enum TStaType : std::int32_t {
    STA2_SYU = 0,
    STA2_RP,
    STA2_SP,
    STA2_SPEN,
    STA2_BREAK,
    STA2_TURN,
    STA2_JSF,
    STA2_JSF_VCL1,
    STA2_JSF_VCL2,
    STA2_JSF1,
    STA2_JSF2,
    STA2_JSF_SHIFT,
    STA2_OFK_AREA,
    STA2_OFK_FK,
    STA2_OFK_SLP,
    STA2_NIN,
    STA2_PIT,
    STA2_HOKA,
};
constexpr int kStaTypeCount = 18;

// A set of TStaType (4 bytes, bit k for kind k).
struct TStaTypes {
    std::uint32_t Bits = 0;
    TStaTypes() = default;
    constexpr TStaTypes(std::initializer_list<TStaType> kinds) {
        for (TStaType k : kinds)
            Bits |= 1u << k;
    }
    bool Has(TStaType k) const { return (Bits >> k) & 1u; }
    void Add(TStaType k) { Bits |= 1u << k; }
    TStaTypes& operator|=(TStaTypes o) {
        Bits |= o.Bits;
        return *this;
    }
    friend bool operator==(TStaTypes a, TStaTypes b) { return a.Bits == b.Bits; }
};
static_assert(sizeof(TStaTypes) == 4);

using TStaIndex = std::array<std::int32_t, kStaTypeCount>;
using TArrayStaTypes = std::vector<TStaTypes>;
using TArrayStaIndex = std::vector<TStaIndex>;

enum TSk20StaFlg : std::int32_t {
    sfSyu = 0,
    sfRp,
    sfSP,
    sfSPEN,
    sfBrake,
    sfJsf,
    sfJsfShift,
    sfJsfPit,
    sfOfk,
    sfNin,
    sfPit,
    sfCrestSag,
    sfHoka,
};

struct TSk20StaFlgs {
    std::uint16_t Bits = 0;
    TSk20StaFlgs() = default;
    constexpr TSk20StaFlgs(std::initializer_list<TSk20StaFlg> flags) {
        for (TSk20StaFlg f : flags)
            Bits = std::uint16_t(Bits | (1u << f));
    }
    bool Has(TSk20StaFlg f) const { return (Bits >> f) & 1u; }
    TSk20StaFlgs& operator|=(TSk20StaFlgs o) {
        Bits = std::uint16_t(Bits | o.Bits);
        return *this;
    }
};
static_assert(sizeof(TSk20StaFlgs) == 2);

enum TSk20PitMode : std::int32_t { pmRound = 0, pmLength, pmLengthEx };

// Stations closer than this are one station.
constexpr double kSk20MergeTol = 9.9e-7;

// Length along the offset line up to Sta, and its inverse; the input itself
// without an offset line or with one without rows.
double Sk20StaToLen(TTeskSYU* Syu, TKfkLenAry& Cache, TTeskHEI_BLOCK* Hei, double Sta);
double Sk20LenToSta(TTeskSYU* Syu, TKfkLenAry& Cache, TTeskHEI_BLOCK* Hei, double Len);

// The shift that turns station e into the displayed station (the sum of the
// jumps of the breaks at or below e) and the station of the next break above
// e (the largest Double when there is none).
void Sk20BreakShift(const TTeskSYU& Syu, double e, double& Shift, double& NextBreak);

// Returns the number of entries; 0 with the arrays untouched unless Syu has
// at least 2 elements and Sta1 != Sta2. Index slots of kinds an entry does
// not carry are -1.
int Sk20MakeStaArray(TTeskSYU* Syu, TTeskSYU* BaseSyu, TTeskHEI_BLOCK* Hei, TTeskJSF_BLOCK* Jsf,
                     TTeskOFK_BLOCK* Ofk, TTeskNN* Nin, TSk20StaFlgs Flags, TSk20PitMode PitMode,
                     double Pitch, double Sta1, double Sta2, double PitStart, std::vector<double>& Stations,
                     TArrayStaTypes& Kinds, TArrayStaIndex& Indexes);
int Sk20MakeStaArray(TTeskSYU* Syu, TTeskHEI_BLOCK* Hei, TTeskJSF_BLOCK* Jsf, TTeskOFK_BLOCK* Ofk,
                     TTeskNN* Nin, TSk20StaFlgs Flags, TSk20PitMode PitMode, double Pitch, double Sta1,
                     double Sta2, double PitStart, std::vector<double>& Stations, TArrayStaTypes& Kinds,
                     TArrayStaIndex& Indexes);
int Sk20MakeStaArray(TTeskSYU* Syu, TTeskHEI_BLOCK* Hei, TTeskJSF_BLOCK* Jsf, TTeskOFK_BLOCK* Ofk,
                     TTeskNN* Nin, TSk20StaFlgs Flags, TSk20PitMode PitMode, double Pitch, double Sta1,
                     double Sta2, std::vector<double>& Stations, TArrayStaTypes& Kinds,
                     TArrayStaIndex& Indexes);
int Sk20MakeStaArrayKinds(TTeskSYU* Syu, TTeskHEI_BLOCK* Hei, TTeskJSF_BLOCK* Jsf, TTeskOFK_BLOCK* Ofk,
                          TTeskNN* Nin, TSk20StaFlgs Flags, TSk20PitMode PitMode, double Pitch, double Sta1,
                          double Sta2, std::vector<double>& Stations, TArrayStaTypes& Kinds);

// The pitch per curve radius.
struct TSk20SyuPit_Rec {
    static constexpr int kCapacity = 10;
    double LPit = 20;
    std::int32_t Count = 0;
    double RLen[kCapacity] = {};
    double RPit[kCapacity] = {};

    // LPit := ALPit (20 when ALPit <= 0); the table emptied.
    void Init(double ALPit);
    // Init(ARLen[0]), then Add(ARLen[i], ARPit[i]) for i >= 1.
    void Init2(const std::vector<double>& ARLen, const std::vector<double>& ARPit);
    // False, the table unchanged, for a pitch <= 0 or a full table.
    bool Add(double ARLen, double ARPit);
    double GetPit(const TTeskSYU_DATA& Elem) const;
    double FirstPit() const { return RPit[0] > 0 ? RPit[0] : 1.0; }
};

// Fills a station list with the stations of one alignment. The records and
// the list stay the caller's.
class TCSk20SyuRound {
public:
    explicit TCSk20SyuRound(TStaList& AStaList);
    explicit TCSk20SyuRound(TCustomStaList& AStaList);

    TTeskSYU* Syu() const { return FSyu; }
    void SetSyu(TTeskSYU* v) { FSyu = v; }
    TTeskHEI_BLOCK* Hei() const { return FHei; }
    void SetHei(TTeskHEI_BLOCK* v) { FHei = v; }
    TTeskJSF_BLOCK* Jsf() const { return FJsf; }
    void SetJsf(TTeskJSF_BLOCK* v) { FJsf = v; }
    TTeskOFK_BLOCK* OfkB() const { return FOfkB; }
    void SetOfkB(TTeskOFK_BLOCK* v) { FOfkB = v; }
    TTeskNN* Nin() const { return FNin; }
    void SetNin(TTeskNN* v) { FNin = v; }
    TSk20PitMode PitMode() const { return FPitMode; }
    void SetPitMode(TSk20PitMode v) { FPitMode = v; }
    bool bSyuOre() const { return FbSyuOre; }
    void SetbSyuOre(bool v) { FbSyuOre = v; }
    TSk20StaFlgs StaFlgs() const { return FStaFlgs; }
    // Adds the flags to those already set.
    void SetStaFlgs(TSk20StaFlgs v) { FStaFlgs |= v; }
    TSk20SyuPit_Rec& SyuPit() { return FSyuPit; }

    int StaListAdd(double ASta);
    void StaListInsert(int Idx, double ASta, TStaKinds AKinds);
    void StaListItemsKinds(int idx, TStaKinds AKinds);
    int StaListBinarySearch(double ASta) const;
    int StaListIndexOfSortPos(double ASta, bool bInsFornt) const;
    int StaListCount() const;

    void MakeList(double ASta1, double ASta2);

private:
    void InsertRun(TKfkLenAry& Cache, double a, double p, int k, double b, double c);
    void RunByLength(TKfkLenAry& Cache, double a, double b, double c, double p, int k);
    void RunByRound(TKfkLenAry& Cache, double a, double b, double p, int k);
    void StaListClear();
    void SetListRange(double s, double e);

    bool FIsCustomSta;
    TStaList* FStaList = nullptr;
    TCustomStaList* FCustomList = nullptr;
    TTeskSYU* FSyu = nullptr;
    TTeskHEI_BLOCK* FHei = nullptr;
    TTeskJSF_BLOCK* FJsf = nullptr;
    TTeskOFK_BLOCK* FOfkB = nullptr;
    TTeskNN* FNin = nullptr;
    TSk20StaFlgs FStaFlgs;
    TSk20PitMode FPitMode = pmRound;
    TSk20SyuPit_Rec FSyuPit;
    bool FbSyuOre = true;
};

} // namespace kel
