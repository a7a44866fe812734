// Solid models of a 10 km track at 2 m: three section builders of 5,000
// rings of 17 points each (15,000 rings, about 500,000 faces). Measured: the
// sweep; the SAT text (bytes per second) beside a loop formatting the same
// numbers with std::to_chars; the triangle list; the mesh file with its
// companion drawing; the clearance envelope of a 10 km road at 2 m
// (outlines, stretches and solids).
#include "Ratio.h"
#include "engine/drawing/PolylineList.h"
#include "engine/tin/Tessellate.h"
#include "viewer/railmodel/AcisSection.h"
#include "viewer/structures/ClmData.h"
#include "viewer/structures/ClmEnvelope.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace kel {
namespace {

// Builds three swept solids along one curved track and times the sweep and what is made from the
// result. Track() holds the rings, Sweep() turns them into one builder per outline, and Built()
// keeps one finished set that the text, number, triangle and file benchmarks share. Each of these
// only reads that set, so their order does not matter. The clearance envelope at the end stands
// apart, with its own straight road and stations. Two of the outputs are paired with a reference
// loop over the same solids.
constexpr int kRings = 5000;
constexpr double kPitch = 2.0;

// A 17-point outline of builder b at station s on a gentle curve rising 1 %.
TMakePolyline Ring(int b, double s) {
    // The angle turned after s metres on a circle of radius R that leaves the origin along x. At s
    // = 3000 the angle is 1 rad, which puts the centre near (2524, 1379) at height 30.
    const double R = 3000, a = s / R;
    const double cx = R * std::sin(a), cy = R * (1 - std::cos(a)), cz = 0.01 * s;
    // Unit vector to the left of the track in plan. Offsets go along it and heights go straight
    // up, so each ring stands upright whatever the 1 % rise.
    const double nx = -std::sin(a), ny = std::cos(a);
    TMakePolyline p;
    for (int k = 0; k < 17; ++k) {
        const double t = 2 * 3.14159265358979 * k / 17;
        // An ellipse that grows and climbs with b: for b = 2 it is 2.5 m to each side and 1.1 m up
        // and down, about a centre 2 m above the line.
        const double off = (1.5 + 0.5 * b) * std::cos(t), h = (0.5 + 0.3 * b) * std::sin(t) + b;
        p.Points().push_back({cx + off * nx, cy + off * ny, cz + h});
    }
    // Repeats the first point to close the outline, so a ring holds 18 points for its 17 sides.
    p.Points().push_back(p.Points().front());
    return p;
}

// Rings indexed by builder and then by station. They are made ahead so that the sweep time holds
// no sine or cosine work; the last ring lies at 4999 * 2 = 9998 m.
struct TTrack {
    std::vector<std::vector<TMakePolyline>> rings;
    TTrack() : rings(3) {
        for (int b = 0; b < 3; ++b)
            for (int i = 0; i < kRings; ++i)
                rings[static_cast<std::size_t>(b)].push_back(Ring(b, i * kPitch));
    }
};

const TTrack& Track() {
    static TTrack t;
    return t;
}

// Fills each slot with a new builder, freeing what the slot held. A body is opened first, takes
// its rings in station order, and is closed after the last one.
void Sweep(std::array<std::unique_ptr<TZimAcisSection>, 3>& bs) {
    const TTrack& t = Track();
    for (int b = 0; b < 3; ++b) {
        bs[static_cast<std::size_t>(b)] = std::make_unique<TZimAcisSection>();
        TZimAcisSection& s = *bs[static_cast<std::size_t>(b)];
        s.NewBody(static_cast<std::uint64_t>(b));
        for (const auto& r : t.rings[static_cast<std::size_t>(b)])
            s.AddSectionNormal2(r);
        s.EndSection();
    }
}

struct TBuilt {
    std::array<std::unique_ptr<TZimAcisSection>, 3> bs;
    TBuilt() { Sweep(bs); }
};

TBuilt& Built() {
    static TBuilt b;
    return b;
}

void BM_Sweep(benchmark::State& st) {
    // Builds the static rings now; otherwise the first timed sweep would pay for them.
    Track();
    std::size_t faces = 0;
    for (auto _ : st) {
        std::array<std::unique_ptr<TZimAcisSection>, 3> bs;
        Sweep(bs);
        // Reset each time, so the counter shows the faces of one sweep and not a sum over the
        // iterations.
        faces = 0;
        for (auto& b : bs)
            faces += static_cast<std::size_t>(b->BodyFaceCount(0));
        // The builders are freed by hand while the clock stands; left to the array's destructor,
        // that work would fall into the timed part.
        st.PauseTiming();
        for (auto& b : bs)
            b.reset();
        st.ResumeTiming();
    }
    st.counters["faces"] = static_cast<double>(faces);
}
BENCHMARK(BM_Sweep)->Unit(benchmark::kMillisecond);

void BM_SatText(benchmark::State& st) {
    TBuilt& b = Built();
    std::size_t bytes = 0;
    for (auto _ : st) {
        bytes = 0;
        for (auto& s : b.bs) {
            const std::string t = s->SatText();
            bytes += t.size();
            benchmark::DoNotOptimize(t.data());
        }
    }
    // Uses the size from the last iteration for all of them, which holds because the solids do not
    // change between iterations.
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * bytes));
}
BENCHMARK(BM_SatText)->Unit(benchmark::kMillisecond);

