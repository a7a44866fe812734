/*
 * Holds the drawing data as an ownership tree: TA20Data owns station ranges and station lines, a
 * station line owns its points and texts, and TA20MAIN owns the settings, the extension lines and
 * the two number registers. Lists own their items through unique_ptr, while links back up to an
 * owner are plain pointers. Saving and loading walk down the same tree, and Assign reuses that
 * path to copy, so a field left out of the stream is not copied either. The registers point at
 * texts and ranges they do not own, and those objects keep links back so that both sides can be
 * kept in step. Reverse flags may defer to the parent, so a line's effective value can depend on
 * the objects above it.
 */
#pragma once
// Station-line drawing data: the lines drawn across a main line and a ramp
// at chosen stations near a nose, the cross-section points on each line and
// the texts placed along them, with the registers that number texts and
// station ranges. Every nested object is streamed in a length frame, so a
// reader skips what it does not understand.
#include "core/base/Stream.h"
#include "core/values/ToleranceMath.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelError.h"
#include "viewer/routecache/EditWindowLink.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kel {

// The classes below name each other in both directions, so they need declaring first. TDovCanvas
// and IZimAcisSection are used by reference only, which is why a declaration is enough here.
class TDovCanvas;
class IZimAcisSection;
class TA20MAIN;
class TA20Data;
class TA20StaLineData;
class TA20StaLineList;
class TA20TextData;
class TA20TextLIST;
class TA20ExtData;
class TA20ExtLineDATA;
class TA20ExtLineList;
class TGroupNoList;
class TExtBlockList;

// A relative flag: rvParent means the object has no value of its own and takes its parent's, while
// rvFalse and rvTrue fix it. Read it through ReadRevFlg; testing the field as a bool would take
// rvFalse (1) for true.
enum TA20RevFlg : std::uint8_t { rvParent = 0, rvFalse = 1, rvTrue = 2 };
enum plMojiType1 : std::uint8_t { plmSta = 0, plmF = 1, plmZ = 2, plmS = 3, plmName = 4 };

// The sentence reads "cannot assign %s to %s", so the source name goes first and the target name
// second.
inline constexpr const char* kA20AssignErrorFmt = "%s を %s に代入することはできません";
inline constexpr const char* kA20PointListError = "親クラス(TA20PointBlock)で処理を行ってください";
inline constexpr const char* kHideGroupNoPrefix = "HideGroupNo:";
// Says that group number 0 cannot be processed, the case that HideGroupNo rejects.
inline constexpr const char* kHideGroupNoZero = "グループ番号＝０は処理できません";

#pragma pack(push, 1)
// Byte-packed, so Scale sits at offset 1 and xx at offset 5, off their natural alignment. Copy the
// fields by value rather than binding pointers or references to them.
struct TTeskARP_Haiti {
    std::uint8_t bFlg;
    std::int32_t Scale;
    double xx, yy, angle, PaperW, PaperH;
};
// 1 + 4 + 5 * 8 = 45 bytes. With usual 8-byte alignment the struct would grow to 48, so this stops
// the build if the packing is lost or a field is added.
static_assert(sizeof(TTeskARP_Haiti) == 45);
#pragma pack(pop)

struct TA20MAIN_TEXTSIZE_ITEM {
    double TextSize = 0, OffsetX = 0, OffsetY = 0;
};
using TA20MAIN_TEXTSIZE = TA20MAIN_TEXTSIZE_ITEM[8];

struct TPointDFlg {
    bool Flg = false;
    double dX = 0, dY = 0;
};

// A text carries two of these, FBaseData and FMoveData, so a field added here appears in both.
struct TA20MojiBASE {
    std::int32_t nBase = 0;
    double XX = 0, YY = 0;
    double SSM = 0;
    double dMvX = 0, dMvY = 0;
    std::string Text;
};

// --- bases

