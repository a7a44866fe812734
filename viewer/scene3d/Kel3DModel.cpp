/*
 * Collects the geometry of a 3D scene: one shared vertex array, lists of faces, polylines and
 * texts by colour, shape lists and textures. Faces, polylines and texts store vertex indexes,
 * which VertexOf resolves by reusing a given index or adding the point through AddPoint. Those
 * indexes hold until Clear, which empties the vertices together with everything that refers to
 * them. Textures are found by upper-cased name and addressed by their list position, with an extra
 * bit for the mask image.
 */
#include "viewer/scene3d/Kel3DModel.h"

#include "viewer/scene3d/RDIMGList.h"

#include "core/base/AppPaths.h"

#include "platform/gdi/TextRaster.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace kel {

namespace {

constexpr std::int32_t kMaxCapacity = 0x7FFFFFF;
// Bounds the search for an equal vertex, so the cost of adding a point does not grow with the
// model; an equal vertex further back is simply stored again.
constexpr int kShareLookBack = 100;
constexpr int kFaceBufSpare = 64;
constexpr int kPolyGrow = 1024;
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kBlack = 0;

TUnitTables MakeUnitTables() {
    TUnitTables t{};
    for (int i = 0; i < 24; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 24.0;
        // The 24 points stand 15 degrees apart and the first is not repeated at the end, so a
        // closed ring has to return to index 0.
        t.Circle[static_cast<std::size_t>(i)] = {std::cos(a), std::sin(a), 0.0};
    }
    for (int i = 0; i < 256; ++i)
        t.ByteToFloat[static_cast<std::size_t>(i)] = static_cast<float>(i / 255.0);
    return t;
}

// The font of text images: the resource face name, 10 points, bold.
gdi::TTextFont TextFont() {
    return {"ＭＳ ゴシック", 10, true};
}

} // namespace

const TUnitTables& UnitTables() {
    // Built on the first call and shared from then on.
    static const TUnitTables tables = MakeUnitTables();
    return tables;
}

TKel3DModel::TKel3DModel() {
    FAMBIENT.fill(RGBTriple(204, 204, 204));
    FDIFFUSE.fill(RGBTriple(51, 51, 51));
    // Needed before the first AddPoint, which writes to the last entry of FArrayTop; Clear gives
    // that list its two starting zeros. The colours set above are not touched by Clear.
    Clear();
}

TKel3DModel::~TKel3DModel() = default;

// Msg is a printf format that takes the one integer Data; the method does not return.
void TKel3DModel::Error(const char* Msg, std::int32_t Data) const {
    char buf[256];
    std::snprintf(buf, sizeof buf, Msg, Data);
    throw EListError(buf);
}

void TKel3DModel::Clear() {
    FVertex.clear();
    FAttr.clear();
    FVertexCount = 0;
    FCapacity = 0;
    FStoredCapacity = -1;
    ClearFace();
    ClearPolyline();
    ClearText();
    FPointColor.clear();
    ClearTexture();
    for (auto* l : CircleLists())
        l->clear();
    for (auto* l : EllipseLists())
        l->clear();
    for (auto* l : PolygonLists())
        l->clear();
    FArrayTop.assign({0, 0});
}

// Accepts only tops that run from 0 to the vertex count without falling. With 10 vertices {0, 4,
// 10} is taken, while {0, 4, 9} is refused and the old tops stay. Equal neighbours are allowed and
// mark an empty range.
bool TKel3DModel::SetDataTops(const std::vector<std::int32_t>& Tops) {
    if (Tops.size() < 2 || Tops.front() != 0 || Tops.back() != FVertexCount ||
        !std::is_sorted(Tops.begin(), Tops.end()))
        return false;
    FArrayTop = Tops;
    return true;
}

// FAttrFaces holds plain pointers to faces owned by the two face lists, so the lists and the
// attribute groups have to be emptied together.
void TKel3DModel::ClearFace() {
    for (auto& l : FFaceList)
        l.clear();
    for (auto& l : FFaceList_Cull)
        l.clear();
    FAttrList.clear();
    FAttrKeys.clear();
    FAttrFaces.clear();
    FCurAttr.Clear();
    FValidFace = false;
    FValidFace_Cull = false;
}

