/*
 * Holds a raster image with its placement in real coordinates, loads and saves both as one block,
 * and converts between pixels and real positions. Loading fills a separate object and takes it
 * over after the last read, keeping the raw block so that SaveDibzData can write it back as it
 * was. Two pixel points and their real points define the placement, and CalcParam derives base
 * angle and resolution from them. ChangeParam caches bai, ss and its sine and cosine; GetBoundRect
 * and GetBmpArea use that cache, while the coordinate conversions compute from FData.
 */
#include "engine/raster/KelDibz.h"

#include "core/base/DMGeoInfo.h"
#include "core/values/ToleranceMath.h"
#include "engine/raster/KelLzss.h"
#include "engine/raster/RngCoderStream.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace kel {

namespace {

// Compared with the first 8 bytes of a block; the coding number follows at byte 8 of the 16-byte
// head.
constexpr char kMagic[8] = {'K', 'e', 'l', 'D', 'I', 'B', 'Z', 0x1A};

double Dist(double x1, double y1, double x2, double y2) {
    return std::hypot(x2 - x1, y2 - y1);
}

// A read-only stream over bytes it does not own: a block is decoded where
// it lies, without a copy.
class TByteViewStream : public TStream {
public:
    // The bytes must outlive the stream, which keeps just the pointer.
    TByteViewStream(const uint8_t* data, size_t size) : FData(data), FSize(int64_t(size)) {}
    int64_t Read(void* Buffer, int64_t Count) override {
        // A seek may have gone past the end, so the position is tested before the subtraction
        // below. A read across the end gives the shorter count.
        if (Count <= 0 || FPosition < 0 || FPosition >= FSize)
            return 0;
        const int64_t n = std::min(Count, FSize - FPosition);
        std::memcpy(Buffer, FData + FPosition, size_t(n));
        FPosition += n;
        return n;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
        const int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : FSize;
        // Held at 0 at the low end but free to pass the size, where Read returns 0.
        FPosition = std::max<int64_t>(base + Offset, 0);
        return FPosition;
    }
    int64_t Size() override { return FSize; }
    const uint8_t* Memory() const noexcept { return FData; }

private:
    const uint8_t* FData;
    int64_t FSize;
    int64_t FPosition = 0;
};

// The stream's bytes when it holds them in memory (null otherwise).
const uint8_t* InPlaceBytes(TStream& S) {
    // Both branches give the first byte of the stream, not the current position; callers add the
    // position themselves.
    if (auto* m = dynamic_cast<TMemoryStream*>(&S))
        return m->Memory();
    if (auto* v = dynamic_cast<TByteViewStream*>(&S))
        return v->Memory();
    return nullptr;
}

// Reads a BMP stream at the stream position into image; the stream moves
// past it.
void LoadBmpFromStream(TStream& S, TKelDib& image) {
    const int64_t left = BytesLeft(S);
    // A BMP file header alone takes 14 bytes.
    if (left < 14)
        throw EReadError("ビットマップイメージが読めません");
    const int64_t start = S.Position();
    TKelDib fresh;
    size_t used = 0;
    if (const uint8_t* m = InPlaceBytes(S)) {
        // Read in place: an aerial photo is hundreds of megabytes.
        used = fresh.LoadFromBytes(m + start, static_cast<size_t>(left));
    } else {
        std::vector<uint8_t> bytes(static_cast<size_t>(left));
        S.ReadBuffer(bytes.data(), left);
        used = fresh.LoadFromBytes(bytes.data(), bytes.size());
    }
    // Reading in place moved nothing and ReadBuffer ran to the end, so the position is set from
    // the bytes the image really used. What follows, such as the z-order byte, can then be read.
    S.SetPosition(start + int64_t(used));
    image = std::move(fresh);
}

// The image's BMP stream (as SaveToBytes gives it) written row by row,
// without a copy of the whole.
void WriteBmpTo(const TKelDib& image, TStream& S) {
    const std::vector<uint8_t> head = image.BmpHeaderBytes();
    S.WriteBuffer(head.data(), int64_t(head.size()));
    const int64_t stride = image.Empty() ? 0 : image.Stride();
    // BMP rows are stored from the bottom up, so the last row goes out first. An empty image has
    // stride 0 and writes no rows.
    for (int y = image.Height() - 1; stride > 0 && y >= 0; --y)
        S.WriteBuffer(image.ScanLine(y), stride);
}

void LoadBmpFromBytes(const std::vector<uint8_t>& bytes, TKelDib& image) {
    if (bytes.size() < 14)
        throw EReadError("ビットマップイメージが読めません");
    TKelDib fresh;
    fresh.LoadFromBytes(bytes.data(), bytes.size());
    image = std::move(fresh);
}

// The LZSS-coded image: the rest of the stream, fileSize bytes unpacked.
void LoadLzssImage(TStream& S, int32_t fileSize, TKelDib& image) {
    const int64_t left = BytesLeft(S);
    // The sign is tested first because the cast would turn -1 into a huge number. The upper bound
    // keeps a damaged size from causing a huge allocation.
    if (fileSize < 0 || uint64_t(fileSize) > TKelLzss::MaxDecodedSize(uint64_t(left)))
        throw EReadError("圧縮データが壊れています");
    // No length is stored for the coded data, so it takes all that is left, and nothing can follow
    // it in the stream.
    std::vector<uint8_t> coded(static_cast<size_t>(left));
    if (left > 0)
        S.ReadBuffer(coded.data(), left);
    LoadBmpFromBytes(TKelLzss::Decode(coded.data(), coded.size(), size_t(fileSize)), image);
}

// The range-coded image; the stream is left right after the coded bytes.
void LoadRngImage(TStream& S, TKelDib& image) {
    TRngDecoderStream dec;
    const int64_t left = BytesLeft(S);
    dec.Init(S);
    // A coded byte can stand for a few hundred bytes at the most.
    const int64_t n = dec.CodedSize();
    // With 1000 bytes left the limit is 1000 * 512 + 4096 = 516096; however long the input, it
    // does not pass 1 GiB.
    if (n < 0 || n > std::min<int64_t>(left * 512 + 4096, int64_t(1) << 30))
        throw EReadError("圧縮データが壊れています");
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    if (n > 0)
        dec.Read(bytes.data(), n);
    dec.Finish();
    // Asked after Finish, so that an error from either step is seen before the bytes are parsed as
    // a BMP.
    if (dec.Error() != 0)
        throw EReadError("圧縮データが壊れています");
    LoadBmpFromBytes(bytes, image);
}

// An indexed image becomes 24 bits through its colour table; the mask goes
// along.
void ExpandTo24(TKelDib& image) {
    TKelDib wide(image.Width(), image.Height(), 24);
    wide.SetMaskEnabled(image.MaskEnabled());
    if (image.HasMaskData())
        wide.UseMaskData();
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            wide.SetPixel(x, y, GetPixel_TColor(image, x, y));
            // Just the cleared mask entries are copied; the others stay as UseMaskData set them.
            if (!image.GetMaskData(x, y))
                wide.SetMaskData(x, y, false);
        }
    image = std::move(wide);
}

