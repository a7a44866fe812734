// The scene-level readers of viewer/roadmodel: interchange transfer chains
// ("DRIC"), viewpoint lists, the drawing list in its settings and 3D scene
// forms, the main drawing model's raster and surface record, and the plan
// data's settings block and scene form. A refused input leaves what the
// reader held; what loads saves and loads again, and the chain and the
// viewpoints save to the same bytes again after one load of their save.
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"

#include "platform/sys/KelError.h"
#include "viewer/roadmodel/DriveIcList.h"
#include "viewer/roadmodel/RDDOVList.h"
#include "viewer/roadmodel/RDPlanFile.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/ViewPointList.h"
#include "viewer/scene3d/RDMST.h"

#include <memory>

namespace {

using namespace kel;

// Runs the writer f on a fresh memory stream and hands back the bytes. The checks compare states
// through such images, so a difference that the save does not write goes unnoticed.
template <class F> std::vector<std::uint8_t> Save(F f) {
    TMemoryStream m;
    f(m);
    return m.Bytes();
}

// Three routes; chains name them by index.
struct TRoutes : IDriveIcRoutes {
    TRDRouteData r[3];
    // Indexed by route, then by the d that the chain list passes to IcStaList. Neither index is
    // checked there, so d must be 0 or 1.
    TIcStaList lists[3][2];
    TRoutes() {
        for (auto& x : r)
            x.FPlotESta = 100;
    }
    // Pointer subtraction gives the index, so &r[2] yields 2. It holds just for elements of this
    // object's r; a reference to a route elsewhere, or to a copy, has no valid index.
    int Of(const TRDRouteData& x) const { return static_cast<int>(&x - r); }
    TIcStaList* IcStaList(TRDRouteData& x, int d) override { return &lists[Of(x)][d]; }
    double PlotSSta(const TRDRouteData& x) override { return x.FPlotSSta; }
    double PlotESta(const TRDRouteData& x) override { return x.FPlotESta; }
    std::string Name(const TRDRouteData& x) override { return "R" + std::to_string(Of(x)); }
    bool HasAlignment(const TRDRouteData&) override { return true; }
    std::vector<double> AreaStarts(const TRDRouteData&) override { return {0, 50}; }
    // Both lambdas capture this, and the list is handed the same pointer, so the TRoutes must stay
    // in place and outlive the list.
    TDriveIcList List() {
        // Index to route, then route to index. The first answers null outside 0 to 2, since a
        // chain read from input may carry any number; the second subtracts unchecked and needs an
        // element of r.
        return TDriveIcList(
            this, [this](std::int32_t i) -> TRDRouteData* { return i >= 0 && i < 3 ? &r[i] : nullptr; },
            [this](const TRDRouteData* x) -> std::int32_t { return static_cast<std::int32_t>(x - r); });
    }
};

struct TOwner : IRDDovOwner {
    TDataFileCtl ctl{};
    std::u16string name = u"x.dov";
    // Both pointers refer to name's own buffer. Changing name, or copying the owner and dropping
    // the source, would leave ctl pointing at the wrong text.
    TOwner() { ctl.lpName = ctl.lpText = name.data(); }
    bool PointSize() const override { return false; }
    bool PlotSurface() const override { return true; }
    bool PlotPoint() const override { return true; }
    bool PlotShape() const override { return true; }
    bool PlotContour() const override { return true; }
    std::int32_t DovColor() const override { return 0xFF; }
    TACOperation ACOperation() const override { return TACOperation::acoNormal; }
    TDataFileCtl* GetProjectFileDataCtl(const std::string& f) override {
        // Length alone decides: "x.dov" has 5 bytes and is found, while a name of 8 or more bytes
        // is unknown. Input can thus reach both outcomes without naming a real file.
        return f.size() < 8 ? &ctl : nullptr;
    }
    void MakeInnerListPolygon(TPolylineList&, const TPolylineList*) override {}
    void MakeInterArea(TPolylineList&) override {}
    void MakeNoriEdgeList(TPolylineList&, const TPolylineList&) override {}
    void AddRouteNoriEdges3(TPolylineList&) override {}
};

struct TPlanOwner : IRDPlanOwner {
    TRDMST mst;
    TACOperation ACOperation() const override { return TACOperation::acoPlan3D; }
    const TRDMST* RoadMaster() const override { return &mst; }
    std::int32_t DovColor() const override { return 0; }
    std::string PlnFileName() const override { return std::string(); }
    void Make3DNorimen(TRDPlanFile&, const TPolylineList*) override {}
};

// Refused: unchanged. Accepted: saves and loads again; with Settle that
// load saves to the same bytes (what a reader repairs it holds repaired).
template <class T, class L, class S>
void Check(T& held, L load, S save, const std::uint8_t* data, std::size_t size, bool settle) {
    // Taken before the load, as the state a refusal must leave behind.
    const std::vector<std::uint8_t> before = Save([&](TStream& m) { save(held, m); });
    TMemoryStream s(data, size);
    try {
        load(held, s);
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(Save([&](TStream& m) { save(held, m); }) == before);
        return;
    }
    KEL_FUZZ_CHECK(s.Position() <= static_cast<std::int64_t>(size));
    const std::vector<std::uint8_t> once = Save([&](TStream& m) { save(held, m); });
    TMemoryStream s2(once.data(), once.size());
    // Reloads into the same object, not a new one, so a reader that appended to what it held would
    // fail the comparison below. No try surrounds it: a refusal of the object's own save escapes
    // and ends the run.
    load(held, s2);
    if (settle)
        KEL_FUZZ_CHECK(Save([&](TStream& m) { save(held, m); }) == once);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t* d = data + 1;
    const std::size_t n = size - 1;
    // The remainder lets any first byte pick a reader: 7 picks case 1. The seeds use tags 0 to 5,
    // which pick their case directly.
    switch (data[0] % 6) {
    case 0: {
        // Declared before the list, hence destroyed after it; the list keeps calling back into the
        // routes.
        TRoutes routes;
        TDriveIcList l = routes.List();
        Check(
            l, [](TDriveIcList& x, TStream& s) { x.LoadFromStream(s); },
            [](TDriveIcList& x, TStream& s) { x.SaveToStream(s); }, d, n, true);
        break;
    }
    case 1: {
        TViewPointList l;
        Check(
            l, [](TViewPointList& x, TStream& s) { x.LoadFromStream(s); },
            [](TViewPointList& x, TStream& s) { x.SaveToStream(s); }, d, n, true);
        break;
    }
    case 2: {
        TOwner owner;
        TRDDOVList l(nullptr, nullptr, &owner, true);
        // Never raises: a failure leaves the list empty.
        TMemoryStream s(d, n);
        l.LoadFromStream(s);
        KEL_FUZZ_CHECK(l.NameStrings().size() == static_cast<std::size_t>(l.Count()));
        // Reached after a failed read too, so the empty list must also survive the round trip.
        const std::vector<std::uint8_t> once = Save([&](TStream& m) { l.SaveToStream(m); });
        TMemoryStream s2(once.data(), once.size());
        l.LoadFromStream(s2);
        KEL_FUZZ_CHECK(Save([&](TStream& m) { l.SaveToStream(m); }) == once);
        break;
    }
    case 3: {
        TOwner owner;
        TRDDOVList l(nullptr, nullptr, &owner, true);
        TMemoryStream s(d, n);
        try {
            l.Road3DLoadFromStream(s);
        } catch (const EKelError&) {
            KEL_FUZZ_CHECK(l.Count() == 0);
            break;
        }
        const std::vector<std::uint8_t> once = Save([&](TStream& m) { l.Road3DSaveToStream(m); });
        TMemoryStream s2(once.data(), once.size());
        // The scene form reloads into a second list, and just the number of drawings is compared,
        // not the bytes.
        TRDDOVList again(nullptr, nullptr, &owner, true);
        again.Road3DLoadFromStream(s2);
        KEL_FUZZ_CHECK(again.Count() == l.Count());
        break;
    }
    case 4: {
        TKel3DModel_RDDOV m;
        Check(
            m, [](TKel3DModel_RDDOV& x, TStream& s) { x.LoadFromStream(s); },
            [](TKel3DModel_RDDOV& x, TStream& s) { x.SaveToStream(s); }, d, n, true);
        break;
    }
    default: {
        TPlanOwner owner;
        TRDPlanFile p(nullptr, nullptr, &owner);
        // n is tested first because d[0] exists just when a second byte does. An odd byte picks
        // the settings block and is dropped before the read, hence d + 1 and n - 1.
        if (n > 0 && (d[0] & 1)) {
            Check(
                p, [](TRDPlanFile& x, TStream& s) { x.LoadFromStream(s); },
                [](TRDPlanFile& x, TStream& s) { x.SaveToStream(s); }, d + 1, n - 1, true);
        } else {
            TMemoryStream s(d, n);
            try {
                p.Road3DLoadFromStream(s);
            } catch (const EKelError&) {
                KEL_FUZZ_CHECK(p.FNoriModel_Kiri.empty() && p.FNoriModel_Mori.empty() &&
                               p.FDmyGrdModel.empty());
                break;
            }
            const std::vector<std::uint8_t> once = Save([&](TStream& m) { p.Road3DSaveToStream(m); });
            TMemoryStream s2(once.data(), once.size());
            // The plan's own scene save has to be accepted again; an exception here is not caught.
            // The bytes are not compared.
            p.Road3DLoadFromStream(s2);
        }
        break;
    }
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    auto put = [&](char tag, const std::vector<std::uint8_t>& b) {
        // The count constructor keeps a zero tag as a real byte; building the string from "\0" as
        // text would give an empty one and lose the selector.
        out.push_back(std::string(1, tag) + std::string(b.begin(), b.end()));
    };
    {
        TRoutes routes;
        // Route 0's list names route 1 and route 1's names route 2, giving a path across all three
        // routes before Init starts from route 0.
        routes.lists[0][0].Add(2, 40, &routes.r[1], 10, 0, 0);
        routes.lists[1][0].Add(0, 60, &routes.r[2], 20, 1, icOnRamp);
        TDriveIcList l = routes.List();
        l.Init(&routes.r[0], 0);
        put('\0', Save([&](TStream& m) { l.SaveToStream(m); }));
    }
    {
        TViewPointList l;
        TViewPoint vp;
        vp.eyeX = 1, vp.AngleH = 0.5;
        l.Add("視点1", vp);
        l.Add("入口", vp);
        put('\1', Save([&](TStream& m) { l.SaveToStream(m); }));
    }
    TOwner owner;
    TRDDOVList l(nullptr, nullptr, &owner, true);
    l.FRstMagni = 1;
    {
        // Written by hand instead of through the list's save. The name is short enough for TOwner
        // to resolve, so the reader gets past the lookup.
        TMemoryStream m;
        WriteValue(m, std::int32_t{1});
        WriteString(m, std::string("x.dov"));
        WriteValue(m, std::int32_t{2});
        put('\2', m.Bytes());
    }
    // it refers to an item inside l and is used down to the model seed below, so no further Add
    // should come in between.
    TRDDOVData& it = l.GetItems(l.Add());
    it.FModel_Pnt.AddPoint(1, 2, 3, 0);
    // One point and one colour entry, keeping the two arrays the same length.
    it.FModel_Pnt.PointColor().push_back(4);
    it.FModel1.AddFace({M3DPoint(0, 0, 0), M3DPoint(1, 0, 0), M3DPoint(0, 1, 0)}, 1, -1);
    TMakePolyline& pl = it.FModel1.FTinXYZList1.Items(it.FModel1.FTinXYZList1.Add());
    pl.AddPoint(0, 0, 0);
    pl.AddPoint(1, 1, 1);
    // Called once the point, face and polyline are all in place, and before the item is saved.
    it.SetDrawArea();
    put('\3', Save([&](TStream& m) { l.Road3DSaveToStream(m); }));
    // The face and polyline model of the same item, saved alone, seeds case 4, which reads a bare
    // model.
    put('\4', Save([&](TStream& m) { it.FModel1.SaveToStream(m); }));
    TPlanOwner po;
    TRDPlanFile p(nullptr, nullptr, &po);
    p.FColorIdx = 3;
    put('\5', Save([&](TStream& m) {
            // The leading 1 is odd, so the entry point takes the settings branch and skips this
            // byte before reading.
            WriteValue(m, std::uint8_t{1});
            p.SaveToStream(m);
        }));
    // One model with a triangle here and one without faces in FDmyGrdModel, while FNoriModel_Mori
    // stays empty, so the scene save covers filled and empty lists together.
    p.FNoriModel_Kiri.push_back(p.NewModel());
    p.FNoriModel_Kiri.back()->AddFace({M3DPoint(0, 0, 0), M3DPoint(1, 0, 0), M3DPoint(0, 1, 0)}, 2, -1);
    p.FDmyGrdModel.push_back(p.NewModel());
    put('\5', Save([&](TStream& m) {
            WriteValue(m, std::uint8_t{0});
            p.Road3DSaveToStream(m);
        }));
}

} // namespace kel::fuzz