void TKel3DModel::ClearPolyline() {
    for (auto& l : FPolyList)
        l.clear();
}

void TKel3DModel::ClearText() {
    for (auto& l : FTextList)
        l.clear();
}

// The one place that names the five circle lists: Clear and OffsetCircle both go through it, so a
// list left out here would be neither emptied nor moved. The ellipse and polygon versions work the
// same way.
std::array<TKel3DModel::TCircleList*, 5> TKel3DModel::CircleLists() {
    return {&FOnCircleSolid, &FOffCircleSolid, &FOnCircleLine, &FOffCircleLine, &FNotAttrCircle};
}
std::array<TKel3DModel::TEllipseList*, 5> TKel3DModel::EllipseLists() {
    return {&FOnEllipseSolid, &FOffEllipseSolid, &FOnEllipseLine, &FOffEllipseLine, &FNotAttrEllipse};
}
std::array<TKel3DModel::TPolygonList*, 5> TKel3DModel::PolygonLists() {
    return {&FOnPolygonSolid, &FOffPolygonSolid, &FOnPolyline, &FOffPolyline, &FNotAttrPolygon};
}

void TKel3DModel::SetCapacity(std::int32_t Value) {
    if (Value < static_cast<std::int32_t>(FVertex.size()) || Value > kMaxCapacity || Value < FVertexCount)
        Error("リストの容量が超えました (%d)", Value);
    if (Value != FCapacity) {
        // The arrays are resized, not just reserved, so slots past FVertexCount exist but hold no
        // model point; loops must stop at FVertexCount, not at the array size.
        FVertex.resize(static_cast<std::size_t>(Value));
        FAttr.resize(static_cast<std::size_t>(Value));
        FCapacity = Value;
        FStoredCapacity = -1;
    }
}

void TKel3DModel::GrowCapacity() {
    // Grows by 4096 up to a capacity of 16384 and by a quarter after that: 16384 becomes 20480,
    // then 25600. The sum is 64 bits wide, so it can be compared with the limit without overflow.
    const std::int64_t next =
        static_cast<std::int64_t>(FCapacity) + (FCapacity <= 16384 ? 4096 : FCapacity / 4);
    if (next > kMaxCapacity)
        Error("リストの容量が超えました (%d)", static_cast<std::int32_t>(next));
    SetCapacity(static_cast<std::int32_t>(next));
}

std::int32_t TKel3DModel::AddPoint(double dX, double dY, double dZ, std::int32_t Attr) {
    // The axes are swapped before the search below, because the stored vertices are already
    // swapped.
    const TPointX p = FReverseXY ? TPointX{dY, dX, dZ} : TPointX{dX, dY, dZ};
    if (FAutoSharePoint) {
        // With 250 vertices this looks at 249 down to 150, newest first. A match returns the
        // existing index, and that vertex keeps its own attribute.
        const std::int32_t low = std::max(0, FVertexCount - kShareLookBack);
        for (std::int32_t i = FVertexCount - 1; i >= low; --i)
            if (FVertex[static_cast<std::size_t>(i)] == p)
                return i;
    }
    if (FVertexCount == FCapacity)
        GrowCapacity();
    FVertex[static_cast<std::size_t>(FVertexCount)] = p;
    FAttr[static_cast<std::size_t>(FVertexCount)] = Attr;
    ++FVertexCount;
    // Keeps the last top equal to the vertex count, the condition SetDataTops checks; new points
    // therefore extend the last range.
    FArrayTop.back() = FVertexCount;
    return FVertexCount - 1;
}

void TKel3DModel::SetAttr(std::int32_t nIdx, std::int32_t Value) {
    if (nIdx < 0 || nIdx >= static_cast<std::int32_t>(FAttr.size()))
        throw ERangeError("SetAttr: index out of range");
    FAttr[static_cast<std::size_t>(nIdx)] = Value;
}

// A negative index marks a point given by coordinates, which is added or shared; otherwise the
// index is used and the coordinates are ignored.
std::int32_t TKel3DModel::VertexOf(const TM3DPoint& p) {
    return p.VertexIndex < 0 ? AddPoint(p.dX, p.dY, p.dZ, 0) : p.VertexIndex;
}