// A value truncated to an integer, NaN as 0 and held to +-2e9, so that the
// pixel arithmetic of a raster with a damaged placement stays defined.
int32_t SaturatedInt(double v) {
    const double t = std::trunc(v);
    // NaN is the one value unequal to itself. Casting a double outside int32 is undefined, so the
    // limits are tested before the cast; 2e9 lies below 2147483647 and leaves room for small sums.
    if (!(t == t))
        return 0;
    return t > 2e9 ? int32_t(2000000000) : t < -2e9 ? int32_t(-2000000000) : int32_t(t);
}

} // namespace

TKelDibz::TKelDibz() {
    InitDibzData(0);
}

void TKelDibz::InitDibzData(int32_t flg) {
    Touch();
    FData = TKelDibzData{};
    FData.Magni = 1.0;
    FData.Scale = 1;
    FData.Dpi = 96.0;
    FData.BmpDpi = 96.0;
    FData.bkColor = 1;
    FData.GrayScale = 1;
    FData.Ratio_y = 1.0;
    FData.BrightIdx = 10;
    FPosFlg = false;
    FZOrder = 0;
    // Flag 0 also replaces the image, by a single pixel of the same depth, or of 24 bits when the
    // depth is not in the list. Other values keep the image.
    if (flg == 0) {
        const int bits = FOrgDib.BitCount();
        FOrgDib = TKelDib(1, 1, bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32 ? bits : 24);
    }
}

