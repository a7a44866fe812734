#include "engine/raster/DibFormats.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace kel {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The extension of a path with its dot ("" when none); backslash folders
// as well, since paths read from files may hold them.
std::string ExtOf(const std::string& fileName) {
    const size_t slash = fileName.find_last_of("/\\");
    const size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return fileName.substr(dot);
}

std::string ChangeExt(const std::string& fileName, const std::string& ext) {
    const std::string old = ExtOf(fileName);
    return fileName.substr(0, fileName.size() - old.size()) + ext;
}

std::string FileTimeText(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0)
        return "";
    std::tm tm{};
    const std::time_t t = st.st_mtime;
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// ---- BMP

class TLibBmpReader final : public TKelDibReader {
public:
    std::string ExtCapton() const override { return "BMP"; }

protected:
    void ReadInfo() override {
        TStream& s = Stream();
        if (BytesLeft(s) == 0)
            return; // nothing to describe: 0 x 0
        try {
            uint8_t h[40];
            s.ReadBuffer(h, 14);
            s.ReadBuffer(h, 4);
            const uint32_t size = uint32_t(h[0] | h[1] << 8 | h[2] << 16 | uint32_t(h[3]) << 24);
            if (size == 12) {
                FWidth = FHeight = 1;
                FBitCount = 1;
                FDPI = 96;
                return;
            }
            s.ReadBuffer(h + 4, 36);
            const auto i32 = [&](int at) {
                return int32_t(
                    uint32_t(h[at] | h[at + 1] << 8 | h[at + 2] << 16 | uint32_t(h[at + 3]) << 24));
            };
            const int64_t w = i32(4), hh = i32(8);
            FWidth = int(std::min<int64_t>(std::abs(w), INT32_MAX));
            FHeight = int(std::min<int64_t>(std::abs(hh), INT32_MAX));
            FBitCount = h[14] | h[15] << 8;
            FDPI = 96;
        } catch (const EKelError& e) {
            throw LibBmpException(std::string("BMPファイルが開けませんでした\r(") + e.what() + ")");
        }
    }
    void ReadImage(TKelDib& dst) override {
        try {
            LoadDibFromStream(dst, Stream());
        } catch (const EKelError& e) {
            throw LibBmpException(std::string("BMPファイルが開けませんでした\r(") + e.what() + ")");
        }
    }
};

class TLibBmpWriter final : public TKelDibWriter {
public:
    void Encode(const TKelDib& src) override {
        // At the stream's position, without going back to the start.
        try {
            const std::vector<uint8_t> b = SaveDibToBytes(src);
            Stream().WriteBuffer(b.data(), int64_t(b.size()));
            Stream().SetSize(Stream().Position());
        } catch (const EKelError&) {
            throw LibBmpException("BMPファイルの保存に失敗しました");
        }
    }
};

class TLibBmpInfo final : public TKelDibFileformat {
public:
    std::unique_ptr<TKelDibReader> MakeReader() const override { return std::make_unique<TLibBmpReader>(); }
    std::unique_ptr<TKelDibWriter> MakeWriter() const override { return std::make_unique<TLibBmpWriter>(); }
    std::vector<std::string> Exts() const override { return {".bmp"}; }
    std::vector<std::string> WExts() const override { return {".bpw", ".bmpw", ".wld"}; }
};

// ---- registry

struct TRegistry {
    std::mutex Lock;
    std::vector<const TKelDibFileformat*> List;
    TConvertToDrawingFn Convert;
    TWriteDibDrawingFn Write;
};

TRegistry& Registry() {
    static TRegistry* r = [] {
        auto* reg = new TRegistry;
        reg->List = {&LibBmpInfo(), &LibTiffInfo(), &LibJpegInfo(), &LibPngInfo()};
        return reg;
    }();
    return *r;
}

} // namespace

// ---- reader

void TKelDibReader::Clear() {
    FFileName.clear();
    FFileStream.reset();
    FStream = nullptr;
    FBkPos = 0;
    FEmpty = true;
    FIsTiled = false;
    FPageCount = 1;
    FPageIndex = 0;
    FDPI = 96;
    FBitCount = 24;
    FGrayScale = false;
    FWidth = FHeight = 0;
    FCompression = 0;
    FCompressionText = "無圧縮";
    FValidExif = false;
    FDateTimeOriginal.clear();
    FModel.clear();
    FMaker.clear();
}