// Colour indexes address the per-colour lists: one outside them is refused
// before the model changes.
static void CheckColorIndex(std::int32_t ColorIndex, const char* Where) {
    if (ColorIndex < 0 || ColorIndex >= TKel3DModel::kColorCount)
        throw ERangeError(std::string(Where) + ": color index out of range (" + std::to_string(ColorIndex) +
                          ")");
}

void TKel3DModel::AddFace(const TM3DPoint* Points, std::size_t Count, std::int32_t ColorIndex,
                          std::int32_t TextureIndex) {
    if (Count < 3)
        throw EKelError("ERROR: Length(Points) <= 2");
    CheckColorIndex(ColorIndex, "AddFace");
    // The buffer is kept between calls and never shrinks here, so only its first Count entries
    // belong to the current face.
    if (FFaceBuf.size() < Count)
        FFaceBuf.resize(Count + kFaceBufSpare);
    // Reversing the corner order turns the front of the face to the other side.
    for (std::size_t i = 0; i < Count; ++i)
        FFaceBuf[i] = FReverseFace ? Points[Count - 1 - i] : Points[i];
    auto face = std::make_unique<TDrawFace>();
    face->ColIdx = ColorIndex;
    face->TextureIdx = TextureIndex;
    face->VertexIdx.resize(Count);
    for (std::size_t i = 0; i < Count; ++i)
        face->VertexIdx[i] = VertexOf(FFaceBuf[i]);
    // Taken before the move empties the pointer. The address stays valid while the list grows,
    // since only the owning pointers are moved, not the faces.
    TDrawFace* raw = face.get();
    if (FCullFace) {
        FFaceList_Cull[static_cast<std::size_t>(ColorIndex)].push_back(std::move(face));
        FValidFace_Cull = true;
    } else {
        FFaceList[static_cast<std::size_t>(ColorIndex)].push_back(std::move(face));
        FValidFace = true;
    }
    if (FCurAttr.Mode != 0) {
        // The map value is the slot a new attribute will get, so FAttrKeys and FAttrFaces must
        // grow in step: with two keys known, a new one gets slot 2. For a known attribute the
        // stored slot is kept.
        auto [it, added] = FAttrList.try_emplace(FCurAttr, FAttrKeys.size());
        if (added) {
            FAttrKeys.push_back(FCurAttr);
            FAttrFaces.emplace_back();
        }
        FAttrFaces[it->second].push_back(raw);
    }
}

// Stores the face twice in the culled lists, once in each winding, so that one of the two faces
// the viewer from either side. Points without an index are resolved in each pass, so unless
// FAutoSharePoint finds them again they are stored twice.
void TKel3DModel::AddFaceBoth(const std::vector<TM3DPoint>& Points, std::int32_t ColorIndex,
                              std::int32_t TextureIndex) {
    const bool cull = FCullFace, reverse = FReverseFace;
    // Puts the two switches back on every way out, also when AddFace throws.
    struct Restore {
        TKel3DModel& m;
        bool cull, reverse;
        ~Restore() {
            m.FCullFace = cull;
            m.FReverseFace = reverse;
        }
    } restore{*this, cull, reverse};
    FCullFace = true;
    FReverseFace = false;
    AddFace(Points, ColorIndex, TextureIndex);
    FReverseFace = true;
    AddFace(Points, ColorIndex, TextureIndex);
}

TPolyHandle TKel3DModel::AddPolyline(std::int32_t ColorIndex, std::int32_t nAttr, std::int32_t LineWeight) {
    CheckColorIndex(ColorIndex, "AddPolyline");
    auto& list = FPolyList[static_cast<std::size_t>(ColorIndex)];
    TM3DPolyline pl;
    pl.Attr = nAttr;
    pl.LineWeight = LineWeight;
    list.push_back(std::move(pl));
    // The handle consists of positions, not a pointer, because adding another polyline may move
    // the ones already in the list.
    return {ColorIndex, static_cast<std::int32_t>(list.size() - 1)};
}

