#include "engine/gisimport/EsriShape.h"

#include "engine/controls/MessageDlg.h"
#include "platform/sys/Codec.h"
#include "platform/sys/FileErrors.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"
#include "platform/win/SafeFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel {

namespace {

// ---- bytes -----------------------------------------------------------------

int32_t GetBE32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}
int32_t GetLE32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
}
int16_t GetLE16(const uint8_t* p) {
    return static_cast<int16_t>(uint16_t(p[1]) << 8 | p[0]);
}
double GetLEDouble(const uint8_t* p) {
    uint64_t u = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&u, p, 8);
    } else {
        for (int i = 7; i >= 0; --i)
            u = u << 8 | p[i];
    }
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}
void PutBE32(std::string& o, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    const char b[4] = {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
    o.append(b, 4);
}
void PutLE32(std::string& o, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    const char b[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
    o.append(b, 4);
}
void PutLE16(std::string& o, int16_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    o.push_back(char(u));
    o.push_back(char(u >> 8));
}
void PutLEDouble(std::string& o, double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = char(u >> (8 * i));
    o.append(b, 8);
}
void OverwriteBE32(std::string& o, size_t at, int32_t v) {
    std::string t;
    PutBE32(t, v);
    o.replace(at, 4, t);
}

// A read cursor over [p, end) that fails the read when it would run past.
class TCursor {
public:
    TCursor(const uint8_t* p, const uint8_t* end) : p_(p), end_(end) {}
    size_t Left() const { return size_t(end_ - p_); }
    const uint8_t* Pos() const { return p_; }
    const uint8_t* Take(size_t n) {
        if (n > Left())
            throw EReadError("シェープファイルのレコードが途中で切れています");
        const uint8_t* r = p_;
        p_ += n;
        return r;
    }
    int32_t LE32() { return GetLE32(Take(4)); }
    double Dbl() { return GetLEDouble(Take(8)); }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

bool ReadWholeFile(const std::string& name, std::string& out) {
    std::ifstream f(name, std::ios::binary);
    if (!f)
        return false;
    f.seekg(0, std::ios::end);
    const std::streamoff n = f.tellg();
    if (n < 0)
        return false;
    f.seekg(0, std::ios::beg);
    out.resize(size_t(n));
    if (n > 0 && !f.read(out.data(), n))
        return false;
    return true;
}

// A file mapped read-only for the time of a read (empty files included).
class TMappedFile {
public:
    explicit TMappedFile(const std::string& name) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error_ = errno;
            return;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            error_ = errno;
        else if (!S_ISREG(st.st_mode))
            error_ = EISDIR;
        else {
            size_ = size_t(st.st_size);
            ok_ = true;
            if (size_ > 0) {
                void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
                if (p == MAP_FAILED) {
                    error_ = errno;
                    ok_ = false;
                    size_ = 0;
                } else {
                    data_ = p;
                }
            }
        }
        ::close(fd);
    }
    ~TMappedFile() {
        if (data_)
            ::munmap(data_, size_);
    }
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;
    bool Ok() const { return ok_; }
    // Why it could not be read (the system's error number).
    int Error() const { return error_; }
    std::string_view View() const {
        return data_ ? std::string_view(static_cast<const char*>(data_), size_) : std::string_view();
    }

private:
    void* data_ = nullptr;
    size_t size_ = 0;
    bool ok_ = false;
    int error_ = 0;
};

bool SaveBytes(const std::string& name, std::string_view bytes) {
    try {
        win::SaveFileSafely(name, bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
std::string AsciiLowerStr(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = AsciiLower(c);
    return r;
}
bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

std::string TrimBlanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return std::string(s.substr(b, e - b));
}

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Fixed-point text of v with dec decimals, right-aligned in width (as the
// "%*.*f" format, but independent of the process locale).
std::string FormatFixed(double v, int width, int dec) {
    std::array<char, 400> buf{};
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, dec);
    std::string s = r.ec == std::errc() ? std::string(buf.data(), r.ptr) : std::string("0");
    if (static_cast<int>(s.size()) < width)
        s.insert(0, size_t(width) - s.size(), ' ');
    return s;
}

// The file beside FileName with the extension ext: that name when it
// exists, else an entry of the folder equal to it without regard to case
// (R.SHP has R.DBF beside it); the plain name when there is none.
std::string SiblingFile(const std::string& FileName, std::string_view ext) {
    const std::string plain = win::ChangeFileExt(FileName, ext);
    if (win::FileExists(plain))
        return plain;
    const std::string folder = win::ExtractFilePath(plain);
    for (const std::string& n :
         win::FindNamesNoCase(folder.empty() ? "./" : folder, win::ExtractFileName(plain))) {
        const std::string path = folder + n;
        if (win::FileExists(path))
            return path;
    }
    return plain;
}

} // namespace

// ---- shape types -----------------------------------------------------------

bool IsShpPointType(uint8_t t) noexcept {
    return t == 1 || t == 8 || t == 11 || t == 18 || t == 21 || t == 28;
}
bool IsShpLineType(uint8_t t) noexcept {
    return t == 3 || t == 13 || t == 23;
}
bool IsShpPolygonType(uint8_t t) noexcept {
    return t == 5 || t == 15 || t == 25;
}

const char* ShapeTypeName(uint8_t t) noexcept {
    switch (t) {
    case 1:
        return "Point";
    case 3:
        return "PolyLine";
    case 5:
        return "Polygon";
    case 8:
        return "MultiPoint";
    case 11:
        return "PointZ";
    case 13:
        return "PolyLineZ";
    case 15:
        return "PolygonZ";
    case 18:
        return "MultiPointZ";
    case 21:
        return "PointM";
    case 23:
        return "PolyLineM";
    case 25:
        return "PolygonM";
    case 28:
        return "MultiPointM";
    case 31:
        return "MultiPatch";
    default:
        return "Unknown";
    }
}

void TShapeBOXRec::Clear() {
    Xmin = Ymin = Zmin = Mmin = DBL_MAX;
    XMax = YMax = Zmax = Mmax = -DBL_MAX;
}

void TShapeBOXRec::CheckPoints(const TShapePointRec& p) {
    Xmin = std::min(Xmin, p.X);
    XMax = std::max(XMax, p.X);
    Ymin = std::min(Ymin, p.Y);
    YMax = std::max(YMax, p.Y);
    Zmin = std::min(Zmin, p.Z);
    Zmax = std::max(Zmax, p.Z);
    Mmin = std::min(Mmin, p.M);
    Mmax = std::max(Mmax, p.M);
}

void TShapeBOXRec::CheckBox(const TShapeBOXRec& b) {
    Xmin = std::min(Xmin, b.Xmin);
    XMax = std::max(XMax, b.XMax);
    Ymin = std::min(Ymin, b.Ymin);
    YMax = std::max(YMax, b.YMax);
    Zmin = std::min(Zmin, b.Zmin);
    Zmax = std::max(Zmax, b.Zmax);
    Mmin = b.Mmin >= -1e38 ? std::min(Mmin, b.Mmin) : 0;
    Mmax = b.Mmax >= -1e38 ? std::max(Mmax, b.Mmax) : 0;
}

void TMainHeader::Clear() {
    *this = TMainHeader();
    Box.Clear();
}

void TMainHeader::SetHeaderdata() {
    FileCode = 9994;
    std::fill(std::begin(Work), std::end(Work), 0);
    Version = 1000;
}

void TMainHeader::Parse(const uint8_t* p) {
    FileCode = GetBE32(p);
    for (int i = 0; i < 5; ++i)
        Work[i] = GetBE32(p + 4 + 4 * i);
    FileLength = GetBE32(p + 24);
    Version = GetLE32(p + 28);
    Shapetype = static_cast<uint8_t>(GetLE32(p + 32) & 0xFF);
    double* b[8] = {&Box.Xmin, &Box.Ymin, &Box.XMax, &Box.YMax, &Box.Zmin, &Box.Zmax, &Box.Mmin, &Box.Mmax};
    for (int i = 0; i < 8; ++i)
        *b[i] = GetLEDouble(p + 36 + 8 * i);
}

void TMainHeader::Append(std::string& out) const {
    PutBE32(out, FileCode);
    for (int32_t w : Work)
        PutBE32(out, w);
    PutBE32(out, FileLength);
    PutLE32(out, Version);
    PutLE32(out, Shapetype);
    for (double d : {Box.Xmin, Box.Ymin, Box.XMax, Box.YMax, Box.Zmin, Box.Zmax, Box.Mmin, Box.Mmax})
        PutLEDouble(out, d);
}

// ---- one record ------------------------------------------------------------

void TShapeData::Clear() {
    RecordNo = ContentLength = 0;
    Shapetype = 0;
    Parts.clear();
    PartTypes.clear();
    Points.clear();
    FPartCount = FPointCount = 0;
}

void TShapeData::SetPartCount(int32_t n) {
    FPartCount = n;
    Parts.resize(size_t(n));
    if (Shapetype == stMultiPatch)
        PartTypes.resize(size_t(n));
}

void TShapeData::SetPointCount(int32_t n) {
    FPointCount = n;
    if (size_t(n) > Points.size())
        Points.resize(size_t(n));
}

namespace {

bool HasZ(uint8_t t) {
    return t == 11 || t == 13 || t == 15 || t == 18 || t == 31;
}
bool HasOptionalM(uint8_t t) {
    return t == 13 || t == 15 || t == 18 || t == 23 || t == 25 || t == 28 || t == 31;
}
bool HasParts(uint8_t t) {
    return IsShpLineType(t) || IsShpPolygonType(t) || t == stMultiPatch;
}
bool IsMulti(uint8_t t) {
    return t == 8 || t == 18 || t == 28;
}

// The content of one record, shape type onward, inside [c.Pos(), end).
void ParseContent(TShapeData& d, TCursor& c) {
    d.Shapetype = static_cast<uint8_t>(c.LE32() & 0xFF);
    const uint8_t t = d.Shapetype;
    if (t == stPoint || t == stPointM || t == stPointZ) {
        d.SetPointCount(1);
        TShapePointRec& p = d.Points[0];
        p.X = c.Dbl();
        p.Y = c.Dbl();
        if (t == stPointZ)
            p.Z = c.Dbl();
        if (t != stPoint && c.Left() >= 8) // PointZ without its M is common
            p.M = c.Dbl();
        return;
    }
    if (!IsMulti(t) && !HasParts(t))
        return; // null shape or an unknown type: nothing more
    c.Take(32); // the record's own box, recomputed on writing
    int32_t nParts = 0;
    if (HasParts(t))
        nParts = c.LE32();
    const int32_t nPoints = c.LE32();
    // Counts checked against the record's bytes before anything is sized.
    const size_t perPart = t == stMultiPatch ? 8 : 4;
    const size_t perPoint = HasZ(t) ? 24 : 16;
    if (nParts < 0 || nPoints < 0 || size_t(nParts) * perPart > c.Left() ||
        size_t(nPoints) * perPoint > c.Left() - size_t(nParts) * perPart)
        throw EReadError("シェープファイルのレコードの部分数または点数が不正です");
    if (HasParts(t)) {
        d.SetPartCount(nParts);
        for (int32_t i = 0; i < nParts; ++i) {
            const int32_t s = c.LE32();
            // Part starts rise from 0 inside the points.
            if (s < 0 || s >= std::max<int32_t>(nPoints, 1) || (i == 0 && s != 0) ||
                (i > 0 && s < d.Parts[i - 1]))
                throw EReadError("シェープファイルのレコードの部分の開始点が不正です");
            d.Parts[size_t(i)] = s;
        }
        if (t == stMultiPatch)
            for (int32_t i = 0; i < nParts; ++i)
                d.PartTypes[size_t(i)] = c.LE32();
    }
    d.SetPointCount(nPoints);
    // The arrays were checked against the record above; each is taken whole.
    const uint8_t* xy = c.Take(size_t(nPoints) * 16);
    for (int32_t i = 0; i < nPoints; ++i) {
        d.Points[size_t(i)].X = GetLEDouble(xy + 16 * size_t(i));
        d.Points[size_t(i)].Y = GetLEDouble(xy + 16 * size_t(i) + 8);
    }
    if (HasZ(t)) {
        c.Take(16);
        const uint8_t* z = c.Take(size_t(nPoints) * 8);
        for (int32_t i = 0; i < nPoints; ++i)
            d.Points[size_t(i)].Z = GetLEDouble(z + 8 * size_t(i));
    }
    // The optional M part, when the content length covers all of it.
    if (HasOptionalM(t) && c.Left() >= 16 + size_t(nPoints) * 8) {
        c.Take(16);
        const uint8_t* m = c.Take(size_t(nPoints) * 8);
        for (int32_t i = 0; i < nPoints; ++i)
            d.Points[size_t(i)].M = GetLEDouble(m + 8 * size_t(i));
    }
}

} // namespace

void TShapeData::AppendContent(std::string& out) const {
    const uint8_t t = Shapetype;
    PutLE32(out, t);
    if (t == stPoint || t == stPointM || t == stPointZ) {
        const TShapePointRec p = FPointCount > 0 ? Points[0] : TShapePointRec();
        PutLEDouble(out, p.X);
        PutLEDouble(out, p.Y);
        if (t == stPointZ)
            PutLEDouble(out, p.Z);
        if (t != stPoint)
            PutLEDouble(out, p.M);
        return;
    }
    if (!IsMulti(t) && !HasParts(t))
        return;
    TShapeBOXRec box;
    box.Clear();
    for (int32_t i = 0; i < FPointCount; ++i)
        box.CheckPoints(Points[size_t(i)]);
    for (double v : {box.Xmin, box.Ymin, box.XMax, box.YMax})
        PutLEDouble(out, v);
    if (HasParts(t))
        PutLE32(out, FPartCount);
    PutLE32(out, FPointCount);
    if (HasParts(t)) {
        for (int32_t i = 0; i < FPartCount; ++i)
            PutLE32(out, Parts[size_t(i)]);
        if (t == stMultiPatch)
            for (int32_t i = 0; i < FPartCount; ++i)
                PutLE32(out, size_t(i) < PartTypes.size() ? PartTypes[size_t(i)] : 0);
    }
    for (int32_t i = 0; i < FPointCount; ++i) {
        PutLEDouble(out, Points[size_t(i)].X);
        PutLEDouble(out, Points[size_t(i)].Y);
    }
    if (HasZ(t)) {
        PutLEDouble(out, box.Zmin);
        PutLEDouble(out, box.Zmax);
        for (int32_t i = 0; i < FPointCount; ++i)
            PutLEDouble(out, Points[size_t(i)].Z);
    }
}

// ---- character sets ----------------------------------------------------------

namespace {

struct TCharsetName {
    const char* Name;
    int CodePage;
};
// The first entry of a code page is its primary name.
constexpr TCharsetName kCharsets[] = {
    {"shift_jis", 932},     {"shift-jis", 932},      {"sjis", 932},          {"ms_kanji", 932},
    {"csshiftjis", 932},    {"windows-31j", 932},    {"x-sjis", 932},        {"utf-8", 65001},
    {"utf8", 65001},        {"euc-jp", 20932},       {"eucjp", 20932},       {"iso-2022-jp", 50220},
    {"csiso2022jp", 50220}, {"us-ascii", 20127},     {"ascii", 20127},       {"iso-8859-1", 28591},
    {"latin1", 28591},      {"windows-1252", 1252},  {"utf-16", 1200},       {"utf-16le", 1200},
    {"utf-16be", 1201},     {"big5", 950},           {"gbk", 936},           {"gb2312", 936},
    {"euc-kr", 949},        {"ks_c_5601-1987", 949}, {"windows-1251", 1251}, {"koi8-r", 20866},
};

std::string IconvOfCodePage(int cp) {
    switch (cp) {
    case 20932:
        return "EUC-JP";
    case 50220:
        return "ISO-2022-JP";
    case 20127:
        return "ASCII";
    case 28591:
        return "ISO-8859-1";
    case 1200:
        return "UTF-16LE";
    case 1201:
        return "UTF-16BE";
    case 20866:
        return "KOI8-R";
    default:
        break;
    }
    std::string n = IconvName(cp);
    return n.empty() ? "CP" + std::to_string(cp) : n;
}

bool IconvKnows(const std::string& name) {
    try {
        ConvertEncoding("a", name, "UTF-8");
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

} // namespace

TDbfEncoding TDbfEncoding::SystemAnsi() {
    const int cp = SystemCodePage();
    return {cp, IconvOfCodePage(cp)};
}

bool TDbfEncoding::FromName(std::string_view name, TDbfEncoding& out) {
    const std::string n = AsciiLowerStr(TrimBlanks(name));
    for (const TCharsetName& c : kCharsets)
        if (n == c.Name) {
            out = {c.CodePage, IconvOfCodePage(c.CodePage)};
            return true;
        }
    // "cp<number>", or the bare number: a Windows code page (65001 UTF-8,
    // 932 the Japanese one), as GDAL reads it.
    const size_t digits = n.compare(0, 2, "cp") == 0 ? 2 : 0;
    if (n.size() > digits) {
        int cp = 0;
        auto r = std::from_chars(n.data() + digits, n.data() + n.size(), cp);
        if (r.ec == std::errc() && r.ptr == n.data() + n.size() && cp > 0) {
            const std::string iconvName = IconvOfCodePage(cp);
            if (IconvKnows(iconvName)) {
                out = {cp, iconvName};
                return true;
            }
        }
    }
    return false;
}

std::string TDbfEncoding::CpgName() const {
    // Code page 932 by its own name: under "shift_jis" GDAL reads the
    // characters the code page adds to the standard (circled digits, the
    // NEC and IBM rows) as others.
    if (CodePage == 932)
        return "CP932";
    for (const TCharsetName& c : kCharsets)
        if (c.CodePage == CodePage)
            return c.Name;
    return std::string();
}

std::string TDbfEncoding::Decode(std::string_view bytes) const {
    if (CodePage != 1200 && CodePage != 1201 && IsAscii(bytes))
        return std::string(bytes);
    if (CodePage == 65001)
        return ConvertEncoding(bytes, "UTF-8", "UTF-8");
    return ConvertEncoding(bytes, Iconv, "UTF-8");
}

std::string TDbfEncoding::Encode(std::string_view utf8) const {
    if (CodePage != 1200 && CodePage != 1201 && IsAscii(utf8))
        return std::string(utf8);
    return ConvertEncoding(utf8, "UTF-8", Iconv);
}

// ---- attribute fields and records ------------------------------------------

std::string TDataBaseFieldData::FieldName(const TDbfEncoding& enc) const {
    size_t n = 0;
    while (n < 11 && FFieldName[n] != 0)
        ++n;
    return TrimBlanks(enc.Decode(std::string_view(reinterpret_cast<const char*>(FFieldName), n)));
}

void TDataBaseFieldData::SetFieldName(const std::string& name, const TDbfEncoding& enc) {
    std::fill(std::begin(FFieldName), std::end(FFieldName), 0);
    const std::string b = enc.Encode(name);
    std::memcpy(FFieldName, b.data(), std::min<size_t>(b.size(), 11));
}

std::string TDataBaseRecordData::ToString(int FieldNo, const TDbfEncoding& enc) const {
    return TrimBlanks(enc.Decode(Data[size_t(FieldNo)]));
}

std::string TDataBaseRecordData::ToString(const TDbfEncoding& enc) const {
    std::vector<std::string> items;
    items.reserve(Data.size());
    for (size_t i = 0; i < Data.size(); ++i)
        items.push_back(ToString(int(i), enc));
    return CommaText(items);
}

int32_t TDataBaseRecordData::ToInteger(int FieldNo, const TDbfEncoding& enc) const {
    const std::string s = ToString(FieldNo, enc);
    int32_t v = 0;
    const char* b = s.data();
    if (!s.empty() && s[0] == '+')
        ++b;
    auto r = std::from_chars(b, s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        throw EConvertError("'" + s + "' は整数ではありません");
    return v;
}

namespace {
void StoreField(std::string& field, size_t len, const std::string& bytes, bool right) {
    if (bytes.size() >= len) {
        field = bytes.substr(0, len);
        return;
    }
    field.assign(len, ' ');
    field.replace(right ? len - bytes.size() : 0, bytes.size(), bytes);
}
} // namespace

void TDataBaseRecordData::SetString(int FieldNo, size_t FieldLength, const std::string& value,
                                    const TDbfEncoding& enc) {
    StoreField(Data[size_t(FieldNo)], FieldLength, enc.Encode(value), false);
}

void TDataBaseRecordData::SetValueString(int FieldNo, size_t FieldLength, const std::string& value,
                                         const TDbfEncoding& enc) {
    StoreField(Data[size_t(FieldNo)], FieldLength, enc.Encode(value), true);
}

std::string CommaText(const std::vector<std::string>& items) {
    if (items.size() == 1 && items[0].empty())
        return "\"\"";
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        const std::string& s = items[i];
        const bool quote = std::any_of(s.begin(), s.end(), [](char c) {
            return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',';
        });
        if (!quote) {
            out += s;
            continue;
        }
        out += '"';
        for (char c : s) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

bool ParseShpDouble(std::string_view s, double& v) noexcept {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    if (b < e && s[b] == '+')
        ++b;
    if (b >= e)
        return false;
    auto r = std::from_chars(s.data() + b, s.data() + e, v);
    return r.ec == std::errc() && r.ptr == s.data() + e;
}

// ---- the attribute table -----------------------------------------------------

void TDataBaseData::Clear() {
    *this = TDataBaseData();
}

void TDataBaseData::SetCount(int32_t n) {
    if (n < 0)
        n = 0;
    NumRecord = n;
    TDataBaseRecordData blank;
    blank.RecordStart = 0;
    blank.Data.assign(FieldData.size(), std::string());
    RecordData.resize(size_t(n), blank);
}

bool TDataBaseData::LoadFromFile(const std::string& FileName) {
    Clear();
    const std::string dbf = SiblingFile(FileName, ".dbf");
    FDBFFileName = dbf;
    if (!win::FileExists(dbf))
        return false;
    TDbfEncoding enc = TDbfEncoding::SystemAnsi();
    const std::string cpg = SiblingFile(FileName, ".cpg");
    std::string cpgText;
    if (win::FileExists(cpg) && ReadWholeFile(cpg, cpgText)) {
        if (cpgText.compare(0, 3, "\xEF\xBB\xBF") == 0)
            cpgText.erase(0, 3);
        const size_t eol = cpgText.find_first_of("\r\n");
        TDbfEncoding named;
        if (TDbfEncoding::FromName(cpgText.substr(0, eol), named))
            enc = named;
    }
    const TMappedFile bytes(dbf);
    if (!bytes.Ok()) {
        Clear();
        FDBFFileName = dbf;
        return false;
    }
    if (!LoadFromBytes(bytes.View(), enc)) {
        Clear();
        FDBFFileName = dbf;
        return false;
    }
    FDBFFileName = dbf;
    return true;
}

bool TDataBaseData::LoadFromBytes(std::string_view bytes, const TDbfEncoding& enc) {
    TDataBaseData t;
    t.FEncoding = enc;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 32)
        return false;
    t.MemoFlg = p[0];
    std::memcpy(t.LastUpdate, p + 1, 3);
    t.NumRecord = GetLE32(p + 4);
    t.HeadLength = GetLE16(p + 8);
    t.RecordLength = GetLE16(p + 10);
    std::memcpy(t.Reserv, p + 12, 2);
    t.transactionFlag = p[14];
    t.EncryptionFlag = p[15];
    std::memcpy(t.Reserv2, p + 16, 12);
    t.MDXFileflag = p[28];
    t.WordDriverID = p[29];
    std::memcpy(t.Reserv3, p + 30, 2);
    if (t.NumRecord < 0 || t.HeadLength < 33 || size_t(t.HeadLength) > size)
        return false;
    // Descriptors up to the terminator (or as many as HeadLength holds).
    const size_t maxFields = size_t(t.HeadLength - 33) / 32;
    size_t pos = 32;
    size_t recLen = 1;
    while (t.FieldData.size() < maxFields && pos + 32 <= size && p[pos] != 0x0D) {
        const uint8_t* f = p + pos;
        TDataBaseFieldData d;
        std::memcpy(d.FFieldName, f, 11);
        d.FFieldType = char(f[11]);
        std::memcpy(d.Reserv, f + 12, 4);
        d.FieldLength = f[16];
        d.DecimalLength = f[17];
        std::memcpy(d.Reserv2, f + 18, 2);
        d.WorkAreaID = f[20];
        std::memcpy(d.Reserv3, f + 21, 10);
        d.MDXFlag = f[31];
        recLen += d.FieldLength;
        t.FieldData.push_back(d);
        pos += 32;
    }
    if (pos >= size)
        return false;
    t.FieldEnd = p[pos];
    // Records begin at HeadLength; the file must hold all it announces.
    const size_t start = size_t(t.HeadLength);
    if (start < pos + 1 || uint64_t(t.NumRecord) * recLen > size - start)
        return false;
    t.RecordData.resize(size_t(t.NumRecord));
    const uint8_t* r = p + start;
    for (TDataBaseRecordData& rec : t.RecordData) {
        rec.RecordStart = *r++;
        rec.Data.resize(t.FieldData.size());
        for (size_t i = 0; i < t.FieldData.size(); ++i) {
            rec.Data[i].assign(reinterpret_cast<const char*>(r), t.FieldData[i].FieldLength);
            r += t.FieldData[i].FieldLength;
        }
    }
    *this = std::move(t);
    return true;
}

std::string TDataBaseData::SaveToBytes() const {
    std::string o;
    size_t recLen = 1;
    for (const TDataBaseFieldData& f : FieldData)
        recLen += f.FieldLength;
    o.push_back(char(MemoFlg));
    o.append(reinterpret_cast<const char*>(LastUpdate), 3);
    PutLE32(o, NumRecord);
    PutLE16(o, static_cast<int16_t>(32 * FieldData.size() + 33));
    PutLE16(o, static_cast<int16_t>(recLen));
    o.append(reinterpret_cast<const char*>(Reserv), 2);
    o.push_back(char(transactionFlag));
    o.push_back(char(EncryptionFlag));
    o.append(reinterpret_cast<const char*>(Reserv2), 12);
    o.push_back(char(MDXFileflag));
    o.push_back(char(WordDriverID));
    o.append(reinterpret_cast<const char*>(Reserv3), 2);
    for (const TDataBaseFieldData& f : FieldData) {
        o.append(reinterpret_cast<const char*>(f.FFieldName), 11);
        o.push_back(f.FFieldType);
        o.append(reinterpret_cast<const char*>(f.Reserv), 4);
        o.push_back(char(f.FieldLength));
        o.push_back(char(f.DecimalLength));
        o.append(reinterpret_cast<const char*>(f.Reserv2), 2);
        o.push_back(char(f.WorkAreaID));
        o.append(reinterpret_cast<const char*>(f.Reserv3), 10);
        o.push_back(char(f.MDXFlag));
    }
    o.push_back(char(FieldEnd));
    if (NumRecord == 0)
        return o;
    o.reserve(o.size() + RecordData.size() * recLen + 1);
    for (const TDataBaseRecordData& r : RecordData) {
        o.push_back(char(r.RecordStart));
        for (size_t i = 0; i < FieldData.size(); ++i) {
            const size_t len = FieldData[i].FieldLength;
            const std::string& v = i < r.Data.size() ? r.Data[i] : std::string();
            o.append(v, 0, std::min(len, v.size()));
            if (v.size() < len)
                o.append(len - v.size(), '\0');
        }
    }
    o.push_back('\x1A');
    return o;
}

bool TDataBaseData::SaveToFile(const std::string& FileName) {
    FDBFFileName = win::ChangeFileExt(FileName, ".dbf");
    HeadLength = static_cast<int16_t>(32 * FieldData.size() + 33);
    size_t recLen = 1;
    for (const TDataBaseFieldData& f : FieldData)
        recLen += f.FieldLength;
    RecordLength = static_cast<int16_t>(recLen);
    if (!SaveBytes(win::ChangeFileExt(FileName, ".cpg"), FEncoding.CpgName() + "\r\n"))
        return false;
    return SaveBytes(FDBFFileName, SaveToBytes());
}

bool TDataBaseData::SaveToCsvFile(const std::string& FileName) const {
    std::vector<std::string> head;
    for (const TDataBaseFieldData& f : FieldData) {
        std::string h = f.FieldName(FEncoding) + "[" + f.FieldType() + std::to_string(f.FieldLength);
        if (f.DecimalLength != 0)
            h += "." + std::to_string(f.DecimalLength);
        head.push_back(h + "]");
    }
    const std::string headLine = ToAnsi(CommaText(head)).bytes() + "\r\n";
    const int64_t files = (int64_t(NumRecord) + kCsvRowsPerFile - 1) / kCsvRowsPerFile;
    const std::string single = win::ChangeFileExt(FileName, ".dbf.csv");
    if (files > 1 && win::FileExists(single))
        win::DeleteFile(single);
    const int64_t n = std::min<int64_t>(NumRecord, int64_t(RecordData.size()));
    try {
        for (int64_t fi = 0; fi < files; ++fi) {
            const std::string name =
                files == 1 ? single
                           : win::ChangeFileExt(FileName, ".dbf") + "(" + std::to_string(fi + 1) + ").csv";
            win::TSafeFileWriter w(name);
            std::string buf = headLine;
            constexpr size_t kBuffer = 1 << 20;
            const int64_t last = std::min(n, (fi + 1) * kCsvRowsPerFile);
            for (int64_t i = fi * kCsvRowsPerFile; i < last; ++i) {
                buf += ToAnsi(RecordData[size_t(i)].ToString(FEncoding)).bytes();
                buf += "\r\n";
                if (buf.size() >= kBuffer) {
                    w.Write(buf.data(), buf.size());
                    buf.clear();
                }
            }
            w.Write(buf.data(), buf.size());
            w.Commit();
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void TDataBaseData::SetFieldDataFlg() {
    for (size_t f = 0; f < FieldData.size(); ++f) {
        TDataBaseFieldData& fd = FieldData[f];
        const char t = fd.FFieldType;
        fd.FDbfFromZFlg = t == 'C' || t == 'F' || t == 'N';
        if (!fd.FDbfFromZFlg)
            continue;
        for (int32_t r = 0; r < NumRecord && size_t(r) < RecordData.size(); ++r) {
            double v = 0;
            if (!ParseShpDouble(RecordNameString(r, int(f)), v) || v < -100 || v > 5000) {
                fd.FDbfFromZFlg = false;
                break;
            }
        }
    }
}

void TDataBaseData::MakeDbfSample() {
    if (FbMakeSampleText)
        return;
    for (size_t f = 0; f < FieldData.size(); ++f) {
        std::vector<std::string> list;
        bool full = false;
        for (int32_t r = 0; r < NumRecord && size_t(r) < RecordData.size(); ++r) {
            std::string s = RecordNameString(r, int(f));
            if (std::none_of(list.begin(), list.end(),
                             [&](const std::string& x) { return SameTextAscii(x, s); }))
                list.push_back(std::move(s));
            if (list.size() >= 10) {
                full = true;
                break;
            }
        }
        const char t = FieldData[f].FFieldType;
        if (t == 'F' || t == 'N') {
            // Numbers by value; texts that are no number follow them, by text.
            std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
                double x = 0, y = 0;
                const bool nx = ParseShpDouble(a, x), ny = ParseShpDouble(b, y);
                if (nx && ny)
                    return x < y;
                if (nx != ny)
                    return nx;
                return AsciiLowerStr(a) < AsciiLowerStr(b);
            });
        } else {
            std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
                return AsciiLowerStr(a) < AsciiLowerStr(b);
            });
        }
        if (full)
            list.push_back("…");
        FieldData[f].FSampleText = CommaText(list);
    }
    FbMakeSampleText = true;
}

std::string TDataBaseData::RecordNameString(int RecordNo, int FieldNo) const {
    return RecordData[size_t(RecordNo)].ToString(FieldNo, FEncoding);
}

std::string TDataBaseData::ToString(int RecordNo) const {
    return RecordData[size_t(RecordNo)].ToString(FEncoding);
}

void TDataBaseData::SetString(int Idx, int FieldNo, const std::string& value) {
    RecordData[size_t(Idx)].SetValueString(FieldNo, FieldData[size_t(FieldNo)].FieldLength, value, FEncoding);
}

void TDataBaseData::SetValue(int Idx, int FieldNo, int32_t value) {
    SetString(Idx, FieldNo, std::to_string(value));
}

void TDataBaseData::SetValue(int Idx, int FieldNo, double value) {
    const TDataBaseFieldData& f = FieldData[size_t(FieldNo)];
    SetString(Idx, FieldNo, FormatFixed(value, f.FieldLength, f.DecimalLength));
}

void TDataBaseData::AddFiledData(const std::string& aName, char aFieldType, uint8_t aFieldLength,
                                 uint8_t aDecimalLength) {
    TDataBaseFieldData d;
    d.SetFieldName(aName, FEncoding);
    d.FFieldType = aFieldType;
    d.FieldLength = aFieldLength;
    d.DecimalLength = aDecimalLength;
    std::string def;
    if (aFieldType == 'N' || aFieldType == 'F')
        def = std::string(aFieldLength > 1 ? aFieldLength - 1 : 0, ' ') + "0";
    else
        def = "999999999";
    def.resize(std::min<size_t>(def.size(), aFieldLength));
    def.resize(aFieldLength, '\0');
    for (TDataBaseRecordData& r : RecordData) {
        r.Data.resize(FieldData.size());
        r.Data.push_back(def);
        r.RecordStart = ' ';
    }
    FieldData.push_back(d);
    RecordLength = static_cast<int16_t>(RecordLength + aFieldLength);
    HeadLength = static_cast<int16_t>(32 * FieldData.size() + 33);
}

void TDataBaseData::DecFieldData(int aCount) {
    if (FieldData.empty() || aCount <= 0)
        return;
    aCount = std::min<int>(aCount, FieldDataCount());
    const size_t keep = FieldData.size() - size_t(aCount);
    for (size_t i = keep; i < FieldData.size(); ++i)
        RecordLength = static_cast<int16_t>(RecordLength - FieldData[i].FieldLength);
    FieldData.resize(keep);
    for (TDataBaseRecordData& r : RecordData)
        if (r.Data.size() > keep)
            r.Data.resize(keep);
    HeadLength = static_cast<int16_t>(32 * keep + 33);
}

int TDataBaseData::FieldIndex(std::string_view name) const {
    for (size_t i = 0; i < FieldData.size(); ++i)
        if (SameTextAscii(FieldName(int(i)), name))
            return int(i);
    return -1;
}

// ---- the index ---------------------------------------------------------------

void TshapeFileIdx::Clear() {
    FIdxFileName.clear();
    Fheader.Clear();
    FIdx.clear();
    FCountFromHeader = 0;
}

bool TshapeFileIdx::LoadFromFile(const std::string& FileName) {
    Clear();
    const std::string name = SiblingFile(FileName, ".shx");
    std::string b;
    const bool ok = win::FileExists(name) && ReadWholeFile(name, b) && LoadFromBytes(b);
    FIdxFileName = name;
    return ok;
}

bool TshapeFileIdx::LoadFromBytes(std::string_view b) {
    Clear();
    if (b.size() < 100)
        return false;
    Fheader.Parse(reinterpret_cast<const uint8_t*>(b.data()));
    // The count is a reserve hint only; it is not trusted beyond the file.
    const int64_t c = (int64_t(Fheader.FileLength) - 50) / 4;
    FCountFromHeader = static_cast<int32_t>(std::clamp<int64_t>(c, 0, int64_t(b.size() - 100) / 8));
    return true;
}

std::string TshapeFileIdx::SaveToBytes() const {
    TMainHeader h = Fheader;
    h.SetHeaderdata();
    h.FileLength = 4 * count() + 50;
    std::string o;
    o.reserve(100 + 8 * FIdx.size());
    h.Append(o);
    for (const TShapeFileIdxData& e : FIdx) {
        PutBE32(o, e.offset);
        PutBE32(o, e.ContentLength);
    }
    return o;
}

bool TshapeFileIdx::SaveToFile(const std::string& FileName) {
    FIdxFileName = win::ChangeFileExt(FileName, ".shx");
    return SaveBytes(FIdxFileName, SaveToBytes());
}

// ---- the shapefile -----------------------------------------------------------

void TEsriShapeFile::Clear() {
    const bool limit = FLimitAxis;
    Fheader.Clear();
    FCount = 0;
    FData.clear();
    FIdxData.Clear();
    FDBFData.Clear();
    FDBFExist = false;
    FOtherTypeRecords = 0;
    FDbfList.clear();
    FConvertFlg = true;
    FLayerName.clear();
    FLineColor = 1;
    FZvalueToDbf = false;
    FDbfIndex = -1;
    FAxisType = 0;
    FAxisNo = 1;
    FAxisMode1 = FAxisMode2 = 0;
    FLimitAxis = limit;
    FPlotBox = false;
    FFileName.clear();
    FDisableScanDBFZ = false;
    FWithSaveDBF = FWithSaveDBFCSV = false;
}

void TEsriShapeFile::SetCount(int32_t Value) {
    if (Value < 0)
        Value = 0;
    if (FData.size() < size_t(Value))
        FData.resize(2 * size_t(Value));
    FCount = Value;
    for (int32_t i = 0; i < Value; ++i)
        FData[size_t(i)].Shapetype = Fheader.Shapetype;
}

namespace {

// The family of a shape type: single points, multi-points, lines, polygons,
// the multi-patch; 0 for the null shape and unknown types.
int ShapeFamily(uint8_t t) {
    if (t == stPoint || t == stPointM || t == stPointZ)
        return 1;
    if (IsMulti(t))
        return 2;
    if (IsShpLineType(t))
        return 3;
    if (IsShpPolygonType(t))
        return 4;
    return t == stMultiPatch ? 5 : 0;
}

} // namespace

bool TEsriShapeFile::ReadShapes(std::string_view bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint8_t* end = p + bytes.size();
    FLoadProblem.clear();
    if (bytes.size() < 100) {
        // A shapefile's code at its start: one cut short; else another file.
        FLoadProblem = bytes.size() >= 4 && GetBE32(p) == 9994
                           ? "シェープファイルのヘッダーが途中で切れています"
                           : "シェープファイルではありません";
        return false;
    }
    Fheader.Parse(p);
    // Reserve: the index's count (bounded by the file), or 1000.
    const size_t hint = FIdxData.FCountFromHeader > 0 ? size_t(FIdxData.FCountFromHeader) : 1000;
    FData.reserve(std::min(hint, bytes.size() / 12 + 1));
    FData.clear();
    FCount = 0;
    FOtherTypeRecords = 0;
    const int family = ShapeFamily(Fheader.Shapetype);
    const uint8_t* pos = p + 100;
    bool ok = true;
    try {
        while (pos < end) {
            if (size_t(end - pos) < 8)
                throw EReadError("シェープファイルのレコードが途中で切れています");
            TShapeData d;
            d.RecordNo = GetBE32(pos);
            d.ContentLength = GetBE32(pos + 4);
            const uint64_t clBytes = uint64_t(uint32_t(d.ContentLength)) * 2;
            if (d.ContentLength < 0 || clBytes > uint64_t(end - pos - 8))
                throw EReadError("シェープファイルのレコード長が不正です");
            const uint8_t* cs = pos + 8;
            const uint8_t* ce = cs + clBytes;
            if (clBytes >= 4) {
                TCursor c(cs, ce);
                ParseContent(d, c);
            }
            // Every record takes the file's type below. One of an unknown
            // type or of another kind than the file's (a point in a line
            // file) is emptied first, as a null record is, so its content
            // never stands for a shape of the file's type; it keeps its
            // place and the attribute rows stay with their records.
            if (d.Shapetype != stNull &&
                (ShapeFamily(d.Shapetype) == 0 || ShapeFamily(d.Shapetype) != family)) {
                TShapeData empty;
                empty.RecordNo = d.RecordNo;
                empty.ContentLength = d.ContentLength;
                d = std::move(empty);
                ++FOtherTypeRecords;
            }
            if (IsShpPointType(d.Shapetype))
                d.FPartCount = d.FPointCount;
            FData.push_back(std::move(d));
            ++FCount;
            pos = ce; // the next record, found by the content length
        }
    } catch (const EReadError& e) {
        ok = false;
        FLoadProblem = e.what();
    }
    SetCount(FCount);
    if (TrimBlanks(FLayerName).empty())
        FLayerName = Fheader.ShapeTypeText();
    return ok;
}

bool TEsriShapeFile::LoadFromFile(const std::string& FileName) {
    const bool disable = FDisableScanDBFZ;
    Clear();
    FDisableScanDBFZ = disable;
    FLoadProblem.clear();
    if (!win::FileExists(FileName)) {
        FLoadProblem = "ファイルが見つかりません";
        return false;
    }
    FFileName = FileName;
    if (!FIdxData.LoadFromFile(FileName)) {
        const std::string n = FIdxData.IdxFileName();
        FIdxData.Clear();
        FIdxData.FIdxFileName = n;
    }
    FDBFExist = FDBFData.LoadFromFile(FFileName);
    bool result = false;
    try {
        const TMappedFile shp(FileName);
        if (!shp.Ok())
            FLoadProblem = "ファイルを開けません\r\n" + OsErrorText(shp.Error());
        if (shp.Ok()) {
            result = ReadShapes(shp.View());
            if (result) {
                std::string n = win::ExtractFileName(FileName);
                const std::string ext = win::ExtractFileExt(n);
                FLayerName = n.substr(0, n.size() - ext.size());
            }
            if (FOtherTypeRecords > 0)
                dwaMessageDlg(std::to_string(FOtherTypeRecords) +
                                  "件のレコードはファイルと異なる形状タイプのため読み込みませんでした",
                              mtWarning, {mbOK}, 0);
        }
    } catch (const std::bad_alloc&) {
        dwaMessageDlg("メモリが足りません", mtError, {mbOK}, 0);
        FLoadProblem = "メモリが足りません";
        result = false;
    }
    SetRefDbf();
    if (FDisableScanDBFZ) {
        for (TDataBaseFieldData& f : FDBFData.FieldData) {
            f.FDbfFromZFlg = false;
            f.FSampleText.clear();
        }
    } else {
        FDBFData.SetFieldDataFlg();
    }
    MakeDbfList();
    FDbfIndex = -1;
    if (!FDbfList.empty()) {
        auto find = [&](std::string_view n) -> int {
            for (const auto& e : FDbfList)
                if (SameTextAscii(e.first, n))
                    return e.second;
            return -1;
        };
        int i = find("標高");
        if (i < 0)
            i = find("標高値");
        if (i >= 0) {
            FDbfIndex = i;
            FZvalueToDbf = true;
        } else if ((i = find("HYOUKOU")) >= 0) {
            FDbfIndex = i;
        } else {
            FDbfIndex = FDbfList.front().second;
        }
    }
    return result;
}

void TEsriShapeFile::CalcMinMax() {
    if (FCount == 0) {
        Fheader.Box = TShapeBOXRec();
        return;
    }
    Fheader.Box.Clear();
    for (int32_t i = 0; i < FCount; ++i) {
        TShapeBOXRec b;
        b.Clear();
        const TShapeData& d = FData[size_t(i)];
        // The box of what the record writes: heights only of types with
        // heights, measures only of the single points that carry them.
        const bool z = HasZ(d.Shapetype), m = d.Shapetype == stPointM || d.Shapetype == stPointZ;
        for (int32_t k = 0; k < d.FPointCount; ++k) {
            TShapePointRec q = d.Points[size_t(k)];
            if (!z)
                q.Z = 0;
            if (!m)
                q.M = 0;
            b.CheckPoints(q);
        }
        // A point record without its point is written as (0, 0).
        if (d.FPointCount <= 0 && ShapeFamily(d.Shapetype) == 1)
            b.CheckPoints(TShapePointRec());
        Fheader.Box.CheckBox(b);
    }
}

std::string TEsriShapeFile::WriteShapes() {
    Fheader.SetHeaderdata();
    std::string o;
    Fheader.Append(o);
    std::string content;
    for (int32_t i = 0; i < FCount; ++i) {
        TShapeData& d = FData[size_t(i)];
        d.RecordNo = i + 1;
        content.clear();
        d.AppendContent(content);
        d.ContentLength = static_cast<int32_t>(content.size() / 2);
        PutBE32(o, d.RecordNo);
        PutBE32(o, d.ContentLength);
        o += content;
    }
    Fheader.FileLength = static_cast<int32_t>(o.size() / 2);
    OverwriteBE32(o, 24, Fheader.FileLength);
    return o;
}

void TEsriShapeFile::MakeIndex() {
    FIdxData.SetCount(FCount);
    FIdxData.Fheader = Fheader;
    int32_t off = 50;
    for (int32_t i = 0; i < FCount; ++i) {
        FIdxData.FIdx[size_t(i)].offset = off;
        FIdxData.FIdx[size_t(i)].ContentLength = FData[size_t(i)].ContentLength;
        off += FData[size_t(i)].ContentLength + 4;
    }
}

bool TEsriShapeFile::SaveToFile(const std::string& FileName) {
    FFileName = win::ChangeFileExt(FileName, ".shp");
    CalcMinMax();
    const std::string shp = WriteShapes();
    MakeIndex();
    // Both files are written to temporaries first, then put in place.
    try {
        win::TSafeFileWriter wshp(FFileName);
        wshp.Write(shp.data(), shp.size());
        const std::string shx = FIdxData.SaveToBytes();
        win::TSafeFileWriter wshx(win::ChangeFileExt(FFileName, ".shx"));
        wshx.Write(shx.data(), shx.size());
        wshp.Commit();
        wshx.Commit();
        FIdxData.FIdxFileName = wshx.Target();
    } catch (const std::exception&) {
        return false;
    }
    if ((FWithSaveDBF || FWithSaveDBFCSV) && FDBFData.FieldDataCount() > 0 && FDBFData.Count() > 0) {
        if (FWithSaveDBF && !FDBFData.SaveToFile(FFileName))
            return false;
        if (FWithSaveDBFCSV && !FDBFData.SaveToCsvFile(FFileName))
            return false;
    }
    return true;
}

void TEsriShapeFile::SetRefDbf() {
    const int32_t n = std::min<int32_t>(FDBFData.Count(), int32_t(FDBFData.RecordData.size()));
    for (int32_t j = 0; j < FCount; ++j)
        FData[size_t(j)].FDBFRecord = j < n ? FDBFData.GetData(j) : nullptr;
}

void TEsriShapeFile::MakeDbfList() {
    FDbfList.clear();
    for (int i = 0; i < FDBFData.FieldDataCount(); ++i)
        if (FDBFData.FieldData[size_t(i)].FDbfFromZFlg)
            FDbfList.emplace_back(FDBFData.FieldName(i), i);
}

int TEsriShapeFile::ItemIdxToDbfIdx(int AItemIdx) const {
    if (AItemIdx < 0 || size_t(AItemIdx) >= FDbfList.size())
        return -1;
    return FDbfList[size_t(AItemIdx)].second;
}

int TEsriShapeFile::DbfIdxToItemIdx(int ADbfIdx) const {
    if (ADbfIdx < 0)
        return -1;
    for (size_t i = 0; i < FDbfList.size(); ++i)
        if (FDbfList[i].second == ADbfIdx)
            return int(i);
    return -1;
}

int64_t TEsriShapeFile::GetAllPoint() const {
    int64_t n = 0;
    for (int32_t i = 0; i < FCount; ++i) {
        const bool deleted = i < FDBFData.Count() && size_t(i) < FDBFData.RecordData.size() &&
                             !FDBFData.RecordData[size_t(i)].Enabled();
        if (!deleted)
            n += FData[size_t(i)].FPointCount;
    }
    return n;
}

bool TEsriShapeFile::CheckLayerName() {
    const std::string n = TrimBlanks(FLayerName);
    if (n.empty()) {
        dwaMessageDlg("レイヤ名を入力して下さい", mtInformation, {mbOK}, 0);
        return false;
    }
    if (ToAnsi(n).size() >= 32) {
        dwaMessageDlg("レイヤ名は半角で31文字以下として下さい", mtInformation, {mbOK}, 0);
        return false;
    }
    return true;
}

bool TEsriShapeFile::SaveToPointCSVFile(const std::string& FileName) const {
    std::string o = "ix, jx, x, y\r\n";
    std::array<char, 64> a{}, b{};
    for (int32_t i = 0; i < FCount; ++i) {
        const TShapeData& d = FData[size_t(i)];
        for (int32_t k = 0; k < d.FPointCount; ++k) {
            auto ra = std::to_chars(a.data(), a.data() + a.size(), d.Points[size_t(k)].X,
                                    std::chars_format::fixed, 8);
            auto rb = std::to_chars(b.data(), b.data() + b.size(), d.Points[size_t(k)].Y,
                                    std::chars_format::fixed, 8);
            o += std::to_string(i) + ", " + std::to_string(k) + ", " + std::string(a.data(), ra.ptr) + ", " +
                 std::string(b.data(), rb.ptr) + "\r\n";
        }
    }
    return SaveBytes(win::ChangeFileExt(FileName, ".point.csv"), o);
}

std::string TEsriShapeFile::Dbf2Csv(const std::string& aFileName) {
    TEsriShapeFile f;
    f.FDisableScanDBFZ = true;
    f.LoadFromFile(aFileName);
    f.FDBFData.SaveToCsvFile(aFileName);
    return win::ChangeFileExt(aFileName, ".dbf.csv");
}

} // namespace kel
