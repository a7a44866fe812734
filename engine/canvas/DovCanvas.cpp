/*
 * Opens, fills and closes a drawing whose target is either a stream of records or a TPlotCtl in
 * memory. An opening call empties the table caches, marks the target (FStm with FWritting, or
 * FlpPlot with FMemFlg) and refills the caches; figure code then builds DiskHeader and passes it
 * to WriteRecord or AppendMemory; EndWriteData closes the active target. A new file is written
 * through a cache stream and a file stream into a temporary, which is committed at the end. The
 * axis helpers condense the UCS into a small cached state and use it to convert points and to
 * correct arc and text angles under mirrored axes.
 */
#include "engine/canvas/DovCanvas.h"

#include "core/base/AnsiTextHelpers.h"
#include "core/base/CacheStream.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/DrawingLoad.h"
#include "engine/render/FigureRect.h"
#include "engine/render/PlotSwitches.h"
#include "platform/sys/Codec.h"
#include "platform/win/SafeFile.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

namespace kel {

// The temporary file a new drawing file is written into.
class TSafeFileWriterHolder {
public:
    explicit TSafeFileWriterHolder(const std::string& target) : Writer(target) {}
    win::TSafeFileWriter Writer;
};

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Brings an angle in radians into the range from 0 up to but not including 2π: -π/2 passes fmod
// unchanged and becomes 3π/2 by the added turn. NaN and infinities come back as they are.
double NormAngle(double a) {
    if (!std::isfinite(a))
        return a;
    if (a >= 0 && a < kTwoPi)
        return a;
    a = std::fmod(a, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    // A tiny negative remainder such as -1e-20 plus a full turn rounds to 2π itself, which lies
    // outside the half-open range, so it is folded to 0.
    if (a >= kTwoPi)
        a = 0;
    return a;
}

bool IsZero(double v) {
    return std::fabs(v) < 1e-8;
}
// One-sided on purpose of use with unit vectors: a component that rounding has pushed slightly
// above 1 still passes, as does 0.999999995.
bool IsPlus1(double v) {
    return v >= 1 - 1e-8;
}
bool IsMinus1(double v) {
    return v <= 1e-8 - 1;
}

std::string PathOf(const AnsiString& name) {
    return FromAnsi(name);
}

// Shared refusal of the opening calls while a file or stream drawing is still open.
[[noreturn]] void RaiseWriting() {
    throw EInOutError("Dovファイルを出力中です");
}

// Zeroing the whole field first gives the bytes behind the text a defined value, and copying at
// most 79 of them leaves room for the terminator. A null title becomes an empty one.
void CopyTitle(char (&dst)[80], const char* src) {
    std::memset(dst, 0, sizeof dst);
    if (src)
        StrLCopyMbcs(dst, src, 79);
}

// Paper for the view that EndWriteData adds when a memory drawing has registered none.
TDiskSetPaper DefaultPaper() {
    TDiskSetPaper p{};
    p.nHeight = 297;
    p.nWidth = 210;
    p.nTop = p.nBottom = p.nLeft = p.nRight = 10;
    p.nDirect = 1;
    return p;
}

} // namespace

// Null becomes an empty string, so the UTF-16 forms can pass on the result's c_str() without a
// test of their own.
AnsiString CanvasAnsi(const char16_t* s) {
    return s ? ToAnsi(Utf16ToUtf8(s)) : AnsiString();
}
AnsiString CanvasAnsi(const std::u16string& s) {
    return ToAnsi(Utf16ToUtf8(s));
}

// Derives X and Y from the normal n. X is the world Y axis crossed with n when n is close to the Z
// axis, otherwise world Z crossed with n; Y is n crossed with X. The results are not normalised.
// For n = (0, 0, -1) X is (-1, 0, 0) and Y is (0, 1, 0).
void CalcArbitraryAxisVectors(const TPointX& n, TPointX& x, TPointX& y) {
    constexpr double kLimit = 1.0 / 64.0;
    // World Z crossed with a normal along Z would vanish and give no direction, so both components
    // below 1/64 switch to world Y.
    if (std::fabs(n.dX) < kLimit && std::fabs(n.dY) < kLimit)
        x = TPointX(n.dZ, 0, -n.dX);
    else
        x = TPointX(-n.dY, n.dX, 0);
    y = TPointX(n.dY * x.dZ - n.dZ * x.dY, n.dZ * x.dX - n.dX * x.dZ, n.dX * x.dY - n.dY * x.dX);
}

// ---------------------------------------------------------------------------
// Creation and the persistable base

TDovCanvas::TDovCanvas() : FDstPnt(4096), FUCS(std::make_unique<TBrelUCS>()) {
    InitArbitraryAxis();
}

// Ends an open stream drawing so that its buffered records still reach the target; exceptions stop
// here because a destructor must not let them out. A memory drawing does not raise FWritting, and
// its TPlotCtl is not freed here.
TDovCanvas::~TDovCanvas() {
    if (FWritting) {
        try {
            EndWriteData();
        } catch (...) {
        }
    }
    FBlockNoTBL.clear();
}

void TDovCanvas::AssignTo(TDovCanvas&) const {
    throw EKelError("TDovCanvas を代入できません");
}

// The source decides whether it can be copied: the base AssignTo throws, so this works only with a
// source whose class overrides AssignTo.
void TDovCanvas::Assign(const TDovCanvas& source) {
    source.AssignTo(*this);
}

// ---------------------------------------------------------------------------
// Current view (slots 4 to 9)

double TDovCanvas::GetCurAngle() {
    return FViewCache.GetAngle(FViewCache.GetFirstNo());
}
TDiskSetPaper TDovCanvas::GetCurPaperSize() {
    return FViewCache.GetDiskPaperSize(FViewCache.GetFirstNo());
}
TPointD TDovCanvas::GetCurOrgPnt() {
    return FViewCache.GetOrgPnt(FViewCache.GetFirstNo());
}
TPointD TDovCanvas::GetCurPaperOrgPnt() {
    return FViewCache.GetPaperOrgPnt(FViewCache.GetFirstNo());
}
AnsiString TDovCanvas::GetCurViewName() {
    return FViewCache.GetViewName(FViewCache.GetFirstNo());
}
int32_t TDovCanvas::GetCurScale() {
    return FViewCache.GetScale(FViewCache.GetFirstNo());
}

// ---------------------------------------------------------------------------
// State helpers

std::string TDovCanvas::BlockNoTblToStr() const {
    std::string r;
    for (size_t i = 0; i < FBlockNoTBL.size(); ++i) {
        if (i)
            r += ",";
        r += std::to_string(FBlockNoTBL[i]);
    }
    return r;
}

// The range test comes before the cast, since a negative index would turn into a huge size_t.
const TBrelArrowState& TDovCanvas::GetArrowState(int32_t nIdx) const {
    if (nIdx < 0 || nIdx > 9)
        throw EDovCanvasException("範囲外のインデックス(TDovCanvas.ArrowState)");
    return FArrowState[size_t(nIdx)];
}

void TDovCanvas::SetArrowState(int32_t nIdx, const TBrelArrowState& s) {
    if (nIdx < 0 || nIdx > 9)
        throw EDovCanvasException("範囲外のインデックス(TDovCanvas.ArrowState)");
    FArrowState[size_t(nIdx)] = s;
}

// An axis other than 0 or 1 means Z, and so does a component other than 0 or 1; nothing is
// rejected.
double TDovCanvas::AxisComponent(int axis, int c) const {
    const TPointX v = axis == 0 ? FUCS->XAxis() : axis == 1 ? FUCS->YAxis() : FUCS->ZAxis();
    return c == 0 ? v.dX : c == 1 ? v.dY : v.dZ;
}

void TDovCanvas::SetAxisComponent(int axis, int c, double value) {
    // The vector is edited as a copy and handed back whole through the setter, so the other two
    // components keep their values.
    TPointX v = axis == 0 ? FUCS->XAxis() : axis == 1 ? FUCS->YAxis() : FUCS->ZAxis();
    (c == 0 ? v.dX : c == 1 ? v.dY : v.dZ) = value;
    if (axis == 0)
        FUCS->SetXAxis(v);
    else if (axis == 1)
        FUCS->SetYAxis(v);
    else
        FUCS->SetZAxis(v);
}

// Grows the shared buffer but does not shrink or clear it. The pointer holds until a larger
// request moves the buffer, and old points may still be in it. n must not be negative.
TPointX* TDovCanvas::ScratchPoints(int32_t n) {
    if (static_cast<size_t>(n) > FDstPnt.size())
        FDstPnt.resize(static_cast<size_t>(n));
    return FDstPnt.data();
}

// Null gives an empty string of one byte. Just the n text bytes are copied, so the terminator is
// the last byte as BrelAllocMem delivers it: the allocation has to come zero-filled.
char* TDovCanvas::DupDrawingStr(const char* s) {
    const size_t n = s ? std::strlen(s) : 0;
    auto* r = static_cast<char*>(BrelAllocMem(n + 1));
    if (n)
        std::memcpy(r, s, n);
    return r;
}

void TDovCanvas::NotSupported() const {
    throw EDovCanvasException("未実装のメソッド(TDovCanvas)");
}

void TDovCanvas::CheckMemoryNotSupported() const {
    if (FMemFlg)
        NotSupported();
}

// ---------------------------------------------------------------------------
// Record headers and appending

void TDovCanvas::SetDiskHeader(uint32_t type) {
    // Starting from a fresh header keeps values of the previous figure out; a field that the
    // chosen case leaves alone has its TDiskHeader default.
    DiskHeader = TDiskHeader();
    DiskHeader.nAllowZ = FAllowZ;
    DiskHeader.nGroupNo = GroupNo;
    DiskHeader.nSurface = Surface;
    // Sticky: one raster header marks the drawing until ResetOnOpen clears the flag.
    if (type == BREL_DIBDATA)
        FRstInclude = true;
    DiskHeader.nType = static_cast<int32_t>(type);
    switch (type) {
    case BREL_POINT:
    case BREL_POINTZ:
    case BREL_POINTCLOUD:
    case BREL_LINE:
    case BREL_TYUPOINT:
    case BREL_LINE2:
    case BREL_LINEOFFSET:
    case BREL_LINEDIM:
    case BREL_CIRCLE:
    case BREL_ELLIPSE:
    case BREL_RECT:
    case BREL_ORVLINE2R:
    case BREL_POLYLINE:
    case BREL_POLYLINE2:
    case BREL_NURBS:
    case BREL_POLYGON:
    case BREL_ROUTE:
    case BREL_ROUTEDIM:
    case BREL_AXISLINE:
    case BREL_DIBDATA:
    case BREL_HATCHSOLID:
        DiskHeader.nBlock = BlockNo;
        DiskHeader.nLayer = LineLayerNo;
        DiskHeader.nAttr = LineNo;
        DiskHeader.nColor = Color;
        break;
    // Texts take the layer, style and colour from the text counterparts of the line settings.
    case BREL_TEXT:
    case BREL_SXFTEXT:
        DiskHeader.nBlock = BlockNo;
        DiskHeader.nLayer = TextLayerNo;
        DiskHeader.nAttr = TextNo;
        DiskHeader.nColor = TextColor;
        break;
    // The style number comes from HataNo here, and no colour is stored.
    case BREL_PARADIM:
    case BREL_DANMEN:
        DiskHeader.nBlock = BlockNo;
        DiskHeader.nLayer = LineLayerNo;
        DiskHeader.nAttr = HataNo;
        break;
    case BREL_SFIGSHAPES:
    case BREL_INSERTFILE:
        DiskHeader.nBlock = BlockNo;
        break;
    // Settings records get no block, layer, style or colour, just the type and the common fields
    // set above.
    case BREL_SET_POINT:
    case BREL_SET_LINE:
    case BREL_SET_TEXT:
    case BREL_SET_ROUTE:
    case BREL_PAPERLINE:
    case BREL_SET_NO:
    case BREL_SET_BLOCK:
    case BREL_SET_LAYER:
    case BREL_SET_VIEW:
    case BREL_SET_HATA:
    case BREL_SET_DAN:
    case BREL_SET_ARROW:
        break;
    default:
        DiskHeader.nBlock = BlockNo;
        DiskHeader.nLayer = LineLayerNo;
        break;
    }
}

// A null result is reported as an unknown block number, so a block has to be registered before
// figures go into it. The new header is remembered for Header_Memory.
THeader* TDovCanvas::AddHeaderToMemory(TPlotCtl* plot, const TDiskHeader& head) {
    THeader* h = brelAddHeader_mem(plot, head.nBlock);
    if (!h)
        throw EDovCanvasException("存在しないブロック番号\?\?(PlotLine)");
    h->CopyDiskHead(head);
    h->bPlot = true;
    lpHeader = h;
    return h;
}

// Takes over data: on success the header holds it, on failure it is freed here before the
// exception goes on, so the caller must not free it. DiskHeader.nType must match the data, as it
// tells FreeFigureData what to release.
THeader* TDovCanvas::AppendMemory(void* data) {
    THeader* h = nullptr;
    try {
        h = AddHeaderToMemory(FlpPlot, DiskHeader);
    } catch (...) {
        if (data)
            FreeFigureData(static_cast<uint32_t>(DiskHeader.nType), data);
        throw;
    }
    h->lpData = data;
    return h;
}

void TDovCanvas::WriteRecord(const void* d1, const void* d2) {
    if (!FStm)
        throw EInOutError("Streamを指示して下さい");
    // A false result alone is no error; it becomes one when LastRecordWriteFailed confirms a
    // failed write.
    if (!brelPlotDataWriteStm(*FStm, &DiskHeader, d1, d2) && LastRecordWriteFailed())
        throw EInOutError("File I/O ERROR");
}

// ---------------------------------------------------------------------------
// Opening and ending

void TDovCanvas::ResetOnOpen() {
    // Reached through BeginWriteDataStm; appending and memory openings keep the current attributes
    // as the caller left them. PointNo, HataNo, Surface, GroupNo and the dimension settings are
    // not reset here either.
    FLogList.clear();
    FPath.clear();
    FFileName = AnsiString();
    FTitleName = AnsiString();
    FBlockNoTBL.clear();
    SetLayerNo(0);
    BlockNo = 0;
    LineNo = LineNo2 = LineNo3 = 0;
    TextNo = TextNo2 = TextNo3 = 0;
    Color = Color2 = BkColor = TextColor = TextColor2 = TextColor3 = 7;
    StrBase = 12;
    StrMode = 0;
    FRstInclude = false;
    InitCache();
}

void TDovCanvas::BeginWriteFile(const std::string& path, const char* Title) {
    if (FWritting)
        RaiseWriting();
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare file name has an empty parent and is let through, meaning the current directory.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        std::string upper = folder.string();
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
        throw EInOutError("フォルダが見つかりません\r\n\r\n\"" + upper + "\"");
    }
    // The drawing goes into a temporary beside the file; EndWriteData puts it
    // in the file's place, so an existing file stays whole until then.
    auto safe = std::make_unique<TSafeFileWriterHolder>(path);
    auto file = std::make_unique<TFileStream>(safe->Writer.Handle(), safe->Writer.TempName());
    auto buf = std::make_unique<TCacheStream>(*file, 1 << 16);
    TStream* stm = buf.get();
    // The members are filled once all three objects exist, so a failure while building them leaves
    // the canvas as it was.
    FSafe = std::move(safe);
    FFileStm = std::move(file);
    FBufStm = std::move(buf);
    try {
        // Passing false for ownership matters: FBufStm already owns this stream, and
        // ReleaseStreams would otherwise delete it twice.
        BeginWriteDataStm(false, stm, ToAnsi(path).c_str(), Title);
    } catch (...) {
        // Torn down from the top, because the cache stream writes into the file stream below it.
        FBufStm.reset();
        FFileStm.reset();
        FSafe.reset();
        FStm = nullptr;
        FWritting = false;
        throw;
    }
    // BeginWriteDataStm has set FPath from the code-page name; the UTF-8 path is put back here so
    // that characters the code page lacks survive.
    FPath = path;
}