class TA20Persistent {
public:
    virtual ~TA20Persistent() = default;
    virtual const char* ClassName() const = 0;
    virtual void Clear() = 0;
    virtual void LoadFromStream(TStream& S) = 0;
    virtual void SaveToStream(TStream& S) const = 0;
    virtual void LoadFromFp(std::FILE* fp);
    virtual void SaveToFp(std::FILE* fp) const;
    // The Ex pair is not virtual: a class supplies only its plain body in LoadFromStream and
    // SaveToStream, and the length frame around it is the same for every class.
    void LoadFromStreamEx(TStream& S);
    void SaveToStreamEx(TStream& S) const;
    // A copy through the stream form; a source of an unrelated class raises
    // EConvertError.
    void Assign(const TA20Persistent* Source);

protected:
    // True when Source is of this object's class or derived from it.
    virtual bool AcceptsSource(const TA20Persistent& Source) const = 0;
};

// Has the same streaming and Assign contract as TA20Persistent but is a separate root, so a list
// cannot be passed where a TA20Persistent is expected.
class TA20List {
public:
    virtual ~TA20List() = default;
    virtual const char* ClassName() const = 0;
    virtual void Clear() = 0;
    virtual int Count() const = 0;
    virtual void LoadFromStream(TStream& S) = 0;
    virtual void SaveToStream(TStream& S) const = 0;
    void LoadFromStreamEx(TStream& S);
    void SaveToStreamEx(TStream& S) const;
    void Assign(const TA20List* Source);

protected:
    // Decides whether Assign may take Source. A new list class has to answer for its own type,
    // because a stream written by another class would be read with the wrong layout.
    virtual bool AcceptsSource(const TA20List& Source) const = 0;
};

// An owning list of T with an owner reference; items leave through Clear,
// Delete, Put and destruction.
template <class T, class TOwner> class TA20OwnedList : public TA20List {
public:
    // The owner is only stored, neither checked nor freed, so it has to outlive any use made of it
    // through this list.
    explicit TA20OwnedList(TOwner* aOwner) : FOwner(aOwner) {}
    // Frees the items while FOwner and the vector still exist. The derived list is already gone by
    // then, so an item destructor must not call back into the derived part of its list.
    ~TA20OwnedList() override { FItems.clear(); }
    // Destroys every item, so pointers obtained earlier from Get or AddNew are dead afterwards.
    void Clear() override { FItems.clear(); }
    int Count() const override { return static_cast<int>(FItems.size()); }
    // A bad index raises std::out_of_range. A negative one is caught too, since -1 becomes a huge
    // size_t before the check.
    T* Get(int i) const { return FItems.at(static_cast<size_t>(i)).get(); }
    T* operator[](int i) const { return Get(i); }
    // Replaces item i (the old item is freed).
    void Put(int i, std::unique_ptr<T> item) { FItems.at(static_cast<size_t>(i)) = std::move(item); }
    // Unlike Get and Put this does not check the index: i must lie in 0..Count()-1, otherwise the
    // erase is undefined.
    void Delete(int i) { FItems.erase(FItems.begin() + i); }
    TOwner* Owner() const { return FOwner; }
    // Appends at the end whatever the item's value. The returned pointer survives later growth of
    // the vector, because only the unique_ptr moves and not the item, and it stays good until that
    // item is removed.
    T* AddNew() {
        FItems.push_back(NewItem());
        return FItems.back().get();
    }
    // i may run from 0 to Count(), where Count() appends. The range is not checked, and as with
    // Put the item should be non-null and already linked to this list.
    void Insert(int i, std::unique_ptr<T> item) { FItems.insert(FItems.begin() + i, std::move(item)); }
    std::vector<std::unique_ptr<T>>& Items() { return FItems; }
    const std::vector<std::unique_ptr<T>>& Items() const { return FItems; }

protected:
    // The item constructors take the concrete list class as owner, which this template does not
    // know, so each derived list builds its own items with itself as owner.
    virtual std::unique_ptr<T> NewItem() = 0;
    // Reads Int32 N and N object frames into fresh items, then swaps them in.
    void LoadItems(TStream& S);
    void SaveItems(TStream& S) const;
    // Not owned. It may be null, as TA20Data for example can be built without an owner.
    TOwner* FOwner;
    std::vector<std::unique_ptr<T>> FItems;
};

// --- records

class TA20PointData : public TA20Persistent {
public:
    TA20PointData() = default;
    const char* ClassName() const override { return "TA20PointData"; }
    void Clear() override;
    void LoadFromStream(TStream& S) override;
    void SaveToStream(TStream& S) const override;