void TKelDibReader::BeginReader(const std::string& fileName) {
    Clear();
    auto f = std::make_unique<TFileStream>(fileName, uint16_t(fmOpenRead | fmShareDenyWrite));
    FFileName = fileName;
    FCreateTime = FileTimeText(fileName);
    FFileStream = std::move(f);
    BeginReaderStream(*FFileStream);
}

void TKelDibReader::BeginReaderStream(TStream& stream) {
    FStream = &stream;
    FBkPos = stream.Position();
    FImageInfo.assign(1, TImageInfo{});
    ReadInfo();
    if (FPageCount > 0)
        StoreImageInfo(0);
}

void TKelDibReader::StoreImageInfo(int idx) {
    if (idx < 0)
        return;
    if (size_t(idx) >= FImageInfo.size())
        FImageInfo.resize(size_t(idx) + 1);
    TImageInfo& i = FImageInfo[size_t(idx)];
    i.FileName = FFileName;
    i.Width = FWidth;
    i.Height = FHeight;
    i.BitCount = FBitCount;
    i.PageCount = FPageCount;
    i.PageIndex = idx;
    i.Compression = FCompression;
    i.CompressionText = FCompressionText;
    i.CreateTime = FCreateTime;
    i.Dpi = float(FDPI);
    i.ExtCaption = ExtCapton();
    i.IsTiff = IsTiff();
    i.ValidExif = FValidExif;
    i.Maker = FMaker;
    i.Model = FModel;
    i.DateTimeOrignal = FDateTimeOriginal;
}

const TImageInfo* TKelDibReader::ImageInfo(int idx) const {
    return idx >= 0 && size_t(idx) < FImageInfo.size() ? &FImageInfo[size_t(idx)] : nullptr;
}

TStream& TKelDibReader::Stream() {
    if (!FStream)
        throw EReadError("no stream to read");
    return *FStream;
}

void TKelDibReader::InitStreamPosition() {
    Stream().SetPosition(FBkPos);
}

void TKelDibReader::Decode(TKelDib& dst) {
    InitStreamPosition();
    ReadImage(dst);
}

void TKelDibReader::LoadFromFile(const std::string& fileName, TKelDib& dst) {
    try {
        BeginReader(fileName);
        Decode(dst);
    } catch (...) {
        EndReader();
        throw;
    }
    EndReader();
}

void TKelDibReader::LoadFromStream(TStream& stream, TKelDib& dst) {
    try {
        BeginReaderStream(stream);
        Decode(dst);
    } catch (...) {
        EndReader();
        throw;
    }
    EndReader();
}

// ---- writer

void TKelDibWriter::Clear() {
    FFileName.clear();
    FFileStream.reset();
    FStream = nullptr;
    FBkPos = 0;
    FPageCount = 1;
    FPageIndex = 0;
    FDPI = 96;
    FBitCount = 24;
    FQuality = 75;
    FZipQuality = 1;
    FCompression = 1;
}

void TKelDibWriter::BeginWriter(const std::string& fileName, bool appendMode) {
    auto m = std::make_unique<TMemoryStream>();
    if (appendMode)
        m->LoadFromFile(fileName);
    m->SetPosition(0);
    FFileName = fileName;
    FAppendMode = appendMode;
    FFileStream = std::move(m);
    BeginWriterStream(*FFileStream);
}

void TKelDibWriter::BeginWriterStream(TStream& stream) {
    FStream = &stream;
    FBkPos = stream.Position();
    WriteInfo();
}

TStream& TKelDibWriter::Stream() {
    if (!FStream)
        throw EWriteError("no stream to write");
    return *FStream;
}

void TKelDibWriter::InitStreamPosition() {
    Stream().SetPosition(FBkPos);
}

void TKelDibWriter::Encode(const TKelDib& src) {
    InitStreamPosition();
    WriteImage(src);
}

void TKelDibWriter::EndWriter() {
    std::unique_ptr<TMemoryStream> file = std::move(FFileStream);
    const std::string name = FFileName;
    Clear();
    if (file && !name.empty())
        file->SaveToFile(name);
}