// FMonoColor is not copied, which is why LoadDibzStream hands it to its working object separately.
// Null leaves the object as it is.
void TKelDibz::CopyDibz(const TKelDibz* src) {
    if (!src)
        return;
    FOrgDib = src->FOrgDib;
    FPosFlg = src->FPosFlg;
    FData = src->FData;
    bai = src->bai;
    ss = src->ss;
    SinValue_ss = src->SinValue_ss;
    CosValue_ss = src->CosValue_ss;
    std::memcpy(FSxfRect, src->FSxfRect, sizeof FSxfRect);
    FOrgFileName = src->FOrgFileName;
    FZOrder = src->FZOrder;
    FLoadedBytes = src->FLoadedBytes;
}

// Replaces a stored 0 for good and so is not const; the const methods put in 1.0 locally and leave
// the record alone.
double TKelDibz::Ratio_y() noexcept {
    if (FData.Ratio_y == 0) {
        Touch();
        FData.Ratio_y = 1.0;
    }
    return FData.Ratio_y;
}

bool TKelDibz::LoadDibzData(TStream& S) {
    return LoadDibzStream(S, true);
}

bool TKelDibz::LoadDibzData(const uint8_t* data, size_t size, bool keepBytes) {
    TByteViewStream s(data, size);
    return LoadDibzStream(s, keepBytes);
}