    bool FEnabled = false;
    TPointX FPointX{0, 0, 0};
    double FSS = 0;
    std::int32_t FAWRTP = 0;
    double FDL = 0;
    // Since Assign goes through the stream form, the source's number does not reach the copy; set
    // it again where it matters.
    std::int32_t FLno = 0; // not streamed

protected:
    bool AcceptsSource(const TA20Persistent& s) const override;
};

// One side's points, streamed only through its point block.
class TA20PointList : public TA20List {
public:
    TA20PointList() = default;
    const char* ClassName() const override { return "TA20PointList"; }
    void Clear() override { FItems.clear(); }
    int Count() const override { return static_cast<int>(FItems.size()); }
    void LoadFromStream(TStream& S) override;
    void SaveToStream(TStream& S) const override;
    TA20PointData* Get(int i) const;
    void SetCount(int n);
    void Insert(int i, std::unique_ptr<TA20PointData> p);
    std::vector<std::unique_ptr<TA20PointData>>& Items() { return FItems; }

protected:
    bool AcceptsSource(const TA20List& s) const override;

private:
    std::vector<std::unique_ptr<TA20PointData>> FItems;
};

class TA20PointBlock : public TA20Persistent {
public:
    TA20PointBlock();
    const char* ClassName() const override { return "TA20PointBlock"; }
    void Clear() override;
    void LoadFromStream(TStream& S) override;
    void SaveToStream(TStream& S) const override;
    int GetCount(int lr) const;
    void SetCount(int lr, int Value);
    TA20PointData* ReadPoint(int lr, int idx) const;
    void ClearPoint(int lr) { SetCount(lr, 0); }
    void AddPoint(int Lr, const TPointX& PX1, double ass, double aDL, std::int32_t aAWRTP, std::int32_t aLno);
    void InsertPoint(int Lr, const TPointX& PX1, double ass, double aDL, std::int32_t aAWRTP,
                     std::int32_t aLno);

    TA20PointData FClPoint;
    // One list per side, so a side index used here must be 0 or 1. The centre point is held apart
    // in FClPoint and belongs to neither list.
    TA20PointList FPoint[2];

protected:
    bool AcceptsSource(const TA20Persistent& s) const override;
};

class TA20TextData : public TA20Persistent {
public:
    // The default null owner lets a text be filled on its own before it is handed to a list, as
    // TA20TextLIST::Add takes a finished text. Code reaching the owner has to allow for null.
    explicit TA20TextData(TA20TextLIST* aOwner = nullptr);
    ~TA20TextData() override;
    const char* ClassName() const override { return "TA20TextData"; }
    void Clear() override;
    void LoadFromStream(TStream& S) override;
    void SaveToStream(TStream& S) const override;

    TA20TextLIST* A20TextList() const { return FOwner; }
    bool bRevFlg() const;
    // Changes FVisible alone. FEnabled is a separate state, so a text can be enabled and hidden at
    // once.
    void Hide() { FVisible = false; }
    void Show() { FVisible = true; }
    void HideBlock();
    void ShowBlock();
    // The figure's type picks the overload, so a bare nullptr as second argument is ambiguous and
    // does not compile.
    bool MoveText(TBrelWindowHandle Handle, TText* lpText);
    bool MoveText(TBrelWindowHandle Handle, TPolyline2* lpPoly2);
    bool MoveText2(const TFloatLine& moveLine);
    void Plot(TDovCanvas& DovCanvas, bool bHideText);
    // Every field of the text on one line; numbers in their shortest exact
    // form, independent of the locale.
    std::string DebugList() const;

    TA20TextLIST* FOwner = nullptr;
    bool FEnabled = false;
    // The number by which TGroupNoList finds this text and a figure in the drawing is matched. A
    // change made directly on the field bypasses the register.
    std::int32_t FGroupNo = 0;
    bool FbMoveText = false;
    double FMojiSize = 0;
    double FValue = 0;
    plMojiType1 FType1 = plmSta;
    std::int32_t FLno = 0;
    double Fss = 0;
    TA20MojiBASE FBaseData;
    TA20MojiBASE FMoveData;
    bool FbPlotLine = false;
    TFloatLine FPlotLine;
    bool FVisible = true;

private:
    friend class TGroupNoList;
    // A text may stand in several registers. Each entry here pairs with an entry in that
    // register's FList, and both have to change together, or one side is left pointing at a freed
    // object.
    std::vector<TGroupNoList*> FRegisters; // registers holding this text

protected:
    bool AcceptsSource(const TA20Persistent& s) const override;
};