void TDovCanvas::_BeginWriteData(const char* FileName, const char* Title) {
    if (!FileName) {
        // A drawing still open is reported ahead of the missing name, the same order as in the
        // other opening calls.
        if (FWritting)
            RaiseWriting();
        throw EKelError("ファイル名を指定して下さい");
    }
    BeginWriteFile(FromAnsi(std::string_view(FileName)), Title);
}

void TDovCanvas::_BeginWriteData(const char16_t* FileName, const char16_t* Title) {
    if (!FileName) {
        _BeginWriteData(static_cast<const char*>(nullptr), "");
        return;
    }
    BeginWriteFile(Utf16ToUtf8(FileName), CanvasAnsi(Title).c_str());
}

void TDovCanvas::_BeginWriteData(const AnsiString& FileName, const AnsiString& Title) {
    _BeginWriteData(FileName.c_str(), Title.c_str());
}

void TDovCanvas::BeginWriteData(const std::u16string& FileName, const std::u16string& Title) {
    BeginWriteFile(Utf16ToUtf8(FileName), CanvasAnsi(Title).c_str());
}

void TDovCanvas::BeginWriteDataStm(bool AOwnedStm, TStream* AStm, const char* FileName, const char* Title) {
    if (FWritting)
        RaiseWriting();
    ResetOnOpen();
    if (!AStm)
        throw EKelError("Streamを指示して下さい");
    FFileName = AnsiString(std::string(FileName ? FileName : ""));
    FPath = PathOf(FFileName);
    FTitleName = AnsiString(std::string(Title ? Title : ""));
    FOwnedStm = AOwnedStm;
    FStm = AStm;
    FMemFlg = false;
    if (!brelWriteStmDovHeader(*AStm, Title ? Title : "", nullptr))
        throw EInOutError("File I/O ERROR");
    // Set before the default tables are added, because EndWriteData takes its stream branch, which
    // releases the streams, only with this flag.
    FWritting = true;
    try {
        AddCommonAttr();
    } catch (...) {
        EndWriteData();
        throw;
    }
    FMemFlg = false;
    StrBase = 12;
}