// Accepts three layouts: a block with the signature head, a plain BMP, and a headless record with
// an LZSS image. All reading goes into fresh, so an exception leaves this object unchanged. A
// plain BMP brings no placement; the present one stays, because fresh starts as a copy.
bool TKelDibz::LoadDibzStream(TStream& S, bool keepBytes) {
    TKelDibz fresh;
    fresh.CopyDibz(this);
    fresh.FMonoColor = FMonoColor;
    const int64_t p = S.Position();
    uint8_t head[16] = {};
    bool current = false;
    int32_t version = 0;
    if (BytesLeft(S) >= 16) {
        S.ReadBuffer(head, 16);
        std::memcpy(&version, head + 8, 4);
        // The number doubles as the image coding: 0 is BMP, 1 LZSS and 2 the range coder.
        current = std::memcmp(head, kMagic, 8) == 0 && version >= 0 && version <= 2;
    }
    const auto readPlacement = [&](int32_t coding) {
        uint8_t flag = 0;
        S.ReadBuffer(&flag, 1);
        TKelDibzData rec;
        S.ReadBuffer(&rec, sizeof rec);
        fresh.FPosFlg = flag != 0;
        fresh.FData = rec;
        // Saved here because ChangeParam below overwrites all three.
        const double angle = rec.Angle, magni = rec.Magni;
        const int32_t scale = rec.Scale;
        if (coding == 1)
            LoadLzssImage(S, rec.FileSize, fresh.FOrgDib);
        else if (coding == 2)
            LoadRngImage(S, fresh.FOrgDib);
        else
            LoadBmpFromStream(S, fresh.FOrgDib);
        // Equal resolutions make their ratio in OutFactor 1. ChangeParam then caches sine and
        // cosine for BAngle alone; the stored Angle, Magni and Scale go back into FData without
        // entering the cache.
        fresh.FData.Dpi = fresh.FData.BmpDpi;
        fresh.ChangeParam(0, fresh.FData.BAngle, 1.0, 1, 0.0);
        fresh.FData.Angle = angle;
        fresh.FData.Magni = magni;
        fresh.FData.Scale = scale;
        // The z-order byte can be absent, and FZOrder then keeps the value copied from this
        // object. That is so after an LZSS image, which uses up the stream.
        if (!IsStreamEnd(S))
            S.ReadBuffer(&fresh.FZOrder, 1);
    };
    if (current) {
        readPlacement(version);
    } else {
        S.SetPosition(p);
        if (BytesLeft(S) < 14)
            throw EReadError("画像データが短すぎます");
        uint8_t bm[2];
        S.ReadBuffer(bm, 2);
        S.SetPosition(p);
        if (bm[0] == 'B' && bm[1] == 'M')
            LoadBmpFromStream(S, fresh.FOrgDib);
        else
            readPlacement(1);
    }
    // Reset whatever the record held, so these three do not come from the block.
    fresh.FData.bkColor = 1;
    fresh.FData.GrayScale = 1;
    fresh.FData.BrightIdx = 10;
    // The bytes of the block, kept for an unchanged save.
    std::shared_ptr<const std::vector<uint8_t>> kept;
    const int64_t end = S.Position();
    if (keepBytes && end > p) {
        auto bytes = std::make_shared<std::vector<uint8_t>>();
        if (const uint8_t* m = InPlaceBytes(S)) {
            bytes->assign(m + p, m + end);
        } else {
            bytes->resize(size_t(end - p));
            S.SetPosition(p);
            S.ReadBuffer(bytes->data(), int64_t(bytes->size()));
        }
        // Leaves the stream right after the block on both paths, so that a caller can go on
        // reading.
        S.SetPosition(end);
        kept = std::move(bytes);
    }
    // The image moves over; the rest is copied.
    TKelDib image = std::move(fresh.FOrgDib);
    // With the image moved out and an empty one in its place, CopyDibz below copies no large pixel
    // buffer.
    fresh.FOrgDib = TKelDib();
    fresh.FLoadedBytes.reset();
    CopyDibz(&fresh);
    FOrgDib = std::move(image);
    // Set last, because CopyDibz has just overwritten it with the null pointer of fresh. With
    // keepBytes false it stays null, and the next save encodes the image anew.
    FLoadedBytes = std::move(kept);
    return true;
}

bool TKelDibz::SaveDibzData(TStream& S) const {
    if (FLoadedBytes) {
        S.WriteBuffer(FLoadedBytes->data(), int64_t(FLoadedBytes->size()));
        return true;
    }
    // Images under 24 bits are range coded; deeper ones go out as a plain BMP.
    return SaveDibzDataCoded(S, FOrgDib.BitCount() < 24 ? 2 : 0);
}

// Tells the length that SaveDibzData will write, or -1 when it cannot be known beforehand, as with
// a range-coded image. The sum follows the layout of coding 0: head, flag, record, BMP, z-order
// byte.
int64_t TKelDibz::DibzDataSize() const {
    if (FLoadedBytes)
        return int64_t(FLoadedBytes->size());
    if (FOrgDib.Empty() || FOrgDib.BitCount() < 24)
        return -1;
    return 16 + 1 + int64_t(sizeof(TKelDibzData)) + int64_t(FOrgDib.BmpSize()) + 1;
}