// The same coordinates (points, plane frames, curves) with std::to_chars.
void BM_ToChars_SameNumbers(benchmark::State& st) {
    TBuilt& b = Built();
    std::vector<double> values;
    for (auto& s : b.bs) {
        for (int e = 0; e < s->EdgeCount(); ++e) {
            const TAcisEdge& ed = s->Items_Edge(e);
            const TPointX r = ed.Param().Root(), d = ed.Param().Direction();
            // Seven numbers an edge: root, direction and length. They are gathered before the
            // loop, so only the formatting is timed.
            values.insert(values.end(), {r.dX, r.dY, r.dZ, d.dX, d.dY, d.dZ, ed.Len()});
        }
    }
    std::size_t bytes = 0;
    for (auto _ : st) {
        std::string out;
        out.reserve(values.size() * 18);
        // Fifteen digits with sign, point and an exponent such as e-308 take at most 22
        // characters, so the call cannot run out of room and its error code is not looked at.
        char buf[40];
        for (double v : values) {
            const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
            // std::to_chars writes no terminating zero; the returned pointer marks the end of the
            // text.
            out.append(buf, r.ptr);
            out += ' ';
        }
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * bytes));
}
BENCHMARK(BM_ToChars_SameNumbers)->Unit(benchmark::kMillisecond);
KEL_BENCH_RATIO("SAT text beside std::to_chars of the edge numbers", "BM_SatText", "BM_ToChars_SameNumbers");

void BM_GetTinList(benchmark::State& st) {
    TBuilt& b = Built();
    std::size_t tris = 0;
    for (auto _ : st) {
        tris = 0;
        for (auto& s : b.bs) {
            TPolylineList l;
            s->GetTinList(l);
            tris += static_cast<std::size_t>(l.Count());
        }
    }
    st.counters["triangles"] = static_cast<double>(tris);
}
BENCHMARK(BM_GetTinList)->Unit(benchmark::kMillisecond);

