// The route slope result file ".N3DARA" (viewer/slopegen OrvODNNorimen20.h)
// read as the file reader reads it: a refused stream leaves the list as
// InitData leaves it; what loads saves, and that loads and saves to the same
// bytes.
#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KnownProjectFiles.h"
#include "platform/sys/Codec.h"
#include "viewer/slopegen/OrvODNNorimen20.h"

#include <map>

namespace {

using namespace kel;

// A project-file library that knows every file by the name asked for.
using fuzz::AllFiles;

std::vector<std::uint8_t> Save(TOrvODNnorimenList& L) {
    TMemoryStream s;
    L.SaveToStream(s);
    return s.Bytes();
}

// The point is built with E as its argument and then passed to E.Add. Nothing here deletes it, and
// the callers may ignore the returned pointer.
TAOExPoint* Point(TAOExPoints& E, double x, double y, double z, double sta) {
    auto* p = new TAOExPoint(&E);
    p->SetData(TPointX(x, y, z), sta, 0.5, 1.5);
    E.Add(p);
    return p;
}

// Layers of one kind: per layer one line per edge point, faces between
// neighbours, a separated line, an extra loop set and an attach line.
void Layers(TaoStdEarthList& L, const TAOExPointsList& Start) {
    const TNrKdnType kinds[3] = {nkHogo, nkNori, nkKdn};
    for (int k = 0; k < 3; ++k) {
        TaoStdEarthData& d = L.Add();
        d.InitData(L.FLr, L.FMk, k == 0 ? 0 : 1, kinds[k]);
        // Must come before e is taken below, because e refers to the first point list of d itself,
        // not to Start.
        d.SetVertexList(Start);
        TaoStdEarthArea& a = d.EarthFace();
        TAOExPoints& e = *d.PointsList().Items(0);
        for (int i = 0; i < e.Count(); ++i) {
            TMakePolyline poly;
            // Each layer starts where the one before it ended, one further out in y and one lower.
            // For the edge point (10,0,10), layer 0 runs to (10,1,9) and layer 1 from there to
            // (10,2,8).
            poly.AddPoint(e.Items(i)->dx, e.Items(i)->dy + k, e.Items(i)->dz - k);
            poly.AddPoint(e.Items(i)->dx, e.Items(i)->dy + k + 1, e.Items(i)->dz - k - 1);
            TaoStdEarthLine& l = a.Add();
            l.SetData(e.Items(i), poly);
            l.FIsSeparate = k == 1 && i == 1;
        }
        // The first layer gets one more line at station 5, halfway between the edge points at 0
        // and 10. Its point goes in through SetDataDmy and is not passed to e.Add, unlike those
        // made by Point.
        if (k == 0) {
            auto* m = new TAOExPoint(&e);
            m->SetData(TPointX(5, 0, 10), 5.0, 0, 1);
            TMakePolyline poly;
            poly.AddPoint(5, 0, 10);
            poly.AddPoint(5, 2, 9);
            a.Add().SetDataDmy(m, poly);
            TMakePolyline attach;
            // The attach line runs level at z 10.3, which is 0.3 above the edge points.
            attach.AddPoint(0, 0, 10.3);
            attach.AddPoint(10, 0, 10.3);
            a.Items(0).SetAttachLine(attach);
        }
        // Called after the last Add, so that the extra line of the first layer is there to be
        // linked too.
        a.LinkLines();
        // Works on neighbouring pairs, so n lines give n - 1 faces: two for the three edge lines,
        // three where the extra line was added.
        for (int i = 0; i + 1 < a.Count(); ++i) {
            TaoStdEarthLine& l0 = a.Items(i);
            TaoStdEarthLine& l1 = a.Items(i + 1);
            TaoStdEarthLineFace& f = l0.Face().Add();
            // The strip between two lines is split along the diagonal from l0.First() to
            // l1.Last(): this triangle takes one half and the clip polygon below the other.
            f.AddTin(l0.First(), l0.Last(), l1.Last());
            // The list is read again after AddClipPoly, when i is 0, so it must still be alive at
            // that point.
            auto* c = new TaoVertexList(false);
            c->AddItem(l0.First());
            c->AddItem(l1.Last());
            c->AddItem(l1.First());
            c->IsEnabled = true;
            f.AddClipPoly(c);
            if (i == 0)
                l0.Face().Add().AddExClipPoly_Copy(*c);
        }
        if (k == 0)
            a.Items(0).MutableAttachFace().Add().AddTin(a.Items(0).AttachLine()[0],
                                                        a.Items(0).AttachLine()[1], a.Items(0).First());
        TAOEarth def;
        def.InitData(L.FMk);
        auto info = std::make_unique<TEarthInfoData>();
        info->Earth().Assign(def);
        TAOEarth back = def;
        // The separate earth differs from the main one in this flag, so the record does not hold
        // two equal earths.
        back.SetIsHogo(!def.IsHogo());
        info->SetSeparate(back, true);
        d.EarthInfoList().Add(std::move(info));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TProjectLibProvider installed = SetProjectLibProvider(&AllFiles);
    (void)installed;
    TOrvODNnorimenList L;
    L.InitData();
    // A config file and a file head of 5 are set so that a refused load has something to reset:
    // the checks below want no files and a head of 0.
    L.ConfigRef().AddFile("held.lux", 16384, true);
    L.FFileHead = 5;
    TMemoryStream in(data, size);
    // Refusal is reported by the return value and there is no try block, so an exception that gets
    // out of the load ends the run as a failure.
    if (!L.TryLoadFromStream(in)) {
        KEL_FUZZ_CHECK(L.Count() == 2 && L.Items(0).LR() == 0 && L.Items(1).LR() == 1);
        KEL_FUZZ_CHECK(L.ConfigRef().Count() == 0 && L.IsNoneData() && L.FFileHead == 0);
        KEL_FUZZ_CHECK(L.Items(0).GetEarthList(0).Count() == 0 && L.Items(1).RefPoint().Count() == 0);
        KEL_FUZZ_CHECK(!L.LastError().empty());
        return 0;
    }
    // Two passes: the first loads the bytes of L, the second those of the reloaded list, and both
    // must reproduce them exactly.
    std::vector<std::uint8_t> gen = Save(L);
    for (int cycle = 0; cycle < 2; ++cycle) {
        TOrvODNnorimenList back;
        TMemoryStream again(gen.data(), gen.size());
        KEL_FUZZ_CHECK(back.TryLoadFromStream(again));
        std::vector<std::uint8_t> next = Save(back);
        KEL_FUZZ_CHECK(fuzz::SameBytes(next, gen));
        gen = std::move(next);
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    static const TProjectLibProvider installed = SetProjectLibProvider(&AllFiles);
    (void)installed;
    const auto add = [&](TOrvODNnorimenList& L, std::size_t cut) {
        auto b = Save(L);
        // A cut as long as the image or longer is ignored, so a seed never becomes empty this way.
        // A cut of 0 keeps it whole.
        if (cut < b.size())
            b.resize(b.size() - cut);
        out.emplace_back(b.begin(), b.end());
    };
    TOrvODNnorimenList e;
    e.InitData();
    add(e, 0);
    TOrvODNnorimenList L;
    L.InitData();
    L.ConfigRef().AddFile("/g/ground.lux", 16384, true);
    L.ConfigRef().AddFile("/g/hidden.lux", 16384, false);
    L.FIsReCalc = true;
    for (int lr = 0; lr < 2; ++lr) {
        TOrvODNnorimenData& s = L.Items(lr);
        s.FHashCode = 17;
        s.ConfigPtnNorimen().Add(10, 20);
        s.ConfigNoneNorimen().Add(25, 26);
        // Runs once both range lists above have been filled.
        s.ConfigToData();
        s.HogoRound().AddData(12, 14, lr);
        TAOExPoints* edge = s.RefPoint().NewPoints();
        for (int i = 0; i < 3; ++i)
            Point(*edge, 10.0 * i, 0, 10, 10.0 * i);
        // The limits are the stations of the first and last point: the loop above places points at
        // 0, 10 and 20.
        edge->SetData(0, 20);
        // The edge has to be complete by now, because both lists build their layers from the same
        // RefPoint().
        for (int mk = 0; mk < 2; ++mk)
            Layers(s.GetEarthList(mk), s.RefPoint());
    }
    add(L, 0);
    // Without the recalculation byte.
    add(L, 1);
}

} // namespace kel::fuzz