bool TKelDibz::SaveDibzDataCoded(TStream& S, int32_t coding) const {
    if (FOrgDib.Empty())
        throw EInOutError("ビットマップイメージがありません。");
    if (coding < 0 || coding > 2)
        throw EInOutError("未対応の画像符号化です");
    TKelDibzData rec = FData;
    // The unpacked BMP size, for the coded forms too; LoadLzssImage needs it to know how much to
    // unpack.
    rec.FileSize = static_cast<int32_t>(FOrgDib.BmpSize());
    std::memset(rec.dummy, 0, sizeof rec.dummy);
    uint8_t head[16] = {};
    std::memcpy(head, kMagic, 8);
    std::memcpy(head + 8, &coding, 4);
    S.WriteBuffer(head, 16);
    const uint8_t flag = FPosFlg ? 1 : 0;
    S.WriteBuffer(&flag, 1);
    S.WriteBuffer(&rec, sizeof rec);
    if (coding == 2) {
        TRngEncderStream enc;
        // The encoder gets the full length up front, and it is ended before the z-order byte goes
        // to the same stream.
        enc.Init(rec.FileSize, S);
        WriteBmpTo(FOrgDib, enc);
        enc.EndEncode();
        if (enc.Error() != 0)
            throw EWriteError("画像データを書き込めません");
    } else if (coding == 1) {
        const std::vector<uint8_t> bmp = FOrgDib.SaveToBytes();
        const std::vector<uint8_t> z = TKelLzss::Encode(bmp.data(), bmp.size());
        if (!z.empty())
            S.WriteBuffer(z.data(), int64_t(z.size()));
        return true; // the coded image runs to the end of the block
    } else {
        WriteBmpTo(FOrgDib, S);
    }
    S.WriteBuffer(&FZOrder, 1);
    return true;
}

// Writes the headless layout that LoadDibzStream tries last. Its first byte is the flag, 0 or 1,
// so it cannot be taken for the 'K' of the signature or the 'B' of a BMP.
bool TKelDibz::SaveDibzData_V100(TStream& S) const {
    if (FOrgDib.Empty())
        throw EInOutError("ビットマップイメージがありません。");
    const std::vector<uint8_t> bmp = FOrgDib.SaveToBytes();
    TKelDibzData rec = FData;
    rec.FileSize = static_cast<int32_t>(bmp.size());
    std::memset(rec.dummy, 0, sizeof rec.dummy);
    const uint8_t flag = FPosFlg ? 1 : 0;
    S.WriteBuffer(&flag, 1);
    S.WriteBuffer(&rec, sizeof rec);
    const std::vector<uint8_t> z = TKelLzss::Encode(bmp.data(), bmp.size());
    if (!z.empty())
        S.WriteBuffer(z.data(), int64_t(z.size()));
    return true;
}

// With baseFlg 0, angle0 becomes the base angle, the extra angle is cleared and bai is magni0
// alone. Otherwise angle0 adds to BAngle and bai includes OutFactor: magni 2, scale 4 and equal
// resolutions give 2 * 0.25 = 0.5. A dpi of 0 or less keeps the present one. FData is filled first
// because OutFactor reads it.
bool TKelDibz::ChangeParam(int32_t baseFlg, double angle0, double magni0, int32_t scale0, double dpi) {
    Touch();
    if (dpi > 0)
        FData.Dpi = dpi;
    FData.Angle = angle0;
    FData.Scale = scale0;
    FData.Magni = magni0;
    if (baseFlg == 0) {
        FData.BAngle = angle0;
        FData.Angle = 0;
        bai = magni0;
        ss = angle0;
    } else {
        bai = FData.Magni * OutFactor();
        ss = FData.Angle + FData.BAngle;
    }
    SinValue_ss = std::sin(ss);
    CosValue_ss = std::cos(ss);
    return true;
}

// Scale 0 counts as 1 and BmpDpi 0 drops the ratio, so neither divides by zero. Scale 2 with Dpi
// 300 and BmpDpi 600 gives 0.5 * 0.5 = 0.25.
double TKelDibz::OutFactor() const {
    const double scale = FData.Scale != 0 ? FData.Scale : 1;
    return FData.BmpDpi != 0 ? (1.0 / scale) * (FData.Dpi / FData.BmpDpi) : 1.0 / scale;
}