// The owner type is void because two unrelated classes can own a text list. FLine and FExtLine
// carry the typed link that the base cannot.
class TA20TextLIST : public TA20OwnedList<TA20TextData, void> {
public:
    // The owner is a station line or an extension line.
    explicit TA20TextLIST(TA20StaLineData* aLine);
    explicit TA20TextLIST(TA20ExtLineDATA* aExtLine);
    const char* ClassName() const override { return "TA20TextLIST"; }
    void LoadFromStream(TStream& S) override;
    void SaveToStream(TStream& S) const override;
    TA20StaLineData* A20StaLineData() const { return FLine; }
    TA20ExtLineDATA* A20ExtLineData() const { return FExtLine; }

    int Add(TA20MAIN* A20Main, const TA20TextData& newItem);
    int IndexOfText(const TA20TextData& t) const;
    void Show();
    void Hide();
    void Enable();
    void Disable();
    void ShowToEnable();
    void MoveText2(const TFloatLine& moveLine);
    bool InUse(const TPointX& PX1) const;
    void getGroupNo(std::vector<std::int32_t>& aGroupList) const;
    bool optimization();
    // This class declares no reverse flag field. A station line has one in FReVFlg, whereas an
    // extension line has none.
    bool bRevFlg() const;
    void SetbRevFlg(bool v);
    void Plot(TDovCanvas& DovCanvas, bool bHideText);
    void UpdateZumen(TPlotCtl* lpPlotCtl, bool bHideText);
    std::string DebugList() const;

protected:
    std::unique_ptr<TA20TextData> NewItem() override { return std::make_unique<TA20TextData>(this); }
    bool AcceptsSource(const TA20List& s) const override;

private:
    // Each constructor takes one kind of owner, so check for null before following either pointer.
    TA20StaLineData* FLine = nullptr;
    TA20ExtLineDATA* FExtLine = nullptr;
};

class TA20StaLineData : public TA20Persistent {
public:
    explicit TA20StaLineData(TA20StaLineList* aOwner = nullptr);
    ~TA20StaLineData() override;
    const char* ClassName() const override { return "TA20StaLineData"; }
    void Clear() override;
    void LoadFromStream(TStream& S) override;
    void SaveToStream(TStream& S) const override;

    TA20StaLineList* StaLineList() const { return FOwner; }
    TPointX ClPoint() const { return FPointData.FClPoint.FPointX; }
    // Replaces only the position; the centre point's FEnabled, FSS and other fields stay as they
    // were. ClPoint returns a copy, so changing its result has no effect on the line.
    void SetClPoint(const TPointX& p) { FPointData.FClPoint.FPointX = p; }
    bool bRevFlg() const;
    void SetbRevFlg(bool v);
    // Indexes run from -3 to 3 and map to the array as XY(-3) to FXYFlg[0], XY(0) to FXYFlg[3] and
    // XY(3) to FXYFlg[6]. Direct use of FXYFlg skips both the shift and the range check.
    TPointDFlg& XY(int i) { return FXYFlg[CheckXYIndex(i)]; }
    const TPointDFlg& XY(int i) const { return FXYFlg[CheckXYIndex(i)]; }
    static int CheckXYIndex(int i); // ERangeError outside -3..3

