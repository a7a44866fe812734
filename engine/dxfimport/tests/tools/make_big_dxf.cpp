#include "make_big_dxf.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace kel::dxfbench {

namespace {

// Writes each tag in both forms at once.
class TTwin {
public:
    TTwin(std::string& a, std::string& b) : A(a), B(b) { B.assign("AutoCAD Binary DXF\r\n\x1a\0", 22); }
    void Code(int c) {
        char buf[16];
        const auto r = std::to_chars(buf, buf + 16, c);
        if (c < 10)
            A.append("  ");
        else if (c < 100)
            A.push_back(' ');
        A.append(buf, r.ptr);
        A.append("\r\n");
        B.push_back(static_cast<char>(c & 0xFF));
        B.push_back(static_cast<char>(c >> 8));
    }
    void Str(int c, std::string_view v) {
        Code(c);
        A.append(v);
        A.append("\r\n");
        B.append(v);
        B.push_back('\0');
    }
    void Dbl(int c, double v) {
        Code(c);
        char buf[32];
        const auto r = std::to_chars(buf, buf + 32, v);
        A.append(buf, r.ptr);
        A.append("\r\n");
        char b[8];
        std::memcpy(b, &v, 8);
        B.append(b, 8);
    }
    void I16(int c, int v) {
        Code(c);
        char buf[16];
        const auto r = std::to_chars(buf, buf + 16, v);
        A.append(buf, r.ptr);
        A.append("\r\n");
        const int16_t x = static_cast<int16_t>(v);
        char b[2];
        std::memcpy(b, &x, 2);
        B.append(b, 2);
    }
    void I32(int c, int v) {
        Code(c);
        char buf[16];
        const auto r = std::to_chars(buf, buf + 16, v);
        A.append(buf, r.ptr);
        A.append("\r\n");
        char b[4];
        std::memcpy(b, &v, 4);
        B.append(b, 4);
    }
    void Handle() {
        char buf[24];
        const auto r = std::to_chars(buf, buf + 24, ++H, 16);
        Str(5, std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
    }
    std::string& A;
    std::string& B;
    uint64_t H = 0x100;
};

struct TRng {
    uint64_t s;
    uint32_t Next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(s >> 33);
    }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * (Next() / 4294967296.0); }
};

} // namespace