TKelDibz::TPlaceInfo TKelDibz::CalcPlaceInfo() const {
    const double k = OutFactor();
    const double dr =
        Dist(FData.RealPos[0][0], FData.RealPos[0][1], FData.RealPos[1][0], FData.RealPos[1][1]);
    const double dp = Dist(FData.PixPos[0].X, FData.PixPos[0].Y, FData.PixPos[1].X, FData.PixPos[1].Y);
    // Real length of one output pixel before Magni. It is not finite when the two pixel points
    // coincide.
    const double f = std::fabs(dr / (dp * k));
    const double s = std::sin(FData.BAngle + FData.Angle), c = std::cos(FData.BAngle + FData.Angle);
    const double W = FOrgDib.Width(), H = FOrgDib.Height();
    const double ry = FData.Ratio_y != 0 ? FData.Ratio_y : 1.0;
    const double A = W * k, B = H * k * ry;
    // Size of the upright box around the turned image. At k 1 a 100 x 50 image turned by a quarter
    // gives 50 x 100, and pixel (0, 0) lands at floor(24.5 + 25) = 49 and floor(-49.5 + 50) = 0,
    // the top right corner.
    const double cx = std::trunc(std::fabs(c * A) + std::fabs(-s * B) + 0.5);
    const double cy = std::trunc(std::fabs(s * A) + std::fabs(c * B) + 0.5);
    // The turn goes around the image centre, and the 0.5 takes the middle of the pixel.
    const double a = (FData.PixPos[0].X - W / 2 + 0.5) * k, b = (FData.PixPos[0].Y - H / 2 + 0.5) * k * ry;
    return {f, std::floor(a * c - b * s + cx / 2), std::floor(a * s + b * c + cy / 2)};
}

void TKelDibz::PixToXy(int32_t ix, int32_t iy, double& dx, double& dy) const {
    const TPlaceInfo pi = CalcPlaceInfo();
    const double m = FData.Magni != 0 ? FData.Magni : 1;
    const double u = (ix / m - pi.px) * pi.f, v = (iy / m - pi.py) * pi.f;
    // Just Angle is undone, because BAngle already lines the image up with the real axes. At Angle
    // 0 the first real coordinate falls as iy grows and the second rises with ix.
    const double ca = std::cos(FData.Angle), sa = std::sin(FData.Angle);
    dx = FData.RealPos[0][0] - v * ca + u * sa;
    dy = FData.RealPos[0][1] + v * sa + u * ca;
}

void TKelDibz::XyToPix(double dx, double dy, int32_t& ix, int32_t& iy) const {
    const TPlaceInfo pi = CalcPlaceInfo();
    const double a = (dx - FData.RealPos[0][0]) / pi.f, b = (dy - FData.RealPos[0][1]) / pi.f;
    const double ca = std::cos(FData.Angle), sa = std::sin(FData.Angle);
    // Inverse of the turn in PixToXy: b * ca + a * sa gives back its u, and b * sa - a * ca its v,
    // both in output pixels.
    const double gx = pi.px + b * ca + a * sa, gy = pi.py + b * sa - a * ca;
    // A zero f makes these infinite or NaN, which SaturatedInt turns into defined integers.
    ix = SaturatedInt(gx * FData.Magni + 0.5);
    iy = SaturatedInt(gy * FData.Magni + 0.5);
}

// Moves the pixel into the turned image by the formula CalcPlaceInfo uses for PixPos[0], so the
// two must change together. With Magni 1, PixPos[0] comes out as RealPos[0].
void TKelDibz::OrgPixToXy(int32_t ix, int32_t iy, double& dx, double& dy) const {
    const double k = OutFactor();
    const double W = FOrgDib.Width(), H = FOrgDib.Height();
    const double ry = FData.Ratio_y != 0 ? FData.Ratio_y : 1.0;
    const double s = std::sin(FData.BAngle + FData.Angle), c = std::cos(FData.BAngle + FData.Angle);
    const double A = W * k, B = H * k * ry;
    const double cx = std::trunc(std::fabs(c * A) + std::fabs(-s * B) + 0.5);
    const double cy = std::trunc(std::fabs(s * A) + std::fabs(c * B) + 0.5);
    const double a = (ix - W / 2 + 0.5) * k, b = (iy - H / 2 + 0.5) * k * ry;
    PixToXy(SaturatedInt(std::floor(a * c - b * s + cx / 2)),
            SaturatedInt(std::floor(a * s + b * c + cy / 2)), dx, dy);
}