    // construction
    void SetData(int index, const TPointD& aXY, double aSS);
    void NormalizeXYFlg();
    void AddPoint(int lrFlg, const TPointX& PX, double ass, double aDL, std::int32_t AWRTP,
                  std::int32_t aLno);
    void InsertPoint(int lrFlg, const TPointX& PX, double ass, double aDL, std::int32_t AWRTP,
                     std::int32_t aLno);
    void AddExPoint(int lrFlg, const TPointX& PX);
    void ChkExPoint();
    bool GetExLine(int lr, TPointX& PX1, TPointX& PX2);
    TPointX SearchPoint(const TPointX& PX, double& dd, int& lr);
    int SideOf(const TPointX& PX) const;
    void AddTextSta(TA20MAIN* A20Main, const std::string& Text, int Mode);
    void AddTextNAME(TA20MAIN* A20Main, const std::string& aText);
    TA20TextData* AddTextF(TA20MAIN* A20Main, int lno, const TPointX& PX1, const TPointX& PX2, double dd,
                           bool bLine);
    TA20TextData* AddTextZ(TA20MAIN* A20Main, int Lno, const TPointX& PX1, double ass);
    TA20TextData* AddTextSlp(TA20MAIN* A20Main, int Lno, const TPointX& PX1, const TPointX& PX2, double ass,
                             double ox);
    void MakeFukuin(TA20MAIN* A20Main);
    void SetSlpText(TA20MAIN* A20Main, int lno, int ix1, int ix2, double OX);
    bool Optimization();

    // plotting
    void MakeLinePoly(TMakePolyline& P);
    void MakeSectionPoly(TMakePolyline& P) const;
    void PlotLine(TDovCanvas& DovCanvas);
    void PlotLineEx(TDovCanvas& DovCanvas);
    void PlotText(TDovCanvas& DovCanvas, bool bHideText);
    // False when the section has fewer than two points (nothing added).
    bool PlotACIS(IZimAcisSection& ACIS);
    void PlotPoint(TDovCanvas& DovCanvas, bool b3D);
    void PlotExPoint(TDovCanvas& DovCanvas);

    TA20StaLineList* FOwner = nullptr;
    std::int32_t FStaNo = 0;
    bool FbEnabled = false;
    double FSta = 0;
    std::string FCaption;
    double Fss = 0;
    TPointDFlg FXYFlg[7]; // index -3..3 at 0..6
    // The list is built with a pointer back to its line. Lines are held by unique_ptr in
    // TA20StaLineList, so growth of that vector does not move them and the link stays good.
    TA20TextLIST FTextList;
    // Starts as rvParent, so a new line follows the setting above it until it is given its own
    // value.
    TA20RevFlg FReVFlg = rvParent;
    std::int32_t FGroupNo = 0;
    bool FbClFlg = false;
    double Fdss = 0;
    TA20PointBlock FPointData;
    std::vector<TPointX> FExPointData[2];
    std::int32_t FZoneFlg = 0;

private:
    TA20TextData* MakeText(TA20MAIN* A20Main, TA20TextData& t);
    TPointX PointOf(int k) const;

protected:
    bool AcceptsSource(const TA20Persistent& s) const override;
};

// Keeps lines in station order only when they enter through GetData; the inherited AddNew and
// Insert place a line without looking at its station. With the 0.5e-6 tolerance, asking for
// 100.0000003 finds the line at 100.0, while 100.000001 gives a line of its own.
class TA20StaLineList : public TA20OwnedList<TA20StaLineData, TA20Data> {
public:
    explicit TA20StaLineList(TA20Data* aOwner);
    const char* ClassName() const override { return "TA20StaLineList"; }
    void LoadFromStream(TStream& S) override;
    void SaveToStream(TStream& S) const override;
    // The line of the station (0.5e-6), inserted in station order when missing.
    TA20StaLineData* GetData(double asta);
    void MakeIndex();
    void ClearFlg();
    void ClearTextData();
    bool Optimization();
    void PlotLine(TDovCanvas& DovCanvas);
    void PlotACIS(IZimAcisSection& ACIS);
    void UpdateZumen(TPlotCtl* lpPlotCtl, bool bHideText);

protected:
    std::unique_ptr<TA20StaLineData> NewItem() override { return std::make_unique<TA20StaLineData>(this); }
    bool AcceptsSource(const TA20List& s) const override;
};

class TA20ExtData : public TA20Persistent {
public:
    TA20ExtData() = default;
    ~TA20ExtData() override;
    const char* ClassName() const override { return "TA20ExtData"; }
    void Clear() override;
    void LoadFromStream(TStream& S) override;
    void SaveToStream(TStream& S) const override;