// The reference: each face's polyline through its loop, X and Y exchanged,
// triangles kept and other polygons tessellated (the same list).
void BM_GetTinListPerFacePolyline(benchmark::State& st) {
    TBuilt& b = Built();
    std::size_t tris = 0;
    for (auto _ : st) {
        tris = 0;
        for (auto& s : b.bs) {
            TPolylineList l;
            TMakePolyline poly;
            for (int k = 0; k < s->BodyList().Count(); ++k) {
                const TAcisShell* sh = s->BodyList()[k].Lump().Shell();
                // A body without a shell is passed over.
                for (int f = 0; sh && f < sh->FaceCount(); ++f) {
                    poly.Clear();
                    sh->Face(f).FirstLoop()->GetPolyline(poly);
                    poly.ExchangeXY();
                    const auto& p = poly.Points();
                    // A closed triangle arrives as A, B, C, A and is stored as A, B, C. A closed
                    // quadrilateral has five points and so goes to the tessellation.
                    if (p.size() == 4 && p[3] == p[0])
                        l[l.Add()].Points().assign(p.begin(), p.begin() + 3);
                    else
                        TessellatePolygon(poly, l);
                }
            }
            tris += static_cast<std::size_t>(l.Count());
        }
    }
    st.counters["triangles"] = static_cast<double>(tris);
}
BENCHMARK(BM_GetTinListPerFacePolyline)->Unit(benchmark::kMillisecond);
// The pair is registered a second time, so by default the two run in turn: list, reference, list,
// reference.
BENCHMARK(BM_GetTinList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetTinListPerFacePolyline)->Unit(benchmark::kMillisecond);
KEL_BENCH_RATIO("triangle list beside each face's polyline tessellated", "BM_GetTinList",
                "BM_GetTinListPerFacePolyline");

void BM_SaveToFileLux(benchmark::State& st) {
    TBuilt& b = Built();
    // The process number in the name keeps two runs at the same time out of each other's
    // directory.
    const auto dir = std::filesystem::temp_directory_path() / ("kelsolids-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Saves the first of the three solids only, to the same name each time, so every later pass
    // writes over existing files.
    for (auto _ : st)
        b.bs[0]->SaveToFileLux((dir / "track.xyz").string());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveToFileLux)->Unit(benchmark::kMillisecond);

// A crowned road of 2 x 3.5 m with 0.5 m shoulders along a straight line.
TCLMSurface CrownedRoad() {
    TCLMSurface s;
    for (int i = 0; i < 2; ++i) {
        const double sg = i == 0 ? -1 : 1;
        TCLMSide& d = s.Side[static_cast<std::size_t>(i)];
        d.HasSha = d.HasFk = true;
        d.SlopeS = d.SlopeR = -2;
        // Heights follow the 2 % fall set above: 3.5 * 0.02 = 0.07 and 4 * 0.02 = 0.08. Change the
        // slopes and these points together.
        d.R = {TPointX{0, 0, 0}, TPointX{sg * 3.5, -0.07, 0}, TPointX{sg * 4, -0.08, 0}};
    }
    return s;
}

void BM_ClearanceEnvelope(benchmark::State& st) {
    std::vector<double> stations;
    // Both ends are included, which gives 5,001 stations; the five breaks below divide them into
    // four stretches of 2,500 m.
    for (int i = 0; i <= 5000; ++i)
        stations.push_back(i * kPitch);
    const std::vector<double> breaks = {0, 2500, 5000, 7500, 10000};
    TCLMData data;
    data.ResetData(3, 0, 1);
    const TCLMSurface road = CrownedRoad();
    // Holds the road surface by reference, so the surface has to live as long as the callback is
    // used.
    const TCLMStationProc proc = [&](double sta, TCLMStation& s) {
        s.X = sta;
        s.Y = 0;
        s.Dir = 0;
        s.Area = 0;
        s.Surface = road;
        return true;
    };
    int bodies = 0;
    for (auto _ : st) {
        TCLM3DList list;
        MakeCLM3DList(stations, breaks, data, proc, list);
        TZimAcisSection acis;
        PlotCLMAcis(acis, list, 3);
        bodies = acis.BodyCount();
    }
    st.counters["bodies"] = bodies;
}
BENCHMARK(BM_ClearanceEnvelope)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kel