TPointXY TKelDibz::GetRectPoint() const {
    const double m = FData.Magni * OutFactor();
    const double ry = FData.Ratio_y != 0 ? FData.Ratio_y : 1.0;
    return {FOrgDib.Width() * m, FOrgDib.Height() * m * ry};
}

gdi::TGdiSize TKelDibz::GetBoundRect() const {
    const TPointXY r = GetRectPoint();
    // A 100 x 50 rectangle turned by 30 degrees gives 86.6 + 25 + 0.5, so 112 wide, and 50 + 43.3
    // + 0.5, so 93 high.
    const double cx = std::trunc(std::fabs(CosValue_ss * r.dX) + std::fabs(-SinValue_ss * r.dY) + 0.5);
    const double cy = std::trunc(std::fabs(SinValue_ss * r.dX) + std::fabs(CosValue_ss * r.dY) + 0.5);
    // The cap of 1e9 lets two such sizes be added without overflowing int32.
    const auto size = [](double v) { return std::clamp(SaturatedInt(v), int32_t(0), int32_t(1000000000)); };
    return {size(cx), size(cy)};
}

TPointXY TKelDibz::GetLeftTop() const {
    if (!FPosFlg)
        return {0, 0};
    double x = 0, y = 0;
    PixToXy(0, 0, x, y);
    return {x, y};
}

void TKelDibz::SetWorldFileParam(double x, double y, double xFact, double yFact) {
    // The negated test refuses NaN as well. yFact is not used after it, as pixels are taken to be
    // square.
    if (!(std::fabs(std::fabs(xFact) - std::fabs(yFact)) < 0.001))
        return;
    Touch();
    const int w = FOrgDib.Width(), h = FOrgDib.Height();
    FData.PixPos[0] = {0, 0};
    FData.PixPos[1] = {w - 1, h - 1};
    // x and y change places, since RealPos holds the vertical coordinate first. With h 50, y 2000
    // and xFact 0.5 the last row gets 2000 - 24.5 = 1975.5.
    FData.RealPos[0][0] = y;
    FData.RealPos[0][1] = x;
    FData.RealPos[1][0] = y + (1 - h) * xFact;
    FData.RealPos[1][1] = x + (w - 1) * xFact;
    FPosFlg = true;
    // The points and FPosFlg stay set when CalcParam throws.
    try {
        CalcParam();
    } catch (const std::exception&) {
    }
}

void TKelDibz::SetWorldFileParam(double x, double y, double xPitX, double xPitY, double, double) {
    Touch();
    // One step along the row gives both scale and direction. The column steps in the last two
    // arguments are not used, so columns are taken as perpendicular with the same spacing.
    FData.PixPos[0] = {0, 0};
    FData.PixPos[1] = {1, 0};
    FData.RealPos[0][0] = y;
    FData.RealPos[0][1] = x;
    FData.RealPos[1][0] = y + xPitY;
    FData.RealPos[1][1] = x + xPitX;
    FPosFlg = true;
    try {
        CalcParam();
    } catch (const std::exception&) {
    }
}

bool TKelDibz::LoadWorldFile(const std::string& fileName) {
    std::ifstream f(fileName, std::ios::binary);
    if (!f)
        return false;
    double v[6];
    std::string line;
    for (double& d : v) {
        if (!std::getline(f, line))
            return false;
        size_t a = line.find_first_not_of(" \t\r");
        size_t b = line.find_last_not_of(" \t\r");
        if (a == std::string::npos)
            return false;
        // from_chars does not accept a leading plus sign.
        if (line[a] == '+')
            ++a;
        const auto r = std::from_chars(line.data() + a, line.data() + b + 1, d);
        // Refuses text left after the number, and also inf and nan, which from_chars accepts. The
        // object is untouched until all six values have been read.
        if (r.ec != std::errc() || r.ptr != line.data() + b + 1 || !std::isfinite(d))
            return false;
    }
    // A, D, B, E, C, F
    SetWorldFileParam(v[4], v[5], v[0], v[1], v[2], v[3]);
    return true;
}