// Begins in the given control, or in a newly allocated one for null, and returns it. FWritting is
// not raised; FMemFlg and FlpPlot mark the target.
TPlotCtl* TDovCanvas::BeginWriteDataMem(TPlotCtl* lpPlotCtl, const char* szTitle) {
    bUnknownRect = 0;
    FMemFlg = true;
    InitCache();
    TPlotCtl* target = lpPlotCtl ? lpPlotCtl : brelAllocPlotCtl();
    if (!target)
        throw EKelError("メモリが不足しています");
    brelPlotCtlInit(target);
    CopyTitle(target->lpTitle, szTitle);
    FlpPlot = target;
    FPath.clear();
    FFileName = AnsiString();
    // Read back from the stored field, so TitleName shows the title as cut to 79 bytes.
    FTitleName = AnsiString(std::string(target->lpTitle));
    AddCommonAttr();
    // Rebuilds the caches from the control, so they match the default tables as stored there.
    RefreshCache(target);
    return target;
}

TPlotCtl* TDovCanvas::BeginWriteDataMem(TPlotCtl* lpPlotCtl, const char16_t* szTitle) {
    return BeginWriteDataMem(lpPlotCtl, CanvasAnsi(szTitle).c_str());
}
TPlotCtl* TDovCanvas::BeginWriteDataMem(TPlotCtl* lpPlotCtl, const AnsiString& szTitle) {
    return BeginWriteDataMem(lpPlotCtl, szTitle.c_str());
}
TPlotCtl* TDovCanvas::BeginWriteDataMem(TPlotCtl* lpPlotCtl, const std::u16string& szTitle) {
    return BeginWriteDataMem(lpPlotCtl, CanvasAnsi(szTitle).c_str());
}

