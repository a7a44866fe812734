#pragma once
// The editable object form of one width-master block: the components across
// the section from its left edge to its right edge, the centre-line shift and
// the planned-height record, with the straight and curve cross-falls the
// transitions of a route use.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/records/TeskOfk.h"

namespace kel {

class TStream;
class TOfkData;
class TMAInputInfo;

class TOfkMstBlock2 {
public:
    struct TData {
        std::int32_t FAWRTP = AWRTP_SY;
        std::string Name;
        std::int32_t HatFlg = 0;
        double dd = 3.25;
        double mh = 0;
        double KK = 2.0;
        double KKMax = 8.0;
        TData() { Clear(); }
        void Clear();
        // A name that is still its kind's name follows a change of kind.
        void SetAWRTP(std::int32_t Value);
    };

    TOfkMstBlock2();
    TOfkMstBlock2(const TOfkMstBlock2& other) { Assign(other); }
    TOfkMstBlock2& operator=(const TOfkMstBlock2& other) {
        Assign(other);
        return *this;
    }

    void clear();
    void InitData();
    void InitSlp(int Flg, double DefSlp);

    int Count() const { return FCount; }
    void SetSyLCount(int Value);
    void SetCount(int Value) { SetSyLCount(Value); }
    int LCount() const { return FLCount; }
    void SetLCount(int v) { FLCount = v < 0 ? 0 : (v > FCount ? FCount : v); }
    int RCount() const { return FCount - FLCount; }
    const std::string& DanName() const { return FDanName; }
    void SetDanName(const std::string& v) { FDanName = v; }
    double CLShift() const { return FCLShift; }
    void SetCLShift(double v) { FCLShift = v; }
    TTeskOFK_DATA_PH* PhData() { return &FPHDATA; }

    // List positions run from the left edge; side indexes from the centre.
    TData& GetData(int idx);
    TData& GetLrData(int Lr, int idx);
    int GetLrCount(int lr) const { return lr == 0 ? FLCount : FCount - FLCount; }
    void Insert(int idx);
    void Delete(int idx);
    void Exchange(int idx1, int idx2);
    void CopyBuffer(int idx);
    void PasteBuffer(int idx);
    void CopyLtoR();
    void CopyRtoL();
    void ExchangeLR();
    void GetFkNameList(int lr, std::vector<std::string>& StrList);
    int GetSyList(int lr, std::vector<int>& SyList);
    double getSyaSlpMax();
    double GetLrDx(int Lr, int idx);

    void Assign(const TOfkMstBlock2& Source);
    void Assign(const TTeskOFK_MST_BLOCK* Source);
    // The components of the builder's section (name, shift, planned height
    // and the flag bytes of present components stay); ERangeError for a side
    // of more than 100 components.
    void Assign(TMAInputInfo& Source);
    void AssigntTo(TTeskOFK_MST_BLOCK* Dest) const;

    // Writes the section into block Bidx of a width data (one area, one
    // width row and one cross-fall row) with the cross-falls the switches pick.
    void MakeOfkData(TOfkData& OfkData, int Bidx, int LrFlg, int opt3, int OPT4, bool Std);
    // The width over which each side turns its cross-fall (left, right).
    std::array<double, 2> CalcSLPB(bool bInRoSoku);

    void SaveToStream(TStream& S) const;
    void LoadFromStream(TStream& S);
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);

private:
    int SidePos(int Lr, int idx) const { return Lr == 0 ? FLCount - 1 - idx : FLCount + idx; }

    std::vector<TData> FData;
    std::string FDanName;
    double FCLShift = 0;
    int FCount = 0;
    int FLCount = 0;
    TTeskOFK_DATA_PH FPHDATA{};
    TData FCopyedData;
};

} // namespace kel
