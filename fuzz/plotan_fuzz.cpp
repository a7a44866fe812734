// Plotan's drawing (plot/Plotan.h, PlotanDraw.h) of contexts and elements
// taken from the input: a context set up through the exports or taken as a
// raw record (as callers fill it directly), then lines, polylines, line
// styles, alignment elements, circles, texts and SXF texts on a recording
// device. Properties: every call gives its documented result (-1 done, 0
// rejected); arrays are heap blocks of exactly the stated size, so nothing
// reads past them; the work of one call, counted in device records and
// points, stays bounded; afterwards the context still draws a plain line.
#include "fuzz/FuzzSupport.h"
#include "platform/gdi/RecordingDevice.h"
#include "platform/sys/Codec.h"
#include "plot/PlotanDraw.h"

// The seeds' alignment: the tests' record builder.
#include "alignment/tests/SorvanTestSupport.h"

#include <cmath>
#include <memory>

namespace {

using namespace kel;

// Device work of one call: records and the points they hold. An element
// draws at most 16,384 samples whatever its record says (the count follows
// the device length of its visible part), and a call draws a few elements.
constexpr std::size_t kMaxRecords = 100000;
constexpr std::size_t kMaxPoints = 1000000;

void CheckWork(const gdi::TRecordingDevice& dev, std::size_t recordsBefore) {
    const auto& r = dev.Records();
    KEL_FUZZ_CHECK(r.size() - recordsBefore <= kMaxRecords);
    std::size_t pts = 0;
    for (std::size_t i = recordsBefore; i < r.size(); ++i)
        pts += r[i].points.size();
    KEL_FUZZ_CHECK(pts <= kMaxPoints);
}

bool Result(std::int32_t r) {
    return r == -1 || r == 0;
}

// A NUL-terminated code-page string of exactly its length on the heap.
std::unique_ptr<char[]> CString(const std::string& s) {
    std::unique_ptr<char[]> p(new char[s.size() + 1]);
    std::memcpy(p.get(), s.data(), s.size());
    p[s.size()] = '\0';
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    mgrInitClipRect();
    mgrSetMgrOrg(0, 0);
    mgrSetDotSize(1);
    mgrSetMMLineWidthMode(0);
    gdi::TRecordingDevice dev(800, 600);
    TMgrCtrl ctl{};
    KEL_FUZZ_CHECK(mgrInit(&ctl, &dev) == -1);
    const std::uint8_t how = in.Byte();
    if (how & 1) {
        // The record as a caller may have filled it, device excepted.
        const std::string raw = in.Raw(sizeof ctl);
        std::memcpy(&ctl, raw.data(), raw.size());
        ctl.vphDC = &dev;
        ctl.szFontName[sizeof ctl.szFontName - 1] = '\0';
    } else {
        mgrSetVVPort(&ctl, 800, static_cast<std::int32_t>(in.Range(-600, 600)));
        mgrSetVVSize(&ctl, 200, 150);
        mgrSetScale(&ctl, static_cast<std::int32_t>(in.Range(1, 100000)));
        mgrSetV0Point(&ctl, 0, 0, in.Take<float>(), in.Take<float>(), in.Take<float>());
        mgrSetAxis(&ctl, in.Byte() % 2);
        mgrSetVPort(&ctl, 0, 0, 800, 600);
    }
    for (int step = 0; step < 24 && !in.Empty(); ++step) {
        const std::size_t before = dev.Records().size();
        const std::uint8_t op = in.Byte();
        switch ((op & 0x0F) % 10) {
        case 0: {
            const double v[4] = {in.Take<double>(), in.Take<double>(), in.Take<double>(), in.Take<double>()};
            KEL_FUZZ_CHECK(Result(mgrLine(&ctl, v[0], v[1], v[2], v[3])));
            break;
        }
        case 1: {
            const int n = static_cast<int>(in.Range(0, 64));
            std::unique_ptr<TMgrPointX[]> pts(new TMgrPointX[static_cast<std::size_t>(std::max(n, 1))]);
            for (int i = 0; i < n; ++i)
                pts[static_cast<std::size_t>(i)] = {in.Take<float>(), in.Take<float>(), 0};
            const bool polygon = op & 0x10;
            KEL_FUZZ_CHECK(
                Result(polygon ? mgrPolygon_Fill(&ctl, n, pts.get()) : mgrPolyline(&ctl, n, pts.get())));
            break;
        }
        case 2: {
            const int n = static_cast<int>(in.Range(0, 10));
            std::unique_ptr<double[]> len(new double[static_cast<std::size_t>(std::max(n, 1))]);
            for (int i = 0; i < n; ++i)
                len[static_cast<std::size_t>(i)] = in.Take<float>();
            KEL_FUZZ_CHECK(Result(mgrSXFLineStyle(&ctl, in.Take<std::int8_t>(), n, len.get())));
            break;
        }
        case 3: {
            KEL_FUZZ_CHECK(Result(mgrLineStyle(&ctl, in.Take<std::int8_t>(), in.Take<float>(),
                                               in.Take<float>(), in.Take<float>())));
            break;
        }
        case 4:
        case 5: {
            TSENKEId e{};
            e.mode = in.Byte() % 16;
            e.x1 = in.Take<float>();
            e.y1 = in.Take<float>();
            e.s1 = in.Take<float>();
            e.rs = in.Take<float>();
            e.para = in.Take<float>();
            e.re = in.Take<float>();
            e.len = in.Take<float>();
            THEIKOUd o{};
            o.SetData(in.Take<float>(), in.Take<float>(), in.Take<float>(), in.Take<float>());
            const double a = in.Take<float>(), b = in.Take<float>();
            const THEIKOUd* off = (op & 0x10) ? &o : nullptr;
            if ((op & 0x0F) == 4)
                KEL_FUZZ_CHECK(Result(mgrOrvLine2(&ctl, &e, off)));
            else
                KEL_FUZZ_CHECK(Result(mgrOrvLine2r(&ctl, &e, off, a, b)));
            break;
        }
        case 6: {
            const double x = in.Take<float>(), y = in.Take<float>(), r = in.Take<float>();
            const double s = in.Take<float>(), t = in.Take<float>();
            KEL_FUZZ_CHECK(Result(mgrCircle(&ctl, x, y, r, s, t, in.Byte() % 3)));
            break;
        }
        case 7: {
            static const AnsiString face = ToAnsi("ＭＳ ゴシック"); // faces are code-page bytes
            mgrPrintStyle(&ctl, face.c_str(), in.Take<float>(), in.Take<float>());
            mgrPrintAngle(&ctl, in.Take<float>());
            mgrSetStrBase(&ctl, in.Byte() % 12);
            const double x = in.Take<float>(), y = in.Take<float>();
            auto text = CString(in.Bytes(80));
            KEL_FUZZ_CHECK(Result(mgrPrint(&ctl, x, y, text.get())));
            break;
        }
        case 9: {
            // Main lines of an alignment record: raw rows as the files hold them.
            std::vector<TTeskSYU_DATA> rows(static_cast<std::size_t>(in.Byte() % 7));
            for (auto& row : rows)
                std::memcpy(&row, in.Raw(sizeof row).append(sizeof row, '\0').data(), sizeof row);
            TTeskSYU syu;
            std::memset(&syu, 0, sizeof syu);
            syu.nn = static_cast<std::int32_t>(rows.size());
            syu.data = rows.empty() ? nullptr : rows.data();
            syu.ssta = in.Take<float>();
            syu.esta = in.Take<float>();
            const double a = in.Take<float>(), b = in.Take<float>();
            mgrSyuLineEx(&ctl, &syu, nullptr, a, b, in.Byte() & 7);
            break;
        }
        default: {
            // An SXF text feature: the string field may lack its NUL.
            std::unique_ptr<TText_Struct> t(new TText_Struct);
            const std::string raw = in.Raw(sizeof(TText_Struct));
            std::memset(t.get(), 0, sizeof(TText_Struct));
            std::memcpy(t.get(), raw.data(), raw.size());
            KEL_FUZZ_CHECK(Result(mgrSxfPrint(&ctl, t.get())));
            break;
        }
        }
        CheckWork(dev, before);
        // Keep the record count of one input small.
        if (dev.Records().size() > 100000)
            dev.Clear();
    }
    // The context is still usable: a plain line draws.
    mgrLineStyle(&ctl, 0, 0, 0, 0);
    ctl.nModeFlag = 0;
    KEL_FUZZ_CHECK(mgrLine(&ctl, 0, 0, 1, 1) == -1);
    mgrInitClipRect();
    mgrSetMgrOrg(0, 0);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    // A context made by the exports, then one call of each kind.
    SeedWriter w;
    w.Byte(0).Put<std::uint32_t>(0).Put<std::uint32_t>(499).Put<float>(0).Put<float>(0).Put<float>(0).Byte(0);
    w.Byte(0).Put<double>(0).Put<double>(0).Put<double>(50).Put<double>(40);
    w.Byte(1).Put<std::uint32_t>(4);
    for (float v : {0.f, 0.f, 10.f, 0.f, 10.f, 10.f, 0.f, 10.f})
        w.Put(v);
    w.Byte(2).Put<std::uint32_t>(2).Put<float>(2).Put<float>(1).Put<std::int8_t>(2);
    w.Byte(3).Put<std::int8_t>(1).Put<float>(3).Put<float>(1).Put<float>(0);
    for (std::uint8_t op : {4, 0x14, 5}) {
        w.Byte(op).Byte(3);
        for (float v : {10.f, 20.f, 0.5f, 0.f, 60.f, 150.f, 24.f, 0.f, 2.f, 24.f, 3.5f, 2.f, 20.f})
            w.Put(v);
    }
    w.Byte(6).Put<float>(30).Put<float>(30).Put<float>(12).Put<float>(0).Put<float>(3).Byte(0);
    w.Byte(7).Put<float>(3).Put<float>(0).Put<float>(0.3f).Byte(1).Put<float>(5).Put<float>(5).Bytes(
        "\x91\xaa\x93\x5f No.1", 80);
    TText_Struct t{};
    std::memcpy(t.str, "\x95\x9d\x88\xf5 3.50", 10);
    t.text_x = 5;
    t.text_y = 5;
    t.height = 3;
    t.width = 3;
    t.spc = 0.5;
    t.angle = 30;
    t.b_pnt = 5;
    t.direct = 1;
    w.Byte(8).Put(t);
    {
        // Main lines of an alignment built by the tests' record builder.
        using namespace kel::testing;
        TestAlignment a;
        a.Build({10, 10, 0.4}, 0, {Straight(20), Clothoid(30, 0, 80), Arc(80, 25), Straight(10)});
        w.Byte(9).Byte(static_cast<std::uint8_t>(a.rows.size()));
        for (const auto& row : a.rows)
            w.Put(row);
        w.Put<float>(static_cast<float>(a.syu.ssta))
            .Put<float>(static_cast<float>(a.syu.esta))
            .Put<float>(0)
            .Put<float>(0)
            .Byte(7);
    }
    out.push_back(w.Str());
    // The same calls on a context record as the exports left it.
    gdi::TRecordingDevice dev(800, 600);
    TMgrCtrl ctl{};
    mgrInit(&ctl, &dev);
    mgrSetVVPort(&ctl, 800, 600);
    mgrSetVVSize(&ctl, 200, 150);
    mgrSetScale(&ctl, 500);
    mgrSetVPort(&ctl, 0, 0, 800, 600);
    SeedWriter r;
    r.Byte(1).Put(ctl);
    out.push_back(r.Str() + w.Str().substr(1 + 4 + 4 + 12 + 1));
}

} // namespace kel::fuzz
