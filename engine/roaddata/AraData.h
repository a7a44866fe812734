#pragma once
// The alignment data object and the input files beside the alignment: the
// IP-method input (.KAT) and the coordinate-reading input (.ZAH), with the
// design speed and road class tables and the new-alignment defaults.
#include "core/base/Stream.h"
#include "core/records/TeskSyu.h"
#include "core/values/TeskSyuExt.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kel {

// .KAT / .ZAH record image: the record's first 56 bytes, 4 zero bytes, then
// nn rows of 68 bytes. The reader allocates the rows zeroed.
void TeskKAT_LoadFromStream(TStream& S, TTeskKAT& Rec);
void TeskKAT_SaveToStream(TStream& S, const TTeskKAT& Rec);
// Index 1 .KAT, 2 .ZAH. A missing file answers false with Rec untouched; a
// file that cannot be opened passes the file error on; a damaged file
// answers false with Rec null.
bool TeskKAT_ReadFile(int Index, const std::string& FileName, TTeskKAT*& Rec);
bool TeskKAT_WriteFile(int Index, const std::string& FileName, const TTeskKAT& Rec);
void TeskKAT_Free(TTeskKAT*& Rec) noexcept;

class TINPData {
public:
    virtual ~TINPData() = default;
    virtual void clear() = 0;
    virtual void SaveToStream(TStream& Stream) = 0;
    virtual void LoadFromStream(TStream& Stream) = 0;
    virtual bool LoadFromFile(const std::string& FileName) = 0;
    virtual bool SaveToFile(const std::string& aFileName) = 0;
};

class TKATData : public TINPData {
public:
    TKATData() = default;
    ~TKATData() override;
    TKATData(const TKATData&) = delete;
    TKATData& operator=(const TKATData&) = delete;

    void clear() override;
    void SaveToStream(TStream& Stream) override;
    // Clears, then reads; on a damaged stream the object stays cleared and
    // the stream error passes on.
    void LoadFromStream(TStream& Stream) override;
    bool LoadFromFile(const std::string& FileName) override;
    bool SaveToFile(const std::string& aFileName) override;
    void Assign(const TKATData& Source);

    TTeskKAT_DATA* GetData(int idx) { return FData.data + idx; }
    TTeskKAT& Memory() { return FData; }
    const TTeskKAT& Memory() const { return FData; }
    int32_t count() const { return FData.nn; }
    void SetCount(int32_t Value);

protected:
    virtual int FileIndex() const { return 1; }
    TTeskKAT FData{};
};

class TZAHData : public TKATData {
public:
    // The signed radius at row idx from the circle through rows idx-1..idx+1.
    double en3keisan(int idx) const;
    // d1 of every inner row := its signed radius; first and last row 0.
    void en3keisan();
    void reverse();
    // Points lying on arcs (d2 != 0) become the radius of the row before.
    void SetEnMode();
    std::string DebugText() const;

protected:
    int FileIndex() const override { return 2; }
};

class TARAData {
public:
    enum TCurveX { CxNone, cxLine, cxR, cxAR, cxRA, cxRAr1, cxrAR2, cxLR, cxRL, cxRR, cxRLR, cxAA, cxALA };

    TARAData();
    virtual ~TARAData();
    TARAData(const TARAData&) = delete;
    TARAData& operator=(const TARAData&) = delete;

    void clear();
    void Assign(const TARAData& Source);
    void Assign(TTeskSYU* Source);
    // A failed read leaves the object cleared and answers false.
    bool LoadFromFile(const std::string& FileName);
    bool SaveToFile(const std::string& FileName);
    bool LoadFromStream(TStream& Stream);
    bool SaveToStream(TStream& Stream);
    bool NeedSave(const std::string& FileName);
    bool IsEmpty() const;

    TTeskSYU_DATA* GetData(int idx) { return FData.data + idx; }
    TTeskSYU_BREAK* Getbreak(int idx) { return FData.break_ + idx; }
    TCurveX GetCurveX(int idx) const;
    double GetMinimumRadius() const;
    int FindStaToIndex(double aSta) const;
    std::pair<int, int> FindStaToIndex(std::pair<double, double> aSta) const;
    int IsMainSta(double aSta) const;
    std::string Kikaku(int Value1, int Value2);
    bool MakeZAH(TZAHData& ZAHDATA) const;
    void MakeQmbBreakSta();
    void CHeckQmbBreakSta();

    TTeskSYU& Memory() { return FData; }
    TTeskSYU* lpSyu() { return &FData; }
    int32_t Count() const { return FData.nn; }
    int32_t nn() const { return FData.nn; }
    void Setnn(int32_t Value);
    int32_t bnn() const { return FData.bnn; }
    void Setbnn(int32_t Value);
    int32_t inputflg() const { return FData.inputflg; }
    void Setinputflg(int32_t v) { FData.inputflg = v; }
    int32_t AxisNo() const { return FData.AXISNO; }
    void SetAxisNo(int32_t v) { FData.AXISNO = static_cast<uint8_t>(v); }
    void Setsokpit(int32_t v) { FData.sokpit = v == 0 ? 100 : v; }
    int32_t kmh_Value();
    void Setkmh_Value(int32_t V);
    TTeskSYU_DATA* Last() { return FData.nn > 0 && FData.data ? FData.data + (FData.nn - 1) : nullptr; }
    double Len() const;
    std::string Text() const;
    void SetText(const std::string& Value);
    TTeskSYU_ExtendedData& ExtendedData() { return TTeskSYU_GetExtendedData(FData); }
    TTeskSYU_StartStaInfo& StartStaInfo() { return TTeskSYU_GetStartStaInfo(FData); }
    const std::vector<int32_t>& QmbBreakIndex() const { return FQmbBreakIndex; }
    TINPData* INPData() { return FINPData.get(); }
    void SetINPData(std::unique_ptr<TINPData> d) { FINPData = std::move(d); }

private:
    void TakeOver(TTeskSYU*& Rec);
    void AddQmbBreak(double bsta1, double bsta2, int index);

    TTeskSYU FData{};
    std::vector<int32_t> FQmbBreakIndex;
    std::unique_ptr<TINPData> FINPData;
};

// Design speed of Index in km/h (below 0: 20, above 9: 120).
int SpeedOfIndex(int Index);
// Position 0..7 in the standard list of the first speed not below SpeedOfIndex.
int StdKmhIndex(int Index);
// Road class code of the table (Index clamped to 0..18).
int RoadClassCode(int Index);
// Label of the road class table ("1種1級" ...), Index clamped to 0..18.
std::string RoadClassLabel(int Index);

struct TNewAlignmentDefaults {
    int32_t RClass = 8, RType = 0, Kmh = 4, AxisType = 4, AxisNo = 8;
};
inline constexpr const char* kNewAlignmentSection = "TNewAlignmentForm";
void ReadNewAlignmentDefaults(TNewAlignmentDefaults& Defaults);

} // namespace kel