    std::string FComment;
    double Fssta = 0, Festa = 0;
    std::int32_t FPit = 0;
    std::int32_t FBlockNo = 0;
    double FDX = 0, FDY = 0;

private:
    friend class TExtBlockList;
    // Plays the same part as FRegisters in TA20TextData: the registers listed here hold this
    // object's address and need telling before it goes.
    std::vector<TExtBlockList*> FRegisters;

protected:
    bool AcceptsSource(const TA20Persistent& s) const override;
};

// Streams as a single object with its default pitch, and is therefore not a TA20List. Its items
// are made by SetCount and then filled in place.
class TA20ExtList : public TA20Persistent {
public:
    TA20ExtList();
    const char* ClassName() const override { return "TA20ExtList"; }
    void Clear() override;
    void LoadFromStream(TStream& S) override;
    void SaveToStream(TStream& S) const override;
    std::int32_t DefPit() const { return FDefPit; }
    // Values below 1 fall back to 10: 0 and -5 both give 10, while 5 is kept. FDefPit is public,
    // and writing it directly avoids this rule.
    void SetDefPit(std::int32_t v) { FDefPit = v >= 1 ? v : 10; }
    int Count() const { return static_cast<int>(FData.size()); }
    void SetCount(int n);
    TA20ExtData* GetData(int Index) const { return FData.at(static_cast<size_t>(Index)).get(); }
    // Copies into the item already there and does not grow the list, so Index must be below
    // Count(). The object keeps its address, so register entries pointing at it stay valid.
    void SetData(int Index, const TA20ExtData& d) { GetData(Index)->Assign(&d); }
    int InPos(double sta) const;
    bool InRange(double sta) const { return InPos(sta) >= 0; }
    // IdxNo is written even when the answer is false. It is then negative and must not be used as
    // an index.
    bool InRange(double sta, int& IdxNo) const {
        IdxNo = InPos(sta);
        return IdxNo >= 0;
    }

    std::int32_t FDefPit = 10;

private:
    std::vector<std::unique_ptr<TA20ExtData>> FData;

protected:
    bool AcceptsSource(const TA20Persistent& s) const override;
};

class TA20ExtLineDATA : public TA20Persistent {
public:
    explicit TA20ExtLineDATA(TA20ExtLineList* aOwner = nullptr);
    const char* ClassName() const override { return "TA20ExtLineDATA"; }
    void Clear() override;
    void LoadFromStream(TStream& S) override;
    void SaveToStream(TStream& S) const override;
    void AddPXDATA(TA20MAIN* A20Main, const TMakePolyline& PxList);
    bool optimization();
    // Draws the texts only; FLineData and the point list are not drawn here.
    void Plot(TDovCanvas& DovCanvas, bool bHideText) { FTextList.Plot(DovCanvas, bHideText); }
    void UpdateZumen(TPlotCtl* lpPlotCtl, bool bHideText) { FTextList.UpdateZumen(lpPlotCtl, bHideText); }
    // Sends to the debug output one line with the line's own fields, then
    // one line per text (TA20TextData::DebugList).
    void DebugList() const;

    TA20ExtLineList* FOwner = nullptr;
    std::uint8_t FLineMode = 0;
    TFloatLine FLineData;
    TPointX FXY0Point{0, 0, 0};
    TMakePolyline _FPointList;
    TA20TextLIST FTextList;
    // Lost on saving and on Assign, so it has to be set again after either.
    double FSS = 0; // not streamed

protected:
    bool AcceptsSource(const TA20Persistent& s) const override;
};

class TA20ExtLineList : public TA20OwnedList<TA20ExtLineDATA, TA20MAIN> {
public:
    explicit TA20ExtLineList(TA20MAIN* aOwner);
    const char* ClassName() const override { return "TA20ExtLineList"; }
    void LoadFromStream(TStream& S) override;
    void SaveToStream(TStream& S) const override;
    TA20ExtLineDATA* Add();
    bool optimization();
    void Plot(TDovCanvas& DovCanvas, bool bHideText);
    // Sends a line with the count to the debug output, then the DebugList of
    // every extension line in order.
    void DebugList() const;

protected:
    std::unique_ptr<TA20ExtLineDATA> NewItem() override { return std::make_unique<TA20ExtLineDATA>(this); }
    bool AcceptsSource(const TA20List& s) const override;
};