void TKelDibWriter::SaveToFile(const std::string& fileName, const TKelDib& src) {
    try {
        BeginWriter(fileName, false);
        Encode(src);
    } catch (...) {
        FFileStream.reset(); // nothing is saved
        EndWriter();
        throw;
    }
    EndWriter();
}

void TKelDibWriter::SaveToStream(TStream& stream, const TKelDib& src) {
    try {
        BeginWriterStream(stream);
        Encode(src);
    } catch (...) {
        EndWriter();
        throw;
    }
    EndWriter();
}

// ---- format entry

std::string TKelDibFileformat::GetExtCapton() const {
    return MakeReader()->ExtCapton();
}

std::string TKelDibFileformat::GetExtFilter() const {
    std::string s;
    for (const std::string& e : Exts()) {
        if (!s.empty())
            s += ';';
        s += "*" + e;
    }
    return s;
}

std::string TKelDibFileformat::GetDialogFilter() const {
    const std::string f = GetExtFilter();
    return GetExtCapton() + " (" + f + ")|" + f;
}

int TKelDibFileformat::IndexOfExt(const std::string& fileName) const {
    const std::string ext = Lower(ExtOf(fileName));
    const std::vector<std::string> exts = Exts();
    for (size_t i = 0; i < exts.size(); ++i)
        if (Lower(exts[i]) == ext)
            return int(i);
    return -1;
}

std::string TKelDibFileformat::FindWorldFile(const std::string& fileName) const {
    std::vector<std::string> candidates;
    for (const std::string& w : WExts())
        candidates.push_back(ChangeExt(fileName, w));
    for (const std::string& e : Exts())
        candidates.push_back(ChangeExt(fileName, e + "w"));
    for (const std::string& c : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(c, ec))
            return c;
    }
    return "";
}

const TKelDibFileformat& LibBmpInfo() {
    static const TLibBmpInfo f;
    return f;
}

int RegisterDibFileFormat(const TKelDibFileformat* format) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    r.List.push_back(format);
    return int(r.List.size()) - 1;
}

const TKelDibFileformat* FindDibFileFormat(const std::string& fileName) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    for (const TKelDibFileformat* f : r.List)
        if (f && f->SameExt(fileName))
            return f;
    return nullptr;
}

void GetDibFileFilters(std::vector<std::string>& list) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    for (const TKelDibFileformat* f : r.List)
        if (f)
            list.push_back(f->GetDialogFilter());
}

std::string MakeAllDibFilter(const std::vector<std::string>& list, const std::string& caption) {
    std::string a, b;
    for (const std::string& line : list) {
        const size_t bar = line.find('|');
        if (bar == std::string::npos)
            continue;
        std::string rest = line.substr(bar + 1);
        const size_t bar2 = rest.find('|');
        if (bar2 != std::string::npos)
            rest.resize(bar2);
        size_t pos = 0;
        while (pos <= rest.size()) {
            const size_t semi = std::min(rest.find(';', pos), rest.size());
            const std::string piece = rest.substr(pos, semi - pos);
            if (!a.empty())
                a += ',';
            a += piece;
            if (!b.empty())
                b += ';';
            b += piece;
            pos = semi + 1;
        }
    }
    return caption + " (" + a + ")|" + b;
}

void SetDibDrawingWriters(TConvertToDrawingFn convert, TWriteDibDrawingFn write) {
    TRegistry& r = Registry();
    std::lock_guard<std::mutex> g(r.Lock);
    r.Convert = std::move(convert);
    r.Write = std::move(write);
}

bool ConvertToDrawing(const TKelDibFileformat& format, const std::string& imageFile,
                      const std::string& drawingFile, const std::string& title) {
    TConvertToDrawingFn fn;
    {
        TRegistry& r = Registry();
        std::lock_guard<std::mutex> g(r.Lock);
        fn = r.Convert;
    }
    if (!fn)
        throw ENotSupportedError("ConvertToDrawing: no drawing writer installed");
    return fn(format, imageFile, drawingFile, title);
}

void WriteDibDrawing(const TKelDib& image, const std::string& drawingFile, const std::string& title) {
    TWriteDibDrawingFn fn;
    {
        TRegistry& r = Registry();
        std::lock_guard<std::mutex> g(r.Lock);
        fn = r.Write;
    }
    if (!fn)
        throw ENotSupportedError("WriteDibDrawing: no drawing writer installed");
    fn(image, drawingFile, title);
}

} // namespace kel
