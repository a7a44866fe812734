// The drawing operations of a point file: points per class, two-stage grid
// thinning through work files, point-by-point plotting.
#include "engine/canvas/DovCanvas.h"
#include "engine/controls/MessageDlg.h"
#include "engine/gisimport/PointList.h"
#include "engine/tin/PCDownSample.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <numbers>

namespace kel {

namespace {

constexpr double kMaxD = 1.7976931348623157e308;
constexpr int64_t kPointBytes = int64_t(sizeof(TPointXColor));
static_assert(sizeof(TPointXColor) == 32);

std::function<int64_t()>& MemoryProbe() {
    static std::function<int64_t()> p;
    return p;
}

void ResetLimits(TPointX& a, TPointX& b) {
    a = TPointX(kMaxD, kMaxD, kMaxD);
    b = TPointX(-kMaxD, -kMaxD, -kMaxD);
}

void Widen(TPointX& a, TPointX& b, double x, double y, double z) {
    a.dX = std::min(a.dX, x);
    a.dY = std::min(a.dY, y);
    a.dZ = std::min(a.dZ, z);
    b.dX = std::max(b.dX, x);
    b.dY = std::max(b.dY, y);
    b.dZ = std::max(b.dZ, z);
}

void ShowOutOfMemory() {
    dwaMessageBox("メモリが不足しています", "エラー発生", 0x30, 0);
}

// The second stage over the tiles of the first, tile by tile in key order:
// each new cell is totalled with the method of its first point's group
// and emptied; then every representative goes to AList.
void ThinTiles(TPCDownSample& AFirst, TPCDownSample& ASecond,
               const std::function<int(const std::string&)>& AGroup, const int32_t AModes[2],
               TPointList& AList) {
    // Each group's method told ahead: for the highest and the average the
    // cells keep tallies (with the colour flag of the representative), not
    // their points.
    for (int g = 0; g < 2; ++g)
        ASecond.SetTotalMode(g, AModes[g]);
    AFirst.ThinCellsInto(ASecond, AGroup);
    TPointZ p;
    for (int i = 0; i < ASecond.CellCount(); ++i) {
        p.Assign(ASecond.Cell(i).CoordData());
        AList.AddPoint(p);
    }
}

} // namespace

double PCDownSampleTileSize(double ACellSize) {
    if (!(ACellSize > 0))
        throw ERangeError("Thinning cell size must be above 0");
    const double t = ACellSize >= 1 ? std::trunc(ACellSize) : std::trunc(1 / ACellSize);
    return t < 1 ? 1 : t;
}

int32_t RGBToColorNo(int32_t R, int32_t G, int32_t B) noexcept {
    if (R >= 0 && R <= 255 && G >= 0 && G <= 255 && B >= 0 && B <= 255)
        return 0x3000000 + R + G * 256 + B * 65536;
    return 7;
}

int64_t PointMemoryAvailable() {
    if (MemoryProbe())
        return MemoryProbe()();
    std::ifstream f("/proc/meminfo");
    std::string key;
    int64_t kb = 0;
    std::string unit;
    while (f >> key >> kb) {
        std::getline(f, unit);
        if (key == "MemAvailable:")
            return kb * 1024;
    }
    return std::numeric_limits<int64_t>::max();
}

void SetPointMemoryProbe(std::function<int64_t()> AProbe) {
    MemoryProbe() = std::move(AProbe);
}

void TPointList::AddPoint(const TPointZ& Pnt) {
    auto it = FList.find(Pnt.ClassID);
    if (it == FList.end())
        it = FList.emplace(Pnt.ClassID, std::vector<TPntData>(1)).first;
    std::vector<TPntData>& chunks = it->second;
    TPntData* c = &chunks.back();
    if (c->Count >= c->Capacity) {
        if (int64_t(c->Capacity) + kGrowBy > kChunkLimit) {
            chunks.emplace_back();
            c = &chunks.back();
        }
        const int32_t cap = c->Capacity + kGrowBy;
        // The new room and the chunk's copy must fit beside what is held.
        if ((FCapacity + kGrowBy + c->Count) * kPointBytes > PointMemoryAvailable())
            throw std::bad_alloc();
        auto data = std::make_unique<TPointXColor[]>(size_t(cap));
        if (c->Count > 0)
            std::memcpy(static_cast<void*>(data.get()), c->Data.get(),
                        size_t(c->Count) * sizeof(TPointXColor));
        c->Data = std::move(data);
        c->Capacity = cap;
        FCapacity += kGrowBy;
    }
    TPointXColor& p = c->Data[size_t(c->Count)];
    p.Pnt = TPointX(Pnt.dX, Pnt.dY, Pnt.dZ);
    p.nColor = RGBToColorNo(Pnt.nRed, Pnt.nGreen, Pnt.nBlue);
    p.bPlot = true;
    p.nAlign = 0;
    p.nAllowZ = 1;
    ++c->Count;
    ++FHeld;
    Widen(FMinLimPnt, FMaxLimPnt, Pnt.dX, Pnt.dY, Pnt.dZ);
}

void TPointList::PlotClass(TDovCanvas& Dov, TClassIDLayer& ClassLayer, const std::string& AClass,
                           std::vector<TPntData>& AChunks) {
    for (TPntData& c : AChunks) {
        if (c.Count <= 0)
            continue;
        Dov.Color = c.Data[0].nColor;
        Dov.SetLayerNo(ClassLayer.GetLayerNo(Dov, AClass));
        Dov.PlotPointCloudZ(c.Data.get(), c.Count);
    }
}

void TPointList::PlotDov(TDovCanvas& Dov, TClassIDLayer& ClassLayer) {
    for (auto& [cls, chunks] : FList)
        PlotClass(Dov, ClassLayer, cls, chunks);
}

void TPointList::PlotDovList(const std::vector<TDovCanvas*>& Dovs, TClassIDLayer& ClassLayer,
                             TTxtClassSaveType SaveType) {
    for (auto& [cls, chunks] : FList) {
        const size_t g = size_t(TTxtFileData::ClassGroupIndex(cls, SaveType));
        if (g < Dovs.size() && Dovs[g])
            PlotClass(*Dovs[g], ClassLayer, cls, chunks);
    }
}

namespace {

bool HasColour(const TPointZ& p) {
    return p.nRed >= 0 && p.nRed <= 255 && p.nGreen >= 0 && p.nGreen <= 255 && p.nBlue >= 0 && p.nBlue <= 255;
}

} // namespace

// A first stage that holds every point of a cloud whose count is known and
// within the memory limit never spills: it then keeps no order of its
// cells by fullness (colour flags as the file mode sets them).
bool TTxtFileData::MaySpill(const TPCDownSample& AFirst) const {
    if (!IsLas)
        return true;
    TWrapStream s = OpenStream();
    const int64_t n = s.LasStream() ? s.LasStream()->PointCount() : -1;
    return n < 0 || n > AFirst.MemoryLimit();
}

TWrapStream TTxtFileData::OpenStream() const {
    if (FSource) {
        FSource->SetPosition(0);
        return TWrapStream(*FSource, IsLas);
    }
    return TWrapStream(FFileName, IsLas);
}

void TTxtFileData::ForEachPoint(const TTxtFileProgressProc& AProgress, int32_t& PntCnt,
                                const std::function<void(TPointZ&)>& APoint) {
    PntCnt = 0;
    TWrapStream s = OpenStream();
    const double fct = GetUnitFactor();
    TPointZ p;
    int64_t records = 0;
    while (!s.Eof()) {
        if (AProgress && (records++ & 4095) == 0)
            AProgress(PntCnt, s.Position());
        if (!s.GetPoint(fct, Column, p))
            continue;
        if (TypeFlg == 1)
            ConvertBLToXY(p);
        if (APoint)
            APoint(p);
        ++PntCnt;
    }
    if (AProgress)
        AProgress(PntCnt, s.Position());
}

void TTxtFileData::PlotPoint(TDovCanvas& Dov, TClassIDLayer& lno, int32_t& PntCnt, TPointX& LimPnt1,
                             TPointX& LimPnt2, const TTxtFileProgressProc& AProgress) {
    if (IsPCDownSample)
        InternalPlotThin(Dov, lno, PntCnt, LimPnt1, LimPnt2, AProgress);
    else
        InternalPlotData(Dov, lno, PntCnt, LimPnt1, LimPnt2, AProgress);
}

void TTxtFileData::InternalPlotData(TDovCanvas& Dov, TClassIDLayer& lno, int32_t& PntCnt, TPointX& LimPnt1,
                                    TPointX& LimPnt2, const TTxtFileProgressProc& AProgress) {
    try {
        TPointList list;
        ForEachPoint(AProgress, PntCnt, [&](TPointZ& p) { list.AddPoint(p); });
        list.PlotDov(Dov, lno);
        LimPnt1 = list.MinLimPnt();
        LimPnt2 = list.MaxLimPnt();
    } catch (const std::bad_alloc&) {
        ShowOutOfMemory();
    }
}

void TTxtFileData::InternalPlotThin(TDovCanvas& Dov, TClassIDLayer& lno, int32_t& PntCnt, TPointX& LimPnt1,
                                    TPointX& LimPnt2, const TTxtFileProgressProc& AProgress) {
    TPCDownSample first(FFileName), second(FFileName);
    TPointList list;
    second.SetSize(0, PCDownSampleSize[0]);
    second.SetMode(0, 0);
    first.SetSize(0, PCDownSampleTileSize(PCDownSampleSize[0]));
    first.SetMode(0, PCDownSampleMode[0]);
    const bool toFile = MaySpill(first);
    ForEachPoint(AProgress, PntCnt, [&](TPointZ& p) {
        first.Process(p.dX, p.dY, p.dZ, p.nRed, p.nGreen, p.nBlue, p.ClassID, toFile, HasColour(p), nullptr,
                      0);
    });
    const int32_t modes[2] = {PCDownSampleMode[0], PCDownSampleMode[0]};
    ThinTiles(
        first, second, [](const std::string&) { return 0; }, modes, list);
    list.PlotDov(Dov, lno);
    LimPnt1 = list.MinLimPnt();
    LimPnt2 = list.MaxLimPnt();
}

void TTxtFileData::InternalPlotClass(const std::vector<TDovCanvas*>& Dovs, TClassIDLayer& lno,
                                     int32_t& PntCnt, TPointX& LimPnt1, TPointX& LimPnt2,
                                     const TTxtFileProgressProc& AProgress) {
    TPCDownSample first(FFileName), second(FFileName);
    TPointList list;
    for (int g = 0; g < 2; ++g) {
        if (PCDownSampleMode[g] < 0)
            continue;
        second.SetSize(g, PCDownSampleSize[g]);
        second.SetMode(g, 0);
        first.SetSize(g, PCDownSampleTileSize(PCDownSampleSize[g]));
        first.SetMode(g, PCDownSampleMode[g]);
    }
    const TTxtClassSaveType st = ClassSaveType;
    auto group = [st](const std::string& c) { return ClassGroupIndex(c, st); };
    try {
        PntCnt = 0;
        const bool toFile = MaySpill(first);
        TWrapStream s = OpenStream();
        const double fct = GetUnitFactor();
        TPointZ p;
        int64_t records = 0;
        while (!s.Eof()) {
            if (AProgress && (records++ & 4095) == 0)
                AProgress(PntCnt, s.Position());
            if (!s.GetPoint(fct, Column, p) || !IsLoadClass(p.ClassID))
                continue;
            if (TypeFlg == 1)
                ConvertBLToXY(p);
            const int g = group(p.ClassID);
            if (PCDownSampleMode[g] < 0)
                list.AddPoint(p);
            else
                first.Process(p.dX, p.dY, p.dZ, p.nRed, p.nGreen, p.nBlue, p.ClassID, toFile, HasColour(p),
                              nullptr, g);
            ++PntCnt;
        }
        if (PCDownSampleMode[0] >= 0 || PCDownSampleMode[1] >= 0)
            ThinTiles(first, second, group, PCDownSampleMode, list);
    } catch (const std::bad_alloc&) {
        ShowOutOfMemory();
        return;
    }
    list.PlotDovList(Dovs, lno, ClassSaveType);
    LimPnt1 = list.MinLimPnt();
    LimPnt2 = list.MaxLimPnt();
}

void TTxtFileData::InternalPlotData(TDovCanvas& Dov, TClassIDLayer& lno, int32_t& PntCnt, TPointX& LimPnt1,
                                    TPointX& LimPnt2, const TTxtFileProgressProc& AProgress,
                                    const TTxtFilePlotProc& APlotProc) {
    ResetLimits(LimPnt1, LimPnt2);
    ForEachPoint(AProgress, PntCnt, [&](TPointZ& p) {
        Dov.SetLayerNo(lno.GetLayerNo(Dov, p.ClassID));
        Dov.Color = RGBToColorNo(p.nRed, p.nGreen, p.nBlue);
        if (APlotProc)
            APlotProc(Dov, p);
        Widen(LimPnt1, LimPnt2, p.dX, p.dY, p.dZ);
    });
}

void TTxtFileData::PlotArc(TDovCanvas& Dov, int32_t lno, int32_t& PntCnt, TPointX& LimPnt1, TPointX& LimPnt2,
                           const TTxtFileProgressProc& AProgress) {
    TClassIDLayer map;
    map.Add("0", lno);
    InternalPlotData(Dov, map, PntCnt, LimPnt1, LimPnt2, AProgress, [](TDovCanvas& d, const TPointZ& p) {
        d.PlotArcZ(p.dX, p.dY, p.dZ, 0.1, 0, 2 * std::numbers::pi, 2);
    });
}

void TTxtFileData::PlotLine(TDovCanvas& Dov, int32_t lno, int32_t& PntCnt, TPointX& LimPnt1, TPointX& LimPnt2,
                            const TTxtFileProgressProc& AProgress) {
    TClassIDLayer map;
    map.Add("0", lno);
    TMakePolyline poly;
    InternalPlotData(Dov, map, PntCnt, LimPnt1, LimPnt2, AProgress, [&](TDovCanvas& d, const TPointZ& p) {
        d.PlotPointZ(p.dX, p.dY, p.dZ, 0);
        poly.AddPoint(TPointX(p.dX, p.dY, p.dZ));
    });
    if (PntCnt > 1)
        Dov.PlotPolyLine(poly);
}

} // namespace kel