// --- registers (refer to objects owned elsewhere; the owners notify them)

class TGroupNoList {
public:
    TGroupNoList() = default;
    ~TGroupNoList();
    // Texts remember a register by its address. A copied register would hold the same text
    // pointers without the texts knowing of it, and would keep them after the texts were freed, so
    // copying is ruled out.
    TGroupNoList(const TGroupNoList&) = delete;
    TGroupNoList& operator=(const TGroupNoList&) = delete;
    void Clear();
    void Add(TA20TextData* TextListData);
    void Add(TA20TextLIST* TextList);
    bool Find(std::int32_t AGroupNo, int& Index) const;
    int Count() const { return static_cast<int>(FList.size()); }
    // Returns a pointer the register does not own; it is good only while the text's list keeps the
    // text. A bad index raises std::out_of_range.
    TA20TextData* GetTextData(int index) const { return FList.at(static_cast<size_t>(index)); }
    bool DeleteNo(std::int32_t AGroupNo);
    void ClearMoveTextFlg();
    bool MoveText(TBrelWindowHandle Handle, std::int32_t AGroupNo, TText* lpText);
    bool MoveText(TBrelWindowHandle Handle, std::int32_t AGroupNo, TPolyline2* lpPoly2);
    std::int32_t MaxNo = 10000;

private:
    friend class TA20TextData;
    std::int32_t NewGroupNo();
    // Private, and reached by TA20TextData as a friend, so that a dying text can have its pointer
    // taken out of FList.
    void Forget(TA20TextData* t); // the text is being freed
    std::vector<TA20TextData*> FList;
};

class TExtBlockList {
public:
    TExtBlockList() = default;
    ~TExtBlockList();
    // Not copyable for the same reason as TGroupNoList: the ranges link back to this very object.
    TExtBlockList(const TExtBlockList&) = delete;
    TExtBlockList& operator=(const TExtBlockList&) = delete;
    void Clear();
    void AddList(TA20ExtList* List);
    void AddData(TA20ExtData* Data);
    int Count() const { return static_cast<int>(FList.size()); }
    TA20ExtData* Get(int index) const { return FList.at(static_cast<size_t>(index)); }
    bool Find(std::int32_t ABlockNo, int& Index) const;
    std::int32_t MaxNo = 9000;

private:
    friend class TA20ExtData;
    std::int32_t NewBlockNo();
    // The counterpart of TGroupNoList::Forget for a station range that is being freed.
    void Forget(TA20ExtData* d);
    std::vector<TA20ExtData*> FList;
};

// --- settings and the data of one alignment

class TA20MAIN : public TA20Persistent {
public:
    TA20MAIN();
    ~TA20MAIN() override;
    const char* ClassName() const override { return "TA20MAIN"; }
    void Clear() override;
    void LoadFromStream(TStream& S) override;
    void SaveToStream(TStream& S) const override;
    void InitPit();

    // These three accessors dereference without a null check, so they rely on the pointers being
    // set for the whole life of the object.
    TGroupNoList& GroupNoList() { return *FGroupNoList; }
    TExtBlockList& ExtBlockList() { return *FExtBlockList; }
    TA20ExtLineList& A20ExtLineList() { return *FA20ExtLineList; }
    TTeskARP_Haiti* Haiti() { return &FHaiti; }
    // Gives the first of eight entries as a bare pointer. The length is lost on the way, so the
    // caller must keep to 0..7.
    TA20MAIN_TEXTSIZE_ITEM* TExtSIZE() { return FTExtSIZE; }

