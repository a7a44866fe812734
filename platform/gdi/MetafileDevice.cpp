#include "platform/gdi/MetafileDevice.h"

#include "platform/sys/Codec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

namespace kel::gdi {

namespace {

// WMF record functions.
constexpr std::uint16_t META_EOF = 0x0000;
constexpr std::uint16_t META_SETBKMODE = 0x0102;
constexpr std::uint16_t META_SETPOLYFILLMODE = 0x0106;
constexpr std::uint16_t META_SETTEXTCOLOR = 0x0209;
constexpr std::uint16_t META_SETWINDOWORG = 0x020B;
constexpr std::uint16_t META_SETWINDOWEXT = 0x020C;
constexpr std::uint16_t META_SETTEXTALIGN = 0x012E;
constexpr std::uint16_t META_SELECTOBJECT = 0x012D;
constexpr std::uint16_t META_DELETEOBJECT = 0x01F0;
constexpr std::uint16_t META_MOVETO = 0x0214;
constexpr std::uint16_t META_LINETO = 0x0213;
constexpr std::uint16_t META_POLYLINE = 0x0325;
constexpr std::uint16_t META_POLYGON = 0x0324;
constexpr std::uint16_t META_RECTANGLE = 0x041B;
constexpr std::uint16_t META_ELLIPSE = 0x0418;
constexpr std::uint16_t META_SETPIXEL = 0x041F;
constexpr std::uint16_t META_EXTTEXTOUT = 0x0A32;
constexpr std::uint16_t META_CREATEPENINDIRECT = 0x02FA;
constexpr std::uint16_t META_CREATEBRUSHINDIRECT = 0x02FC;
constexpr std::uint16_t META_CREATEFONTINDIRECT = 0x02FB;

class TWmfWriter {
public:
    std::vector<std::uint16_t> Words;
    std::uint32_t MaxRecord = 0;

