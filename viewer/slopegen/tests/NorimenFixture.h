#pragma once
// A project-file library that knows a settable set of file names, and a
// route's slope settings built by hand with generated layers on both sides:
// shoulder, slope tier and berm of fill and of cut, several loop sets per
// face, a separated line, a made edge point and an attach line.
#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "platform/sys/Codec.h"
#include "viewer/slopegen/OrvODNNorimen20.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace kel::test {

struct TKnownFile {
    std::u16string Name, Title;
    TDataFileCtl Ctl{};
};

inline std::map<std::string, TKnownFile>& KnownFiles() {
    static std::map<std::string, TKnownFile> files;
    return files;
}

inline void KnowFile(const std::string& Name, const std::string& Title) {
    TKnownFile& f = KnownFiles()[Name];
    f.Name = Utf8ToUtf16(Name);
    f.Title = Utf8ToUtf16(Title);
}

inline TDataFileCtl* KnownLookup(const char16_t* Name) {
    auto it = KnownFiles().find(Utf16ToUtf8(Name ? Name : u""));
    if (it == KnownFiles().end())
        return nullptr;
    it->second.Ctl.lpName = it->second.Name.data();
    it->second.Ctl.lpText = it->second.Title.data();
    return &it->second.Ctl;
}

class TKnownProject : public TProjectModule {
public:
    void* Entry(const char* Name) override {
        return std::string(Name) == "tirpGetFileToDataCtl" ? reinterpret_cast<void*>(&KnownLookup) : nullptr;
    }
};

inline TProjectModule* KnownProject() {
    static TKnownProject m;
    return &m;
}

// Installs the library for the lifetime of the object.
class TProjectScope {
public:
    TProjectScope() : FOld(SetProjectLibProvider(&KnownProject)) {
        KnownFiles().clear();
        KnowFile("/data/ground1.lux", "ground1");
        KnowFile("/data/ground2.lux", "ground2");
    }
    ~TProjectScope() {
        SetProjectLibProvider(FOld);
        KnownFiles().clear();
    }
    TProjectScope(const TProjectScope&) = delete;
    TProjectScope& operator=(const TProjectScope&) = delete;

private:
    TProjectLibProvider FOld;
};

inline std::vector<std::uint8_t> Image(TOrvODNnorimenList& L) {
    TMemoryStream m;
    L.SaveToStream(m);
    return m.Bytes();
}

inline void LoadImage(TOrvODNnorimenList& L, const std::vector<std::uint8_t>& B) {
    TMemoryStream m(B);
    L.LoadFromStream(m);
}

inline TAOExPoint* AddPoint(TAOExPoints& E, double x, double y, double z, double sta) {
    auto* p = new TAOExPoint(&E);
    p->SetData(TPointX(x, y, z), sta, 0.25, 1.5);
    E.Add(p);
    return p;
}