// The handle must come from AddPolyline and is void once ClearPolyline has run.
void TKel3DModel::AddPolyPoint(TPolyHandle PolyHandle, const TM3DPoint& Pnt) {
    TM3DPolyline& pl = FPolyList[static_cast<std::size_t>(PolyHandle.ColorIdx)]
                                [static_cast<std::size_t>(PolyHandle.PolyIdx)];
    // Index space is added in blocks, so VertexIdx is usually longer than the polyline; Count
    // tells how many entries are in use.
    if (pl.Count >= static_cast<std::int32_t>(pl.VertexIdx.size()))
        pl.VertexIdx.resize(pl.VertexIdx.size() + kPolyGrow);
    pl.VertexIdx[static_cast<std::size_t>(pl.Count)] = VertexOf(Pnt);
    ++pl.Count;
}

// ---- texts

int MakeTextMask(const gdi::TBitmap& bmp, std::vector<std::uint8_t>& mask) {
    const int w = bmp.Width(), h = bmp.Height();
    // Pads each row to a multiple of four bytes: 20 pixels need 3 bytes and take 4, 33 pixels need
    // 5 and take 8.
    const int rowBytes = ((w + 7) / 8 + 3) / 4 * 4;
    mask.assign(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(h), 0);
    for (int r = 0; r < h; ++r) {
        const int y = h - 1 - r; // bottom row first
        std::uint8_t* row = mask.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(rowBytes);
        for (int x = 0; x < w; ++x)
            if ((bmp.Pixel(x, y) & 0x00FFFFFF) == 0)
                row[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    }
    return rowBytes;
}

// Draws into two bitmaps that are kept and overwritten by each call, so the caller must copy what
// it needs, through MakeTextRecord, before the next text.
void TKel3DModel::RenderText(const std::string& text) {
    if (!FBoderBmp)
        FBoderBmp = std::make_unique<gdi::TBitmap>(1, 1, 24);
    if (!FTextBmp)
        FTextBmp = std::make_unique<gdi::TBitmap>(1, 1, 24);
    const gdi::TTextFont font = TextFont();
    const std::u16string u = Utf8ToUtf16(text);
    gdi::TTextRasterizer* tr = gdi::TextRasterizer();
    const gdi::TGdiSize ext = tr ? tr->Extent(font, u) : gdi::TGdiSize{0, 0};
    for (gdi::TBitmap* b : {FBoderBmp.get(), FTextBmp.get()}) {
        b->SetPixelFormat(24);
        // The two extra pixels leave a margin of one on each side, which the outline needs around
        // letters placed at (1, 1).
        b->SetSize(std::max(0, ext.cx) + 2, std::max(0, ext.cy) + 2);
        b->Fill(kWhite);
    }
    // Without a rasterizer the bitmaps stay white, so the masks made from them have no bits set.
    if (!tr)
        return;
    // White letters with a one-pixel black outline, and black letters.
    for (auto [x, y] : {std::pair{0, 1}, {1, 0}, {2, 1}, {1, 2}})
        tr->Draw(*FBoderBmp, x, y, kBlack, font, u);
    // Must follow the four black copies: it covers their middle and leaves only the rim black, so
    // the mask of this bitmap holds the outline without the letters.
    tr->Draw(*FBoderBmp, 1, 1, kWhite, font, u);
    tr->Draw(*FTextBmp, 1, 1, kBlack, font, u);
}

void TKel3DModel::MakeTextRecord(TM3DText& rec, const gdi::TBitmap& from) const {
    // BmpW is the padded row width in pixels and StaW the real one: a bitmap 20 wide gives 32 and
    // 20.
    rec.BmpW = MakeTextMask(from, rec.BmpData) * 8;
    rec.StaW = from.Width();
    rec.StaH = from.Height();
}

void TKel3DModel::AddText(std::int32_t ColorIndex, std::int32_t nAttr, const std::string& szText,
                          const TM3DPoint& Pnt) {
    CheckColorIndex(ColorIndex, "AddText");
    TM3DText t;
    t.VertexIdx = VertexOf(Pnt);
    t.szStr = szText;
    t.Attr = nAttr;
    RenderText(szText);
    MakeTextRecord(t, *FTextBmp);
    FTextList[static_cast<std::size_t>(ColorIndex)].push_back(std::move(t));
}

void TKel3DModel::AddBoderText(std::int32_t ColorIndex, std::int32_t BoderColorIndex, std::int32_t nAttr,
                               const std::string& szText, const TM3DPoint& Pnt) {
    CheckColorIndex(ColorIndex, "AddBoderText");
    CheckColorIndex(BoderColorIndex, "AddBoderText");
    TM3DText t;
    t.VertexIdx = VertexOf(Pnt);
    t.szStr = szText;
    t.Attr = nAttr;
    // Copied before the masks are made, so the letters and their outline share vertex, string and
    // attribute and differ only in image and colour list.
    TM3DText b = t;
    RenderText(szText);
    MakeTextRecord(t, *FTextBmp);
    MakeTextRecord(b, *FBoderBmp);
    FTextList[static_cast<std::size_t>(ColorIndex)].push_back(std::move(t));
    FTextList[static_cast<std::size_t>(BoderColorIndex)].push_back(std::move(b));
}

// ---- textures

namespace {
// Changes only the bytes a to z and leaves all others as they are, so names match regardless of
// case for these letters alone.
std::string UpperName(const std::string& s) {
    std::string u = s;
    for (char& c : u)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return u;
}
} // namespace

std::int32_t TKel3DModel::SearchTexture(const std::string& szFile) const {
    const std::string key = UpperName(szFile);
    for (std::size_t i = 0; i < FTexList.size(); ++i)
        if (FTexList[i].first == key)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t TKel3DModel::AddTexture(const std::string& szFile) {
    std::error_code ec;
    // The file is checked before the list is searched, so a name whose file is gone gives -1 even
    // if its texture is loaded. The error code keeps the check from throwing.
    if (szFile.empty() || !std::filesystem::is_regular_file(szFile, ec))
        return -1;
    const std::int32_t found = SearchTexture(szFile);
    if (found >= 0)
        return found;
    auto img = std::make_unique<TGLBMP>(szFile);
    if (FOutputMode == TOutputMode::omOpenGL)
        img->GenTexture(false, false);
    img->SetAutoAlpha();
    FTexList.emplace_back(UpperName(szFile), std::move(img));
    return static_cast<std::int32_t>(FTexList.size() - 1);
}

std::int32_t TKel3DModel::AddBackTexture(const std::string& szFile, std::int32_t ColorIndex) {
    const std::int32_t idx = AddTexture(szFile);
    if (idx < 0)
        return idx;
    FTexList[static_cast<std::size_t>(idx)].second->MakeMaskBmp(GetBaseTColor(ColorIndex), true);
    // The bit tells Texture to return the mask image of the entry instead of the picture itself.
    return idx | kBackTextureBit;
}

std::int32_t TKel3DModel::_AddTexture(const std::string& szFile, const TRDIMGList* PRDIMG) {
    if (szFile.empty())
        return -1;
    const std::int32_t found = SearchTexture(szFile);
    // Without a picture list this returns the failed search's -1.
    if (found >= 0 || !PRDIMG)
        return found;
    std::string pact;
    const int idx = PRDIMG->GetTmpFilePact(szFile, pact);
    if (idx < 0)
        return -1;
    // The held picture goes through a temporary file of our own (created
    // exclusively, never a predictable name) into the texture image.
    const std::string tmp = GetTempFileNameEx("Kel", ".bmp");
    // Declared before the file is written, so the file is removed after a failed write, an
    // exception or success alike.
    struct TRemove {
        const std::string& f;
        ~TRemove() { DeleteTempFile(f); }
    } remove{tmp};
    const auto bytes = PRDIMG->GetItemIMG(idx)->SaveToBytes();
    {
        // The stream lives in its own block, so it is closed and its data written out before the
        // image is built from the file.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return -1;
    }
    auto img = std::make_unique<TGLBMP>(tmp);
    if (FOutputMode == TOutputMode::omOpenGL)
        img->GenTexture(false, false);
    img->SetAutoAlpha();
    // Stored under the requested name, not the temporary one, so the next request finds it in
    // SearchTexture.
    FTexList.emplace_back(UpperName(szFile), std::move(img));
    return static_cast<std::int32_t>(FTexList.size() - 1);
}

std::int32_t TKel3DModel::_AddBackTexture(const std::string& szFile, std::int32_t ColorIndex,
                                          const TRDIMGList* PRDIMG) {
    const std::int32_t idx = _AddTexture(szFile, PRDIMG);
    if (idx < 0)
        return idx;
    FTexList[static_cast<std::size_t>(idx)].second->MakeMaskBmp(GetBaseTColor(ColorIndex), true);
    return idx | kBackTextureBit;
}

TGLBMP* TKel3DModel::Texture(std::int32_t nTexID) const {
    // Has to come before the bit test, because -1 has every bit set and would look like a mask id.
    if (nTexID < 0)
        return nullptr;
    const bool back = (nTexID & kBackTextureBit) != 0;
    const std::int32_t idx = nTexID & ~kBackTextureBit;
    if (idx >= static_cast<std::int32_t>(FTexList.size()))
        return nullptr;
    TGLBMP* t = FTexList[static_cast<std::size_t>(idx)].second.get();
    return back ? t->MaskBMP() : t;
}

TGLBMP* TKel3DModel::CurTexture() const {
    return Texture(FTexBindID);
}

void TKel3DModel::ClearTexture() {
    FTexList.clear();
    FTexBindID = -1;
}

// ---- colours

std::uint32_t TKel3DModel::GetBaseTColor(int nIdx) const {
    const tagRGBTRIPLE c = GetAMBIENT(nIdx);
    // Red goes into the lowest byte: red 1, green 2, blue 3 give 0x00030201. SetBaseTColor takes
    // the value apart in the same order.
    return std::uint32_t(c.rgbtRed) | std::uint32_t(c.rgbtGreen) << 8 | std::uint32_t(c.rgbtBlue) << 16;
}

void TKel3DModel::SetBaseTColor(int nIdx, std::uint32_t Value) {
    SetBaseColor(nIdx, RGBTriple(static_cast<std::uint8_t>(Value), static_cast<std::uint8_t>(Value >> 8),
                                 static_cast<std::uint8_t>(Value >> 16)));
}

// Returns the index of a colour already added, or puts it into the next free slot, which
// FColorIndex names. Once all slots are used, an unknown colour gets the last index and the table
// stays unchanged.
std::int32_t TKel3DModel::AddTColor(std::uint32_t AColor) {
    for (std::int32_t i = 0; i < std::min(FColorIndex, kColorCount); ++i)
        if (GetBaseTColor(i) == AColor)
            return i;
    if (FColorIndex >= kColorCount)
        return kColorCount - 1;
    SetBaseTColor(FColorIndex, AColor);
    return FColorIndex++;
}

// ---- moving

void TKel3DModel::OffsetXYZ(double mx, double my, double mz) {
    // Faces, polylines and texts follow by themselves because they refer to these vertices by
    // index. Circles, ellipses and polygons carry their own points and need the separate offset
    // methods below.
    for (std::int32_t i = 0; i < FVertexCount; ++i) {
        TPointX& p = FVertex[static_cast<std::size_t>(i)];
        p.dX += mx;
        p.dY += my;
        p.dZ += mz;
    }
}

namespace {
// Takes the arrays of list pointers from CircleLists and its siblings and shifts the points of
// each shape's Polyline in place.
template <class Lists> void OffsetShapes(const Lists& lists, double mx, double my, double mz) {
    for (auto* list : lists)
        for (auto& shape : *list)
            for (TPointX& p : shape->Polyline.Points()) {
                p.dX += mx;
                p.dY += my;
                p.dZ += mz;
            }
}
} // namespace

void TKel3DModel::OffsetCircle(double mx, double my, double mz) {
    OffsetShapes(CircleLists(), mx, my, mz);
}
void TKel3DModel::OffsetEllipse(double mx, double my, double mz) {
    OffsetShapes(EllipseLists(), mx, my, mz);
}
void TKel3DModel::OffsetPolygon(double mx, double my, double mz) {
    OffsetShapes(PolygonLists(), mx, my, mz);
}

} // namespace kel