// Loads the whole drawing, saves it back to the same path and reopens it at its end, so new
// records follow the layout that SaveDrawingToFile writes. An exception while loading is reported
// like a failed load.
void TDovCanvas::BeginAppendFile(const std::string& path) {
    if (FWritting)
        RaiseWriting();
    FPath.clear();
    FFileName = AnsiString();
    FTitleName = AnsiString();
    FBlockNoTBL.clear();
    TScopedPlotCtl drawing;
    TPlotCtl* tmp = drawing.p;
    bool loaded = false;
    try {
        loaded = LoadDrawingFromFile(path, tmp);
    } catch (const std::exception&) {
        loaded = false;
    }
    if (!loaded)
        throw EInOutError(path + "は無効なファイル名");
    if (!SaveDrawingToFile(path, tmp))
        throw EInOutError("File I/O ERROR");
    // The loaded drawing must still be alive here, since its title and tables are read into the
    // canvas.
    BeginAppendFile2(path, ToAnsi(path), tmp);
}

void TDovCanvas::BeginAppendData(const AnsiString& InFileName) {
    BeginAppendFile(FromAnsi(InFileName));
}

void TDovCanvas::BeginAppendData(const std::u16string& InFileName) {
    BeginAppendFile(Utf16ToUtf8(InFileName));
}