    void Record(std::uint16_t fn, const std::vector<std::uint16_t>& params) {
        const std::uint32_t size = 3 + std::uint32_t(params.size());
        Words.push_back(std::uint16_t(size & 0xFFFF));
        Words.push_back(std::uint16_t(size >> 16));
        Words.push_back(fn);
        Words.insert(Words.end(), params.begin(), params.end());
        MaxRecord = std::max(MaxRecord, size);
    }
};

std::uint16_t S16(std::int64_t v) {
    return std::uint16_t(std::int16_t(std::clamp<std::int64_t>(v, -32767, 32767)));
}

void PutColor(std::vector<std::uint16_t>& p, TColorRef c) {
    p.push_back(std::uint16_t(c & 0xFFFF));
    p.push_back(std::uint16_t((c >> 16) & 0xFF));
}

void SelectPenAndBrush(TWmfWriter& w, const TGdiRecord& r, bool withBrush) {
    std::vector<std::uint16_t> pen{std::uint16_t(r.penStyle), S16(r.penWidth), 0};
    PutColor(pen, r.penColor);
    w.Record(META_CREATEPENINDIRECT, pen); // object 0
    w.Record(META_SELECTOBJECT, {0});
    std::vector<std::uint16_t> brush{std::uint16_t(withBrush && !r.brushHollow ? 0 : 1)};
    PutColor(brush, withBrush ? r.brushColor : r.penColor);
    brush.push_back(0);
    w.Record(META_CREATEBRUSHINDIRECT, brush); // object 1
    w.Record(META_SELECTOBJECT, {1});
}

void DropObjects(TWmfWriter& w, int count) {
    for (int i = 0; i < count; ++i)
        w.Record(META_DELETEOBJECT, {std::uint16_t(i)});
}

std::vector<std::uint16_t> Points(const std::vector<TGdiPoint>& pts) {
    std::vector<std::uint16_t> p{std::uint16_t(pts.size())};
    for (const TGdiPoint& q : pts) {
        p.push_back(S16(q.x));
        p.push_back(S16(q.y));
    }
    return p;
}

std::vector<std::uint16_t> RectParams(const TGdiRect& rc) {
    return {S16(rc.bottom), S16(rc.right), S16(rc.top), S16(rc.left)};
}

void Text(TWmfWriter& w, const TGdiRecord& r) {
    // Font: a logical font of the recorded description.
    const TLogFontA& lf = r.font;
    std::vector<std::uint16_t> f{S16(lf.lfHeight), S16(lf.lfWidth), S16(lf.lfEscapement),
                                 S16(lf.lfOrientation), S16(lf.lfWeight)};
    const std::uint8_t bytes[8] = {lf.lfItalic,  lf.lfUnderline,     lf.lfStrikeOut,
                                   lf.lfCharSet, lf.lfOutPrecision,  lf.lfClipPrecision,
                                   lf.lfQuality, lf.lfPitchAndFamily};
    for (int i = 0; i < 8; i += 2)
        f.push_back(std::uint16_t(bytes[i] | (bytes[i + 1] << 8)));
    char face[32] = {};
    std::copy(lf.lfFaceName, lf.lfFaceName + 31, face);
    for (int i = 0; i < 32; i += 2)
        f.push_back(std::uint16_t(std::uint8_t(face[i]) | (std::uint8_t(face[i + 1]) << 8)));
    w.Record(META_CREATEFONTINDIRECT, f);
    w.Record(META_SELECTOBJECT, {0});
    std::vector<std::uint16_t> tc;
    PutColor(tc, r.textColor);
    w.Record(META_SETTEXTCOLOR, tc);
    w.Record(META_SETBKMODE, {std::uint16_t(r.bkMode), 0});
    w.Record(META_SETTEXTALIGN, {std::uint16_t(r.textAlign), 0});
    const std::string ansi(ToAnsi(Utf16ToUtf8(r.text)).view());
    std::vector<std::uint16_t> t{S16(r.points[0].y), S16(r.points[0].x), std::uint16_t(ansi.size()), 0};
    for (size_t i = 0; i < ansi.size(); i += 2)
        t.push_back(std::uint16_t(std::uint8_t(ansi[i]) |
                                  (i + 1 < ansi.size() ? std::uint8_t(ansi[i + 1]) << 8 : 0)));
    w.Record(META_EXTTEXTOUT, t);
    DropObjects(w, 1);
}

void Grow(TGdiRect& b, bool& any, int x, int y) {
    if (!any) {
        b = {x, y, x + 1, y + 1};
        any = true;
        return;
    }
    b.left = std::min(b.left, x);
    b.top = std::min(b.top, y);
    b.right = std::max(b.right, x + 1);
    b.bottom = std::max(b.bottom, y + 1);
}

} // namespace

TMetafileDevice::TMetafileDevice(int width, int height, int dpi)
    : TRecordingDevice(width, height, EGdiDeviceKind::Metafile, dpi), FDpi(dpi > 0 ? dpi : 96) {
    FHeader.szlDevice = {width, height};
    FHeader.szlMillimeters = {int(std::lround(width * 25.4 / FDpi)), int(std::lround(height * 25.4 / FDpi))};
    FHeader.szlMicrometers = {int(std::lround(width * 25400.0 / FDpi)),
                              int(std::lround(height * 25400.0 / FDpi))};
}

void TMetafileDevice::Close() {
    TGdiRect b{0, 0, 0, 0};
    bool any = false;
    for (const TGdiRecord& r : Records()) {
        for (const TGdiPoint& p : r.points)
            Grow(b, any, p.x, p.y);
        if (r.hasRect && r.op != EGdiOp::TextOut) {
            Grow(b, any, r.rect.left, r.rect.top);
            Grow(b, any, r.rect.right - 1, r.rect.bottom - 1);
        }
    }
    FHeader.rclBounds = b;
    const auto frame = [&](int v) { return int(std::lround(v * 2540.0 / FDpi)); };
    FHeader.rclFrame = {frame(b.left), frame(b.top), frame(b.right), frame(b.bottom)};
}

std::vector<std::uint8_t> TMetafileDevice::WmfBytes(const TEmfHeaderFields* header) const {
    const TEmfHeaderFields& hd = header ? *header : FHeader;
    TWmfWriter w;
    const TGdiRect& b = hd.rclBounds;
    w.Record(META_SETWINDOWORG, {S16(b.top), S16(b.left)});
    w.Record(META_SETWINDOWEXT, {S16(b.bottom - b.top), S16(b.right - b.left)});
    TGdiPoint pos{0, 0};
    for (const TGdiRecord& r : Records()) {
        switch (r.op) {
        case EGdiOp::LineTo:
            SelectPenAndBrush(w, r, false);
            if (!(r.points[0] == pos))
                w.Record(META_MOVETO, {S16(r.points[0].y), S16(r.points[0].x)});
            w.Record(META_LINETO, {S16(r.points[1].y), S16(r.points[1].x)});
            pos = r.points[1];
            DropObjects(w, 2);
            break;
        case EGdiOp::Polyline:
            SelectPenAndBrush(w, r, false);
            w.Record(META_POLYLINE, Points(r.points));
            DropObjects(w, 2);
            break;
        case EGdiOp::Polygon:
            SelectPenAndBrush(w, r, true);
            w.Record(META_SETPOLYFILLMODE, {std::uint16_t(r.fillMode), 0});
            w.Record(META_POLYGON, Points(r.points));
            DropObjects(w, 2);
            break;
        case EGdiOp::Rectangle:
        case EGdiOp::FillRect:
            SelectPenAndBrush(w, r, true);
            w.Record(META_RECTANGLE, RectParams(r.rect));
            DropObjects(w, 2);
            break;
        case EGdiOp::Ellipse:
            SelectPenAndBrush(w, r, true);
            w.Record(META_ELLIPSE, RectParams(r.rect));
            DropObjects(w, 2);
            break;
        case EGdiOp::SetPixel: {
            std::vector<std::uint16_t> p;
            PutColor(p, r.color);
            p.push_back(S16(r.points[0].y));
            p.push_back(S16(r.points[0].x));
            w.Record(META_SETPIXEL, p);
            break;
        }
        case EGdiOp::TextOut:
            if (!r.points.empty())
                Text(w, r);
            break;
        case EGdiOp::MoveTo:
            pos = r.points[0];
            w.Record(META_MOVETO, {S16(pos.y), S16(pos.x)});
            break;
        default:
            break;
        }
    }
    w.Record(META_EOF, {});
    // Headers.
    const double mm = hd.szlMillimeters.cx > 0 ? hd.szlMillimeters.cx : 1;
    const int inch = int(std::lround(hd.szlDevice.cx / mm * 25.4));
    std::vector<std::uint16_t> place{0xCDD7,
                                     0x9AC6,
                                     0,
                                     S16(b.left),
                                     S16(b.top),
                                     S16(b.right),
                                     S16(b.bottom),
                                     std::uint16_t(std::clamp(inch, 1, 65535)),
                                     0,
                                     0};
    std::uint16_t sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= place[i];
    place.push_back(sum);
    const std::uint32_t total = 9 + std::uint32_t(w.Words.size());
    std::vector<std::uint16_t> head{1,
                                    9,
                                    0x0300,
                                    std::uint16_t(total & 0xFFFF),
                                    std::uint16_t(total >> 16),
                                    2,
                                    std::uint16_t(w.MaxRecord & 0xFFFF),
                                    std::uint16_t(w.MaxRecord >> 16),
                                    0};
    std::vector<std::uint8_t> out;
    for (const auto* part : {&place, &head, &w.Words})
        for (std::uint16_t v : *part) {
            out.push_back(std::uint8_t(v & 0xFF));
            out.push_back(std::uint8_t(v >> 8));
        }
    return out;
}

bool TMetafileDevice::SaveAsWmf(const std::string& fileName, const TEmfHeaderFields* header) const {
    const std::vector<std::uint8_t> bytes = WmfBytes(header);
    const std::string temp = fileName + ".tmp~";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f)
            return false;
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!f) {
            f.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, fileName, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace kel::gdi