TBigDxfCounts MakeBigDxf(std::string& ascii, std::string& binary, int32_t entities, uint64_t seed) {
    ascii.clear();
    binary.clear();
    ascii.reserve(static_cast<size_t>(entities) * 240);
    binary.reserve(static_cast<size_t>(entities) * 200);
    TTwin w(ascii, binary);
    TRng rng{seed};
    TBigDxfCounts n;
    auto layer = [&](int i) { return "LAYER_" + std::to_string(i); };
    w.Str(0, "SECTION");
    w.Str(2, "HEADER");
    w.Str(9, "$ACADVER");
    w.Str(1, "AC1024");
    w.Str(9, "$LTSCALE");
    w.Dbl(40, 1.0);
    w.Str(0, "ENDSEC");
    w.Str(0, "SECTION");
    w.Str(2, "TABLES");
    w.Str(0, "TABLE");
    w.Str(2, "LAYER");
    w.Handle();
    w.Str(100, "AcDbSymbolTable");
    w.I16(70, 21);
    for (int i = 0; i <= 20; ++i) {
        w.Str(0, "LAYER");
        w.Handle();
        w.Str(100, "AcDbSymbolTableRecord");
        w.Str(100, "AcDbLayerTableRecord");
        w.Str(2, i == 0 ? std::string("0") : layer(i));
        w.I16(70, 0);
        w.I16(62, 1 + i % 7);
        w.Str(6, "CONTINUOUS");
    }
    w.Str(0, "ENDTAB");
    w.Str(0, "TABLE");
    w.Str(2, "STYLE");
    w.Str(0, "STYLE");
    w.Str(2, "STANDARD");
    w.I16(70, 0);
    w.Dbl(40, 0);
    w.Dbl(41, 1);
    w.Str(0, "ENDTAB");
    w.Str(0, "ENDSEC");
    w.Str(0, "SECTION");
    w.Str(2, "BLOCKS");
    w.Str(0, "BLOCK");
    w.Handle();
    w.Str(100, "AcDbEntity");
    w.Str(8, "0");
    w.Str(100, "AcDbBlockBegin");
    w.Str(2, "MARK");
    w.I16(70, 0);
    w.Dbl(10, 0);
    w.Dbl(20, 0);
    w.Dbl(30, 0);
    w.Str(3, "MARK");
    w.Str(0, "LINE");
    w.Handle();
    w.Str(100, "AcDbEntity");
    w.Str(8, "0");
    w.Str(100, "AcDbLine");
    w.Dbl(10, -1);
    w.Dbl(20, 0);
    w.Dbl(30, 0);
    w.Dbl(11, 1);
    w.Dbl(21, 0);
    w.Dbl(31, 0);
    w.Str(0, "CIRCLE");
    w.Handle();
    w.Str(100, "AcDbEntity");
    w.Str(8, "0");
    w.Str(100, "AcDbCircle");
    w.Dbl(10, 0);
    w.Dbl(20, 0);
    w.Dbl(30, 0);
    w.Dbl(40, 0.5);
    w.Str(0, "ENDBLK");
    w.Handle();
    w.Str(100, "AcDbEntity");
    w.Str(8, "0");
    w.Str(100, "AcDbBlockEnd");
    w.Str(0, "ENDSEC");
    w.Str(0, "SECTION");
    w.Str(2, "ENTITIES");
    for (int32_t e = 0; e < entities; ++e) {
        const int kind = static_cast<int>(rng.Next() % 7);
        const std::string ly = layer(1 + static_cast<int>(rng.Next() % 20));
        const double x = rng.Uniform(-50000, 50000), y = rng.Uniform(-50000, 50000);
        auto head = [&](const char* name, const char* sub) {
            w.Str(0, name);
            w.Handle();
            w.Str(100, "AcDbEntity");
            w.Str(8, ly);
            w.Str(100, sub);
        };
        switch (kind) {
        case 0:
            head("LINE", "AcDbLine");
            w.Dbl(10, x);
            w.Dbl(20, y);
            w.Dbl(30, 0);
            w.Dbl(11, x + rng.Uniform(-50, 50));
            w.Dbl(21, y + rng.Uniform(-50, 50));
            w.Dbl(31, 0);
            ++n.Lines;
            break;
        case 1:
            head("LWPOLYLINE", "AcDbPolyline");
            w.I32(90, 10);
            w.I16(70, 0);
            w.Dbl(43, 0);
            for (int v = 0; v < 10; ++v) {
                w.Dbl(10, x + v * 3.0);
                w.Dbl(20, y + rng.Uniform(-5, 5));
            }
            ++n.Polylines;
            break;
        case 2:
            head("ARC", "AcDbCircle");
            w.Dbl(10, x);
            w.Dbl(20, y);
            w.Dbl(30, 0);
            w.Dbl(40, rng.Uniform(1, 30));
            w.Str(100, "AcDbArc");
            w.Dbl(50, rng.Uniform(0, 180));
            w.Dbl(51, rng.Uniform(180, 360));
            ++n.Arcs;
            break;
        case 3:
            head("CIRCLE", "AcDbCircle");
            w.Dbl(10, x);
            w.Dbl(20, y);
            w.Dbl(30, 0);
            w.Dbl(40, rng.Uniform(1, 30));
            ++n.Circles;
            break;
        case 4:
            head("TEXT", "AcDbText");
            w.Dbl(10, x);
            w.Dbl(20, y);
            w.Dbl(30, 0);
            w.Dbl(40, 2.5);
            w.Str(1, "T" + std::to_string(e));
            w.Dbl(50, rng.Uniform(0, 90));
            w.Str(100, "AcDbText");
            ++n.Texts;
            break;
        case 5:
            head("POINT", "AcDbPoint");
            w.Dbl(10, x);
            w.Dbl(20, y);
            w.Dbl(30, rng.Uniform(0, 100));
            ++n.Points;
            break;
        default:
            head("INSERT", "AcDbBlockReference");
            w.Str(2, "MARK");
            w.Dbl(10, x);
            w.Dbl(20, y);
            w.Dbl(30, 0);
            w.Dbl(50, rng.Uniform(0, 360));
            ++n.Inserts;
            break;
        }
    }
    w.Str(0, "ENDSEC");
    w.Str(0, "EOF");
    return n;
}

} // namespace kel::dxfbench
