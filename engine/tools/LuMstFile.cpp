#include "engine/tools/LuMstFile.h"

#include <cstring>

#include "engine/tools/LuFrameList.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/FileSystem.h"

namespace kel {

namespace {

const uint8_t kMstMagic[16] = {'O', 'r', 'v', '-', 'L', 'u', ' ',  'M',
                               'S', 'T', 'F', 'I', 'L', 'E', 0x1A, 0x00};
// "ＭＳ ゴシック" in code page 932.
const char kGothic[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";

struct TDefItem {
    TDrawType Type;
    int32_t Style;
    float Size;
    int32_t Keta;
    const char* Layer;
    bool Font;
};
const TDefItem kDefItems[kLuDrawItemsUsed] = {
    {dtLine, 0, 0.1f, 0, "FRAME", false},       {dtLine, 0, 0.3f, 0, "JIBAN", false},
    {dtLine, 0, 0.1f, 0, "MESH", false},        {dtFont, 0, 8.0f, 0, "TITLE_TXT", true},
    {dtFontKeta, 0, 3.0f, 3, "MESH_TXT", true}, {dtLine, 0, 0.3f, 0, "YOUCHI", false},
    {dtLine, 1, 0.3f, 0, "YOUCHI", false},      {dtFontKeta, 0, 3.0f, 5, "AREA_TXT", true},
};

TLuxPaperInfo MakeDefaultPaper() {
    TLuxPaperInfo p;
    std::memset(&p, 0, sizeof p);
    p.nPaperIdx = 4;
    p.nDirect = 1;
    p.nLeft = p.nTop = p.nRight = p.nBottom = 10;
    return p;
}

TLuxDrawInfo MakeDefaultDrawInfo() {
    TLuxDrawInfo d;
    std::memset(&d, 0, sizeof d);
    for (int k = 0; k < kLuDrawItemsUsed; ++k) {
        TLuxDrawItem& it = d.Items[k];
        it.nType = kDefItems[k].Type;
        it.nColor = 7;
        it.nStyle = kDefItems[k].Style;
        it.fSize = kDefItems[k].Size;
        it.nSKeta = kDefItems[k].Keta;
        SetAnsiField(it.szLayerName, sizeof it.szLayerName, AnsiString(kDefItems[k].Layer));
        if (kDefItems[k].Font)
            SetAnsiField(it.szFontName, sizeof it.szFontName, AnsiString(kGothic));
    }
    d.Version = 1;
    d.LPitch = 10;
    d.HPitch = 10;
    return d;
}

template <class T> std::vector<uint8_t> BytesOf(const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    return std::vector<uint8_t>(p, p + sizeof v);
}

int32_t Int32At(const std::vector<uint8_t>& b, size_t off) {
    int32_t v;
    std::memcpy(&v, b.data() + off, 4);
    return v;
}

// A paper record of another size made full: the 24- and 28-byte records of
// older files (six Int32 values, then an index into the frame master), and
// a shorter current record completed from the defaults.
std::vector<uint8_t> FullPaper(const std::vector<uint8_t>& b) {
    if (b.size() == 24 || b.size() == 28) {
        TLuxPaperInfo p;
        std::memset(&p, 0, sizeof p);
        p.nPaperIdx = Int32At(b, 0);
        p.nDirect = Int32At(b, 4);
        p.nLeft = Int32At(b, 8);
        p.nTop = Int32At(b, 12);
        p.nRight = Int32At(b, 16);
        p.nBottom = Int32At(b, 20);
        if (b.size() == 28) {
            const int32_t idx = Int32At(b, 24);
            TLuFrameList frames;
            try {
                frames.LoadFromFileNoCreate();
            } catch (const EKelError&) {
                frames.Clear();
            }
            if (idx >= 0 && idx < frames.Count())
                SetAnsiField(p.FrameFileName, sizeof p.FrameFileName, frames.GetFileName(idx));
        }
        return BytesOf(p);
    }
    std::vector<uint8_t> full = BytesOf(TLuMstFile::DefaultPaper());
    if (!b.empty())
        std::memcpy(full.data(), b.data(), b.size());
    return full;
}

} // namespace

void SetAnsiField(char* field, size_t maxBytes, const AnsiString& s) {
    std::memset(field, 0, maxBytes);
    if (maxBytes == 0)
        return;
    const size_t n = AnsiPrefixLength(s.view(), maxBytes - 1);
    std::memcpy(field, s.data(), n);
}

AnsiString AnsiField(const char* field, size_t maxBytes) {
    return AnsiString(field, strnlen(field, maxBytes));
}

const TLuxPaperInfo& TLuMstFile::DefaultPaper() {
    static const TLuxPaperInfo p = MakeDefaultPaper();
    return p;
}
const TLuxDrawInfo& TLuMstFile::DefaultDrawInfo() {
    static const TLuxDrawInfo d = MakeDefaultDrawInfo();
    return d;
}

TLuMstFile::TLuMstFile() {
    MstInitialize();
}

void TLuMstFile::MstInitialize() {
    FHedAry[__LUMST_END__].clear();
    FHedAry[__LUMST_PAPER__] = BytesOf(DefaultPaper());
    FHedAry[__LUMST_DRAWINFO__] = BytesOf(DefaultDrawInfo());
}

void TLuMstFile::SetItems(TLuMstType t, TStream& S) {
    std::vector<uint8_t> b(static_cast<size_t>(S.Size()));
    S.SetPosition(0);
    if (!b.empty())
        S.ReadBuffer(b.data(), int64_t(b.size()));
    S.SetPosition(0);
    const size_t want = t == __LUMST_PAPER__      ? sizeof(TLuxPaperInfo)
                        : t == __LUMST_DRAWINFO__ ? sizeof(TLuxDrawInfo)
                                                  : 0;
    if (t > __LUMST_DRAWINFO__ || b.size() != want)
        throw EReadError("マスタファイルのレコードの大きさが不正です");
    FHedAry[t] = std::move(b);
}

AnsiString TLuMstFile::LuPaper_FrameFileName() const {
    return AnsiField(LuPaperInfo()->FrameFileName, sizeof(TLuxPaperInfo::FrameFileName));
}

void TLuMstFile::SetLuPaper_FrameFileName(const AnsiString& Value) {
    SetAnsiField(LuPaperInfo()->FrameFileName, sizeof(TLuxPaperInfo::FrameFileName), Value);
}

std::string TLuMstFile::GetDefaultFile() {
    return LuUserFolder() + "TeskLuH.MST";
}
std::string TLuMstFile::GetDefaultFileOld() {
    return win::ExtractFilePath(win::ExecutablePath()) + "TeskLuH.MST";
}

void TLuMstFile::LoadFromStream(TStream& S) {
    std::array<std::vector<uint8_t>, 3> rec = {std::vector<uint8_t>(), BytesOf(DefaultPaper()),
                                               BytesOf(DefaultDrawInfo())};
    try {
        uint8_t magic[16];
        if (S.Read(magic, 16) != 16 || std::memcmp(magic, kMstMagic, 16) != 0)
            throw EReadError("マスタファイルではありません");
        for (;;) {
            uint8_t type = 0;
            int32_t n = 0;
            ReadValue(S, type);
            ReadValue(S, n);
            if (n < 0 || n > BytesLeft(S))
                throw EReadError("マスタファイルのレコードが途中で終わっています");
            std::vector<uint8_t> b(static_cast<size_t>(n));
            if (n > 0)
                S.ReadBuffer(b.data(), n);
            if (type == __LUMST_END__)
                break;
            if (type == __LUMST_PAPER__) {
                if (b.size() > sizeof(TLuxPaperInfo))
                    throw EReadError("マスタファイルの用紙レコードが長すぎます");
                if (b.size() != sizeof(TLuxPaperInfo))
                    b = FullPaper(b);
                rec[__LUMST_PAPER__] = std::move(b);
            } else if (type == __LUMST_DRAWINFO__) {
                if (b.size() > sizeof(TLuxDrawInfo))
                    throw EReadError("マスタファイルの作図レコードが長すぎます");
                std::vector<uint8_t> full = BytesOf(DefaultDrawInfo());
                if (!b.empty())
                    std::memcpy(full.data(), b.data(), b.size());
                auto* d = reinterpret_cast<TLuxDrawInfo*>(full.data());
                if (d->Version == 0)
                    for (int k = 5; k < kLuDrawItemsUsed; ++k)
                        d->Items[k] = DefaultDrawInfo().Items[k];
                d->Version = 1;
                rec[__LUMST_DRAWINFO__] = std::move(full);
            }
            // Records of other types have no place in the master: skipped.
        }
    } catch (...) {
        MstInitialize();
        throw;
    }
    FHedAry = std::move(rec);
    AdjustFrameFileName();
}

void TLuMstFile::SaveToStream(TStream& S) const {
    S.WriteBuffer(kMstMagic, 16);
    for (int t = __LUMST_DRAWINFO__; t >= __LUMST_END__; --t) {
        const std::vector<uint8_t>& b = FHedAry[size_t(t)];
        WriteValue(S, static_cast<uint8_t>(t));
        WriteValue(S, static_cast<int32_t>(b.size()));
        if (!b.empty())
            S.WriteBuffer(b.data(), int64_t(b.size()));
    }
}

void TLuMstFile::AdjustFrameFileName() {
    const AnsiString name = LuPaper_FrameFileName();
    if (name.empty())
        return;
    TLuFrameList frames;
    try {
        frames.LoadFromFileNoCreate();
    } catch (const EKelError&) {
        frames.Clear();
    }
    const AnsiString found = TLuFrameList::FindFile(name);
    SetLuPaper_FrameFileName(frames.IndexOf(found) < 0 ? AnsiString() : found);
}

void TLuMstFile::LoadFromFile(const std::string& FileName) {
    const std::string name = FileName.empty() ? GetDefaultFile() : FileName;
    try {
        if (!win::FileExists(name)) {
            MstInitialize();
            return;
        }
        TMemoryStream m;
        m.LoadFromFile(name);
        LoadFromStream(m);
    } catch (const EKelError&) {
        MstInitialize();
    }
}

void TLuMstFile::SaveToFile(const std::string& FileName) const {
    const std::string name = FileName.empty() ? GetDefaultFile() : FileName;
    TMemoryStream m;
    SaveToStream(m);
    m.SaveToFile(name);
}

void TLuMstFile::AssignTo(TLuMstFile& Dest) const {
    if (&Dest != this)
        Dest.FHedAry = FHedAry;
}

} // namespace kel