    // Members are destroyed in reverse order, so the extension lines and their texts go while both
    // registers still exist and can be told. Moving FA20ExtLineList above the registers would turn
    // that round.
    std::unique_ptr<TGroupNoList> FGroupNoList;
    std::unique_ptr<TExtBlockList> FExtBlockList;
    std::unique_ptr<TA20ExtLineList> FA20ExtLineList;
    bool FbHideVisble = false;
    // The braces zero the fields, which the struct itself gives no defaults.
    TTeskARP_Haiti FHaiti{};
    TA20MAIN_TEXTSIZE FTExtSIZE;
    std::vector<std::string> FGenFiles;
    // A plain bool, unlike the three-state flags on the data and the lines: at this level there is
    // no parent left to defer to.
    bool FbReVFlg = false;
    std::int32_t FwkZoom = 0;
    TPointD FwkCenter;
    std::int32_t FPit[2] = {0, 0};
    std::int32_t FpitFlg = 0;
    std::int32_t FwkPit[2] = {0, 0};
    std::int32_t FwkpitFlg = 0;

protected:
    bool AcceptsSource(const TA20Persistent& s) const override;
};

class TA20Data : public TA20Persistent {
public:
    explicit TA20Data(TA20MAIN* aOwner = nullptr);
    const char* ClassName() const override { return "TA20Data"; }
    void Clear() override;
    void LoadFromStream(TStream& S) override;
    void SaveToStream(TStream& S) const override;
    bool bRevFlg() const;
    void SetbRevFlg(bool v);
    // Covers the station lines only. Extension lines belong to TA20MAIN and have their own
    // optimization call.
    bool optimization() { return FStaLineList.Optimization(); }
    void UpdateZumen(TPlotCtl* lpPlotCtl, bool bHideText) { FStaLineList.UpdateZumen(lpPlotCtl, bHideText); }

    TA20MAIN* FOwner = nullptr;
    // Not carried over by Assign, which copies the stream form.
    std::int32_t FARANO = 0; // not streamed
    TA20ExtList FExtData;
    TA20StaLineList FStaLineList;
    TA20RevFlg FRevFlg = rvParent;

protected:
    bool AcceptsSource(const TA20Persistent& s) const override;
};

// Switches off the figures of the given group numbers in a drawing held in
// memory; a group number 0 raises before anything changes. True when a
// figure was switched off.
bool HideGroupNo(TPlotCtl* lpPlotCtl, const std::vector<std::int32_t>& groups);

// Reads a relative reverse flag against its parent's value (rule of the
// reverse chain); the field may be reset to rvParent.
bool ReadRevFlg(TA20RevFlg& field, bool hasParent, bool parentValue);
// The parent's value is passed in rather than looked up, so the same rule serves owners of
// different classes. With hasParent false, parentValue has no parent behind it.
void WriteRevFlg(TA20RevFlg& field, bool hasParent, bool parentValue, bool value);

// --- template members

template <class T, class TOwner> void TA20OwnedList<T, TOwner>::LoadItems(TStream& S) {
    // Start value for the count that is read next.
    std::int32_t n = 0;
    ReadValue(S, n);
    // Each item needs at least the 4 bytes of its frame length, so with 40 bytes left a count of
    // 10 passes and 11 is refused (44 > 40). The check comes before reserve, so a damaged count
    // cannot ask for a huge allocation, and the 64-bit product keeps a count such as 2^30 from
    // overflowing. Zero passes and leaves the list empty.
    if (n < 0 || static_cast<std::int64_t>(n) * 4 > BytesLeft(S))
        throw EReadError(std::string(ClassName()) + ": item count exceeds the data");
    // Items are gathered here so that an exception part way through frees the new ones and leaves
    // FItems as it was. The stream position is not wound back.
    std::vector<std::unique_ptr<T>> fresh;
    fresh.reserve(static_cast<size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
        // NewItem has already linked the item to this list, so its loading code can reach the
        // owner, although the item is not yet visible through Get or Count.
        fresh.push_back(NewItem());
        fresh.back()->LoadFromStreamEx(S);
    }
    // The old items move into fresh and are freed when it goes out of scope, after the new ones
    // are in place. Pointers to the old items are dead once this returns.
    FItems.swap(fresh);
}

// Writes the exact layout that LoadItems reads, so a change to one needs the same change in the
// other.
template <class T, class TOwner> void TA20OwnedList<T, TOwner>::SaveItems(TStream& S) const {
    // The width must stay Int32 to match the reader. An empty list writes just this zero.
    WriteValue(S, static_cast<std::int32_t>(FItems.size()));
    for (const auto& it : FItems)
        it->SaveToStreamEx(S);
}

} // namespace kel