// The layers of one earth kind: each layer has one line per edge point,
// running outward (to the left for side 0), faces between neighbours with
// origin and clip loops; the slope tier has a separated line, an extra clip
// loop set and a removal set, the shoulder an attach line with a face and a
// made edge point.
inline void BuildLayers(TaoStdEarthList& L, const TAOExPointsList& Start, double Drop) {
    const TNrKdnType kinds[3] = {nkHogo, nkNori, nkKdn};
    const double sign = L.FLr == 0 ? 1.0 : -1.0;
    double offset = 0;
    for (int k = 0; k < 3; ++k) {
        TaoStdEarthData& d = L.Add();
        d.InitData(L.FLr, L.FMk, k == 0 ? 0 : 1, kinds[k]);
        d.SetVertexList(Start);
        TaoStdEarthArea& a = d.EarthFace();
        TAOExPoints& e = *d.PointsList().Items(0);
        const double w = 2.0 + k;
        for (int i = 0; i < e.Count(); ++i) {
            TAOExPoint* p = e.Items(i);
            TMakePolyline poly;
            poly.AddPoint(p->dx, p->dy + sign * offset, p->dz - offset * Drop);
            poly.AddPoint(p->dx, p->dy + sign * (offset + w), p->dz - (offset + w) * Drop);
            TaoStdEarthLine& line = a.Add();
            line.SetData(p, poly);
            if (k == 1 && i == 2) {
                // A separated back line at the same station.
                TaoStdEarthLine& back = a.Add();
                TMakePolyline p2 = poly;
                p2.Points()[1].dZ -= 0.5;
                back.SetData(p, p2);
                back.FIsSeparate = true;
            }
        }
        if (k == 0) {
            // A made point halfway along the first segment.
            auto* m = new TAOExPoint(&e);
            m->SetData(TPointX(5, e.Items(0)->dy, e.Items(0)->dz), 5.0, 0.25, 1.5);
            TMakePolyline poly;
            poly.AddPoint(5, e.Items(0)->dy, e.Items(0)->dz);
            poly.AddPoint(5, e.Items(0)->dy + sign * w, e.Items(0)->dz - w * Drop);
            TaoStdEarthLine& made = a.Add();
            made.SetDataDmy(m, poly);
            made.FIsDisablePnt = true;
            TMakePolyline attach;
            attach.AddPoint(0, e.Items(0)->dy, e.Items(0)->dz + 0.3);
            attach.AddPoint(10, e.Items(0)->dy, e.Items(0)->dz + 0.3);
            a.Items(0).SetAttachLine(attach);
        }
        a.LinkLines();
        for (int i = 0; i + 1 < a.Count(); ++i) {
            TaoStdEarthLine& l0 = a.Items(i);
            TaoStdEarthLine& l1 = a.Items(i + 1);
            TaoStdEarthLineFace& f = l0.Face().Add();
            f.AddTin(l0.First(), l0.Last(), l1.Last());
            f.AddTin(l0.First(), l1.Last(), l1.First());
            auto* c = new TaoVertexList(false);
            c->AddItem(l0.First());
            c->AddItem(l0.Last());
            c->AddItem(l1.Last());
            c->IsEnabled = true;
            f.AddClipPoly(c);
            if (k == 1 && i == 0) {
                TaoStdEarthLineFace& f2 = l0.Face().Add();
                f2.AddTin(l0.First(), l1.Last(), l1.First());
                TaoVertexList ex(false);
                ex.AddItem(l0.First());
                ex.AddItem(l1.Last());
                ex.AddItem(l1.First());
                f2.AddExClipPoly_Copy(ex);
            }
        }
        if (k == 0) {
            TaoStdEarthLine& l0 = a.Items(0);
            TaoStdEarthLineFace& af = l0.MutableAttachFace().Add();
            af.AddTin(l0.AttachLine()[0], l0.AttachLine()[1], l0.First());
        }
        TAOEarth def;
        def.InitData(L.FMk);
        auto info = std::make_unique<TEarthInfoData>();
        info->FSta = 0;
        info->Earth().Assign(def);
        d.EarthInfoList().Add(std::move(info));
        auto sep = std::make_unique<TEarthInfoData>();
        sep->FSta = 20;
        sep->Earth().Assign(def);
        TAOEarth back = def;
        back.SetIsHogo(!def.IsHogo());
        sep->SetSeparate(back, true);
        sep->FIsMiddle = true;
        d.EarthInfoList().Add(std::move(sep));
        offset += w;
    }
}

// Two sides with generation lines at stations 0, 10, 20, 30 and layers of
// fill and cut, references (one hidden), rounding ranges and patterns.
inline void BuildRoute(TOrvODNnorimenList& L, bool AAllLayers = true) {
    L.InitData();
    L.ConfigRef().AddFile("/data/ground1.lux", TOrvODNnorimenList::kGrdMeshDataType, true);
    L.ConfigRef().AddFile("/data/ground2.lux", TOrvODNnorimenList::kGrdMeshDataType, false);
    L.ConfigInfo().FSta1 = 100;
    L.ConfigInfo().FSta2 = 300;
    L.FIsReCalc = true;
    for (int lr = 0; lr < 2; ++lr) {
        TOrvODNnorimenData& s = L.Items(lr);
        s.FHashCode = 1234 + lr;
        s.ConfigPtnNorimen().Add(10, 20);
        s.ConfigNoneNorimen().Add(25, 26);
        s.AddNoneNorimen(27, 28);
        s.ConfigToData();
        s.HogoRound().AddData(12, 14, 0);
        s.HogoRound().AddData(15, 16, 1);
        TAOExPoints* e = s.RefPoint().NewPoints();
        for (int i = 0; i < 4; ++i)
            AddPoint(*e, 10.0 * i, lr == 0 ? 5 : -5, 10 + 0.1 * i, 10.0 * i);
        e->SetData(0, 30);
        for (int mk = 0; mk < 2; ++mk)
            if (AAllLayers || (lr == 0 && mk == 0))
                BuildLayers(s.GetEarthList(mk), s.RefPoint(), mk == 0 ? 0.5 : -0.5);
    }
}