void TDovCanvas::OpenAppendStream(const std::string& path) {
    auto file = std::make_unique<TFileStream>(path, fmOpenReadWrite | fmShareDenyRead);
    // Both streams are set to the end, so the first new record lands behind the last existing
    // byte.
    file->Seek(0, soEnd);
    auto buf = std::make_unique<TCacheStream>(*file, 1 << 16);
    buf->Seek(0, soEnd);
    FFileStm = std::move(file);
    FBufStm = std::move(buf);
    FStm = FBufStm.get();
    FOwnedStm = false;
}

// lpPlot supplies the title and the caches and is not changed; with null both stay empty. FSafe
// remains empty, so the records go straight into the existing file.
void TDovCanvas::BeginAppendFile2(const std::string& path, const AnsiString& ansiName, TPlotCtl* lpPlot) {
    if (FWritting)
        RaiseWriting();
    FPath.clear();
    FFileName = AnsiString();
    FTitleName = AnsiString();
    FBlockNoTBL.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw EInOutError(path + "は無効なファイル名");
    InitCache();
    FFileName = ansiName;
    if (lpPlot) {
        // The 80-byte title may fill its field without a terminator; the 81st byte supplies one.
        char title[81] = {};
        std::memcpy(title, lpPlot->lpTitle, 80);
        FTitleName = AnsiString(std::string(title));
        RefreshCache(lpPlot);
    }
    FMemFlg = false;
    OpenAppendStream(path);
    FPath = path;
    FWritting = true;
}

void TDovCanvas::BeginAppendData2(const AnsiString& InFileName, TPlotCtl* lpPlot) {
    BeginAppendFile2(PathOf(InFileName), InFileName, lpPlot);
}

void TDovCanvas::BeginAppendData2(const std::u16string& InFileName, TPlotCtl* lpPlot) {
    const std::string path = Utf16ToUtf8(InFileName);
    BeginAppendFile2(path, ToAnsi(path), lpPlot);
}

// Unlike BeginWriteDataMem with a control, this neither initialises it nor adds default tables:
// what it holds is kept and read into the caches. Null starts a new untitled drawing.
TPlotCtl* TDovCanvas::BeginAppendDataMem(TPlotCtl* lpPlotCtl) {
    if (!lpPlotCtl)
        return BeginWriteDataMem(nullptr, "");
    FMemFlg = true;
    InitCache();
    FlpPlot = lpPlotCtl;
    FPath.clear();
    FFileName = AnsiString();
    char title[81] = {};
    std::memcpy(title, lpPlotCtl->lpTitle, 80);
    FTitleName = AnsiString(std::string(title));
    RefreshCache(lpPlotCtl);
    return lpPlotCtl;
}