bool TKelDibz::SetParamFromDMFileName(const std::string& fileName) {
    const size_t slash = fileName.find_last_of("/\\");
    TDMGeoInfo info;
    info.Analyze(slash == std::string::npos ? fileName : fileName.substr(slash + 1));
    if (!info.Succeeded || FOrgDib.Width() <= 0 || FOrgDib.Height() <= 0)
        return false;
    const double xFact = info.w / FOrgDib.Width(), yFact = -info.h / FOrgDib.Height();
    // Half a pixel moves the position from the corner to the centre of the first pixel: a width of
    // 400 over 800 pixels gives a step of 0.5 and a shift of 0.25.
    SetWorldFileParam(info.y + xFact / 2, info.x + yFact / 2, xFact, yFact);
    return true;
}

TPointXY* TKelDibz::GetRealPos(int32_t idx) {
    // The caller writes through the pointer later, so Touch is called on handing it out. After
    // such a change CalcParam has to run to renew angle and resolution.
    Touch();
    return reinterpret_cast<TPointXY*>(FData.RealPos[idx & 1]);
}

TDibzPixPoint* TKelDibz::GetPixPos(int32_t idx) {
    Touch();
    return &FData.PixPos[idx & 1];
}

void TKelDibz::CalcParam() {
    Touch();
    double ap = 0, dp = 0, ar = 0, dr = 0;
    // Pixel Y grows downward, so it is negated and put first to match the vertical-first order of
    // RealPos; the two directions can then be subtracted.
    DirectionDistance(-FData.PixPos[0].Y, FData.PixPos[0].X, -FData.PixPos[1].Y, FData.PixPos[1].X, ap, dp);
    DirectionDistance(FData.RealPos[0][0], FData.RealPos[0][1], FData.RealPos[1][0], FData.RealPos[1][1], ar,
                      dr);
    FData.BAngle = NormalizeRad(ar - ap);
    // Pixels per inch at real size, with the real distance in metres: 100 pixels over 50 give 100
    // * 25.4 / 50000 = 0.0508. Coinciding real points keep the old value.
    FData.BmpDpi = dr != 0 ? dp * 25.4 / (dr * 1000) : FData.BmpDpi;
    FData.Dpi = FData.BmpDpi;
    // Has to come before GetBoundRect, which reads the cached sine and cosine.
    ChangeParam(0, FData.BAngle, 1.0, 1, 0.0);
    const gdi::TGdiSize box = GetBoundRect();
    double xm = 0, ym = 0;
    PixToXy(int32_t(box.cx / 2.0 + 0.5), int32_t(box.cy / 2.0 + 0.5), xm, ym);
    FData.Xm = xm;
    FData.Ym = ym;
}

gdi::TGdiRect TKelDibz::GetBmpArea(TKelDib& out, const gdi::TGdiRect& rect) const {
    const double ry = FData.Ratio_y != 0 ? FData.Ratio_y : 1.0;
    const gdi::TGdiRect r = GetDibArea(FOrgDib, out, rect, bai, bai * ry, SinValue_ss, CosValue_ss,
                                       FData.bkColor, FData.GrayScale, FData.BrightIdx, FMonoColor, true);
    // An empty area is left as it is; otherwise the caller gets at least 24 bits per pixel.
    if (r.left < r.right && r.top < r.bottom && out.BitCount() < 24)
        ExpandTo24(out);
    return r;
}

// Equal z-orders fall back to the ids, so with distinct ids the drawing order does not depend on
// the input sequence.
bool DrawPhotoBefore(const TKelDibz& a, uint32_t idA, const TKelDibz& b, uint32_t idB) noexcept {
    if (a.ZOrder() != b.ZOrder())
        return a.ZOrder() < b.ZOrder();
    return idA < idB;
}

} // namespace kel