// A route laid out as the result file of a long road is (the slope bench's
// shape at a few lines): both sides, fill and cut, tiers of slope and berm
// whose layers share their edge vertices, each strip two origin triangles
// and a clip loop; the clip loops have four corners and, every fifth strip,
// five to nine (loops held in the list itself and in a heap block).
inline void BuildLongRoute(TOrvODNnorimenList& L, int ALines) {
    L.InitData();
    L.FID = TGUID{0x13572468u, 0x2468, 0x1357, {8, 7, 6, 5, 4, 3, 2, 1}}; // a fresh list's is random
    for (int lr = 0; lr < 2; ++lr) {
        TOrvODNnorimenData& s = L.Items(lr);
        TAOExPoints* e = s.RefPoint().NewPoints();
        for (int i = 0; i < ALines; ++i) {
            const double sta = i * 0.8;
            AddPoint(*e, -20000 + sta, 30000 + (lr == 0 ? 5 : -5), 40 + 0.01 * sta, sta);
        }
        e->SetData(0, (ALines - 1) * 0.8);
        for (int mk = 0; mk < 2; ++mk) {
            TaoStdEarthList& E = s.GetEarthList(mk);
            const double sign = lr == 0 ? 1.0 : -1.0, fall = mk == 0 ? -1.0 : 1.0;
            double offset = 0, height = 0;
            for (int layer = 0; layer < 6; ++layer) {
                const bool berm = layer % 2 == 1;
                TaoStdEarthData& d = E.Add();
                d.InitData(lr, mk, layer / 2, berm ? nkKdn : nkNori);
                d.SetVertexList(s.RefPoint());
                TaoStdEarthArea& a = d.EarthFace();
                TAOExPoints& pts = *d.PointsList().Items(0);
                const double w = berm ? 1.5 : 7.0, h = berm ? 0.1 : 5.0;
                for (int i = 0; i < pts.Count(); ++i) {
                    const TAOExPoint* p = pts.Items(i);
                    TMakePolyline poly;
                    poly.AddPoint(p->dx, p->dy + sign * offset, p->dz + fall * height);
                    poly.AddPoint(p->dx, p->dy + sign * (offset + w), p->dz + fall * (height + h));
                    a.Add().SetData(pts.Items(i), poly);
                }
                a.LinkLines();
                TDicVertexList& dict = E.Vertex();
                for (int i = 0; i + 1 < a.Count(); ++i) {
                    TaoStdEarthLine& l0 = a.Items(i);
                    TaoStdEarthLine& l1 = a.Items(i + 1);
                    TaoStdEarthLineFace& f = l0.Face().Add();
                    f.AddTin(l0.First(), l0.Last(), l1.Last());
                    f.AddTin(l0.First(), l1.Last(), l1.First());
                    auto* c = new TaoVertexList(false);
                    c->AddItem(l0.First());
                    // Every fifth strip, points along its outer side.
                    const int extra = i % 5 == 0 ? 1 + i % 6 : 0;
                    const dVertex a0 = l0.Last()->Vertex, a1 = l1.Last()->Vertex;
                    c->AddItem(l0.Last());
                    for (int k = 1; k <= extra; ++k) {
                        const double t = k / (extra + 1.0);
                        c->AddItem(dict.AddPoint(a0.x + t * (a1.x - a0.x), a0.y + t * (a1.y - a0.y),
                                                 a0.z + t * (a1.z - a0.z)));
                    }
                    c->AddItem(l1.Last());
                    c->AddItem(l1.First());
                    c->IsEnabled = i % 3 != 1;
                    f.AddClipPoly(c);
                }
                TAOEarth def;
                def.InitData(mk);
                auto info = std::make_unique<TEarthInfoData>();
                info->Earth().Assign(def);
                d.EarthInfoList().Add(std::move(info));
                offset += w;
                height += h;
            }
        }
    }
}

} // namespace kel::test