void TDovCanvas::FlushStream() {
    if (auto* c = dynamic_cast<TCacheStream*>(FBufStm.get()))
        c->Flush();
}

void TDovCanvas::EndWriteData() {
    if (FMemFlg && FlpPlot) {
        TPlotCtl* p = FlpPlot;
        // Slot 0 is an alias of the first registered view, not a copy. With slot 1 empty and slot
        // 3 filled, slot 0 ends up pointing at the record of slot 3.
        p->lpViewAngle[0] = nullptr;
        for (int i = 1; i < kViewCount; ++i)
            if (IsTableRecord(p->lpViewAngle[i])) {
                p->lpViewAngle[0] = p->lpViewAngle[i];
                break;
            }
        if (!p->lpViewAngle[0]) {
            const TDiskSetPaper paper = DefaultPaper();
            addViewAngle(1, 0, "", 138.0, 95.0, 0, 0, 0, &paper);
            p->lpViewAngle[0] = p->lpViewAngle[1];
        }
        brelIDAttach(p);
        p->nRangeFlg = 0;
        brelUpdateDRect(p, View0Scale(p, 0));
    } else if (FWritting && FStm) {
        // A failure is held back until the streams are released, then rethrown, so the canvas does
        // not stay stuck in the writing state.
        std::exception_ptr failure;
        brelEndWriteStm(*FStm);
        try {
            FlushStream();
            // The flush has to come first, or the tail of the drawing would be missing from the
            // committed file. Appended files and callers' streams have no FSafe.
            if (FSafe)
                FSafe->Writer.Commit();
        } catch (...) {
            failure = std::current_exception();
            if (FSafe)
                FSafe->Writer.Discard();
        }
        ReleaseStreams();
        if (failure)
            std::rethrow_exception(failure);
        return;
    }
    InitCache();
    FWritting = false;
    FMemFlg = false;
}

void TDovCanvas::AbandonWriteData() noexcept {
    // Without a temporary there is nothing to discard, so the drawing is ended in the normal way
    // and errors are swallowed.
    if (!FSafe) {
        try {
            EndWriteData();
        } catch (...) {
        }
        return;
    }
    // The buffer goes into the temporary before the temporary goes.
    FBufStm.reset();
    FFileStm.reset();
    FSafe->Writer.Discard();
    ReleaseStreams();
}

void TDovCanvas::ReleaseStreams() noexcept {
    FBufStm.reset();
    FFileStm.reset();
    FSafe.reset();
    // True just for a stream handed over by the caller; a canvas-made FStm points into FBufStm and
    // is already gone here.
    if (FOwnedStm)
        delete FStm;
    FStm = nullptr;
    FOwnedStm = false;
    InitCache();
    FWritting = false;
    FMemFlg = false;
}

void TDovCanvas::InitCache() {
    FLayerCache.Clear();
    FFontCache.Clear();
    FLineCache.Clear();
    FArrowCache.Clear();
    FDStyleCache.Clear();
    FBlockCache.Clear();
    FViewCache.Clear();
}

void TDovCanvas::RefreshCache(TPlotCtl* p) {
    InitCache();
    if (!p)
        return;
    for (int32_t i = 0; i < kLayerCount; ++i)
        if (IsTableRecord(p->lpLayer[i])) {
            const TSetLayer& l = *p->lpLayer[i];
            TLayerInfo info;
            // A name may fill its field without a terminator, hence the bounded length.
            info.Name = AnsiString(std::string(l.szName, strnlen(l.szName, sizeof l.szName)));
            info.ColorNo = l.nColor;
            info.LineNo = l.nLineNo;
            info.bPlot = l.bVisible != 0;
            info.bNoAutoScale = l.bNoAutoScale != 0;
            info.bPointCloud = l.bPointCloud != 0;
            info.nClassID = l.nClassID;
            FLayerCache.Add(i, &info, -1);
        }
    for (int32_t i = 0; i < kStyleCount; ++i) {
        if (IsTableRecord(p->lpText[i]))
            FFontCache.Add(i, p->lpText[i], -1);
        if (IsTableRecord(p->lpLine[i]))
            FLineCache.Add(i, p->lpLine[i], -1);
        if (IsTableRecord(p->lpArrow[i]))
            FArrowCache.Add(i, p->lpArrow[i], -1);
        if (IsTableRecord(p->lpDStyle[i]))
            FDStyleCache.Add(i, p->lpDStyle[i], -1);
    }
    // Blocks form a linked list, not a numbered array; those with a negative number are left out.
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext) {
        const TDiskSetBlock d = DiskBlockOf(*b);
        if (b->nBlock >= 0)
            FBlockCache.Add(b->nBlock, &d, -1);
    }
    // Starts at 1 because slot 0 repeats the record of another slot.
    for (int32_t i = 1; i < kViewCount; ++i)
        if (IsTableRecord(p->lpViewAngle[i]))
            FViewCache.Add(i, p->lpViewAngle[i], -1);
}

