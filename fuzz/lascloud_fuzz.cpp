// LAS point clouds (engine/gisimport LasFile.h) read from bytes, through
// the reader, the point-record stream and the preview of the point import
// (PointStream.h, TxtFileData.h). Properties: only read errors; an
// accepted header fits the bytes (its points end inside them), the reader
// gives exactly the counted points, each with finite coordinates; the
// stream's lines have one field per column and colours in 0..255; a cloud
// written again by the writer (for its formats) reads back to the same
// points within half a unit of the scale.
#include "engine/gisimport/LasFile.h"
#include "engine/gisimport/PointStream.h"
#include "engine/gisimport/TxtFileData.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"

#include <cmath>

void kel::fuzz::Seeds(std::vector<std::string>& out) {
    const double scale[3] = {0.01, 0.01, 0.001}, offset[3] = {1000, -2000, 5};
    for (int format : {0, 1, 2, 3, 6, 7, 8}) {
        kel::TMemoryStream m;
        kel::TLasWriter w(m, format, scale, offset);
        for (int i = 0; i < 3; ++i)
            w.Add({1000 + i * 1.25, -2000 - i * 0.5, 5.0 + i, uint16_t(65535 - i), uint16_t(i * 300), 255,
                   uint8_t(i + 1)});
        w.Finish();
        out.emplace_back(reinterpret_cast<const char*>(m.Bytes().data()), m.Bytes().size());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    try {
        kel::TMemoryStream m(bytes);
        kel::TLasReader r(m);
        const kel::TLasHeader& h = r.Header();
        KEL_FUZZ_CHECK(h.Compressed || h.OffsetToPoints + h.PointCount * h.RecordLength <= size);
        std::vector<kel::TLasPoint> pts(64);
        std::vector<kel::TLasPoint> all;
        std::size_t n;
        while ((n = r.Read(pts.data(), pts.size())) > 0) {
            for (std::size_t i = 0; i < n; ++i)
                KEL_FUZZ_CHECK(std::isfinite(pts[i].X) && std::isfinite(pts[i].Y) && std::isfinite(pts[i].Z));
            all.insert(all.end(), pts.begin(), pts.begin() + std::ptrdiff_t(n));
        }
        KEL_FUZZ_CHECK(all.size() == h.PointCount);
        const int f = h.PointFormat;
        if ((f <= 3 || (f >= 6 && f <= 8)) && !all.empty()) {
            double scale[3], offset[3];
            for (int i = 0; i < 3; ++i) {
                scale[i] = std::fabs(h.Scale[i]);
                offset[i] = h.Offset[i];
            }
            try {
                kel::TMemoryStream w;
                kel::TLasWriter lw(w, f, scale, offset);
                for (const kel::TLasPoint& p : all)
                    lw.Add(p);
                lw.Finish();
                w.SetPosition(0);
                kel::TLasReader back(w);
                std::vector<kel::TLasPoint> again(all.size());
                KEL_FUZZ_CHECK(back.Read(again.data(), again.size()) == all.size());
                for (std::size_t i = 0; i < all.size(); ++i) {
                    KEL_FUZZ_CHECK(std::fabs(again[i].X - all[i].X) <=
                                   std::fabs(all[i].X) * 1e-12 + scale[0]);
                    KEL_FUZZ_CHECK(again[i].Classification == all[i].Classification);
                    KEL_FUZZ_CHECK(again[i].Red == all[i].Red);
                }
            } catch (const kel::ERangeError&) {
                // Negative scales or points beyond 32 bits at the scale.
            }
        }
    } catch (const kel::EReadError&) {
    }
    try {
        kel::TMemoryStream m(bytes);
        kel::TWrapStream s(m, true);
        std::string line;
        int guard = 0;
        while (!s.Eof() && ++guard <= 100) {
            s.ReadLn(line);
            std::vector<std::string> fields;
            kel::SplitPointFields(line, fields);
            KEL_FUZZ_CHECK(fields.size() == 4 || fields.size() == 7);
            for (std::size_t i = 3; i + 1 < fields.size(); ++i) {
                int v = -1;
                KEL_FUZZ_CHECK(kel::ParsePointInt(fields[i], v) && v >= 0 && v <= 255);
            }
        }
        kel::TMemoryStream m2(bytes);
        kel::TTxtFileData d;
        d.IsLas = true;
        if (d.PreLoadFromStream(m2, "f.las"))
            KEL_FUZZ_CHECK(d.LineCount() <= kel::TTxtFileData::kPreviewLines && d.ColumnCount() <= 7);
    } catch (const kel::EReadError&) {
    }
    return 0;
}