int32_t TDovCanvas::FindLayer(const char* lpLayerName) {
    return FLayerCache.SearchName(AnsiString(std::string(lpLayerName ? lpLayerName : "")));
}
int32_t TDovCanvas::FindLayer(const char16_t* lpLayerName) {
    return FindLayer(CanvasAnsi(lpLayerName).c_str());
}
int32_t TDovCanvas::FindLayer(const AnsiString& lpLayerName) {
    return FindLayer(lpLayerName.c_str());
}
int32_t TDovCanvas::FindLayer(const std::u16string& lpLayerName) {
    return FindLayer(CanvasAnsi(lpLayerName).c_str());
}

// ---------------------------------------------------------------------------
// Default tables

void TDovCanvas::AddCommonAttr() {
    // Virtual and called from the openings rather than the constructor, so an override in a
    // derived canvas takes effect. The target must already be set.
    addLayer("SYSLAYER", 7, 0, true, true);
    addLayer("SYSLAYER_RST", 7, 0, true, true);
    addBlock(0, "SYSTEM", 0);
    addBlock(1, "SYSTEM_MM", 1);
    // Both branches register the same five names under 0 to 4, so a line number means the same
    // named style in either mode. In the SXF branch the count must match the array: two lengths
    // for DASH, four for DASHDOT.
    if (brelGetSxfFlg()) {
        addSXFLineStyle(0, "SOLID", 0, 1, 0, nullptr, 0);
        const double dash[] = {6.0, 1.5};
        addSXFLineStyle(1, "DASH", 0, 1, 2, dash, 1);
        const double dashdot[] = {12.0, 1.5, 3.5, 1.5};
        addSXFLineStyle(2, "DASHDOT", 0, 1, 4, dashdot, 7);
        const double dashdotdot[] = {12.0, 1.5, 3.5, 1.5, 3.5, 1.5};
        addSXFLineStyle(3, "DASHDOTDOT", 0, 1, 6, dashdotdot, 8);
        const double dot[] = {0.25, 1.5};
        addSXFLineStyle(4, "DOT", 0, 1, 2, dot, 6);
    } else {
        addLineStyle(0, "SOLID", 0, 0, 1.0, 0, 0, 0, 0, 0);
        addLineStyle(1, "DASH", 1, 0, 1.0, 12.7, 6.35, 0, 0, 0);
        addLineStyle(2, "DASHDOT", 2, 0, 1.0, 12.7, 6.35, 1.0, 0, 0);
        addLineStyle(3, "DASHDOTDOT", 3, 0, 1.0, 12.7, 6.35, 1.0, 0, 0);
        addLineStyle(4, "DOT", 1, 0, 1.0, 1.0, 1.25, 1.0, 0, 0);
    }
    addTextStyle(0, ToAnsi("ＭＳ ゴシック"), 3.5f, 3.5f, 0);
    addTextStyle(1, ToAnsi("ＭＳ 明朝"), 3.5f, 3.5f, 0);
}

// ---------------------------------------------------------------------------
// Arbitrary axis and mirrored coordinate systems

void TDovCanvas::InitArbitraryAxis() {
    FUCS->Clear(true);
}

void TDovCanvas::CalcArbitraryAxis(int32_t AxisType) {
    // Z is the sole input. For Z = (0, 0, 2) the raw axes are (2, 0, 0) and (0, 4, 0), which
    // normalise to the world axes. A vector shorter than 1e-8 is kept as it is to avoid dividing
    // by zero.
    const TPointX n = FUCS->ZAxis();
    TPointX x, y;
    CalcArbitraryAxisVectors(n, x, y);
    auto normalize = [](TPointX v) {
        const double len = std::sqrt(v.dX * v.dX + v.dY * v.dY + v.dZ * v.dZ);
        return len < 1e-8 ? v : TPointX(v.dX / len, v.dY / len, v.dZ / len);
    };
    FUCS->SetXAxis(normalize(x));
    FUCS->SetYAxis(normalize(y));
    FUCS->SetZAxis(normalize(n));
    if (AxisType != 0)
        FUCS->SwapXYAxis();
}

const TDovCanvas::TAxisState& TDovCanvas::Axes() const {
    // The cached state is keyed by the address and the version of the UCS, so a changed or
    // replaced one leads to a rebuild.
    if (FAxis.Valid && FAxis.Ucs == FUCS.get() && FAxis.Version == FUCS->Version())
        return FAxis;
    FAxis.Ucs = FUCS.get();
    FAxis.Version = FUCS->Version();
    FAxis.Valid = true;
    FAxis.Enabled = FUCS->Enabled();
    const TPointX x = FUCS->XAxis(), y = FUCS->YAxis(), z = FUCS->ZAxis();
    // Compared exactly, without tolerance: the shortcut for identity axes only adds the insertion
    // point, so even a slight tilt has to take the full conversion.
    FAxis.Identity = x.dX == 1 && x.dY == 0 && x.dZ == 0 && y.dX == 0 && y.dY == 1 && y.dZ == 0 &&
                     z.dX == 0 && z.dY == 0 && z.dZ == 1;
    FAxis.Ins = FUCS->InsPnt();
    FAxis.AxY = x.dY;
    FAxis.AyX = y.dX;
    FAxis.Mirror = 0;
    // Mode 1 is a half turn about X (Y and Z reversed), mode 2 a half turn about Y (X and Z
    // reversed). CalcArbitraryAxis(0) with Z = (0, 0, -1) gives mode 2.
    if (IsPlus1(x.dX) && IsZero(x.dY) && IsZero(x.dZ) && IsZero(y.dX) && IsMinus1(y.dY) && IsZero(y.dZ) &&
        IsZero(z.dX) && IsZero(z.dY) && IsMinus1(z.dZ))
        FAxis.Mirror = 1;
    else if (IsMinus1(x.dX) && IsZero(x.dY) && IsZero(x.dZ) && IsZero(y.dX) && IsPlus1(y.dY) &&
             IsZero(y.dZ) && IsZero(z.dX) && IsZero(z.dY) && IsMinus1(z.dZ))
        FAxis.Mirror = 2;
    return FAxis;
}

TPointX TDovCanvas::ConvOCSToWCS(double dX, double dY, double dZ) const {
    const TAxisState& a = Axes();
    if (a.Identity)
        return TPointX(dX + a.Ins.dX, dY + a.Ins.dY, dZ + a.Ins.dZ);
    return FUCS->UCStoWCS(TPointX(dX, dY, dZ));
}

void TDovCanvas::ConvPoints(int32_t n, const TPointX* src, TPointX* dst) const {
    const TAxisState& a = Axes();
    if (a.Identity) {
        for (int32_t i = 0; i < n; ++i)
            dst[i] = TPointX(src[i].dX + a.Ins.dX, src[i].dY + a.Ins.dY, src[i].dZ + a.Ins.dZ);
        return;
    }
    // Each target depends on the source point of the same index, so src and dst may be the same
    // array.
    for (int32_t i = 0; i < n; ++i)
        dst[i] = FUCS->UCStoWCS(src[i]);
}

bool TDovCanvas::IsRevOcsZ() const {
    return AZ_Z() < 0 && std::fabs(AZ_Z()) >= 1e-8;
}

void TDovCanvas::MirrorArc(double& s1, double& s2) const {
    // A full circle must stay as it is: flipping 0 and 2π would normalise both ends to 0 and leave
    // an empty arc.
    if (IsZero(s1) && std::fabs(s2 - kTwoPi) < 1e-8)
        return;
    // Mirroring reverses the direction of travel, so the ends swap places as well: 0 to π/2
    // becomes 3π/2 to 0.
    auto flipY = [&] {
        const double a = NormAngle(kTwoPi - s2), b = NormAngle(kTwoPi - s1);
        s1 = a;
        s2 = b;
    };
    // The same exchange about the Y axis: 0 to π/2 becomes π/2 to π.
    auto flipX = [&] {
        const double a = NormAngle(kPi - s2), b = NormAngle(kPi - s1);
        s1 = a;
        s2 = b;
    };
    const TAxisState& a = Axes();
    switch (a.Mirror) {
    case 1:
        flipY();
        break;
    case 2:
        flipX();
        break;
    default:
        // The two tests are independent; when both hold, the flips add up to a half turn.
        if (a.AxY < 0)
            flipY();
        if (a.AyX < 0)
            flipX();
        break;
    }
}

void TDovCanvas::MirrorText(double& s, int32_t& base) const {
    // Turns the text by π and exchanges bases 10 to 12 with 30 to 32, keeping the last digit; 20
    // to 22 stay and anything else becomes 10. In mode 1, angle 0 with base 12 becomes angle π
    // with base 32.
    auto turn = [&] {
        s = NormAngle(s + kPi);
        switch (base) {
        case 10:
            base = 30;
            break;
        case 11:
            base = 31;
            break;
        case 12:
            base = 32;
            break;
        case 30:
            base = 10;
            break;
        case 31:
            base = 11;
            break;
        case 32:
            base = 12;
            break;
        case 20:
        case 21:
        case 22:
            break;
        default:
            base = 10;
            break;
        }
    };
    const TAxisState& a = Axes();
    switch (a.Mirror) {
    case 1:
        s = kTwoPi - s;
        turn();
        break;
    case 2:
        s = kPi - s;
        turn();
        break;
    default:
        if (a.AxY < 0) {
            s = kTwoPi - s;
            turn();
        }
        if (a.AyX < 0) {
            s = kPi - s;
            turn();
        }
        break;
    }
}

} // namespace kel
