// File-level entry points of the drawing file: loading and saving by name,
// through a caller's open file, file queries and drawing lifetime.
#include "engine/dov/DovFile.h"

#include "core/base/CacheStream.h"
#include "core/base/Stream.h"

#include "engine/drawing/BrelFind.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"
#include "platform/win/SafeFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kel;

namespace {

std::string AnsiPath(const char* name) {
    return AnsiFileName(name);
}
std::string WidePath(const char16_t* name) {
    return name ? Utf16ToUtf8(name) : std::string();
}
// The UTF-16 forms that take their names through the ANSI code page refuse
// a name it cannot spell.
std::string WideViaAnsi(const char16_t* name) {
    return WideFileNameViaAnsi(name);
}

// stat follows symbolic links, so a link to a regular file counts as a file, while a directory or
// a device does not. The empty path is ruled out before the call.
bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A load's failure without an error to raise, for the caller's last error.
bool NotLoaded(const TPlotCtl* plot, const std::string& path) {
    // The result is false in both cases, so that LoadFile can end its expression with this call. A
    // drawing that was given means the file was the missing part; a null drawing gets the other
    // message.
    SetLastErrorMessage(plot ? "ファイルが見つかりません : " + path : std::string("No drawing given"));
    return false;
}

// LoadDrawingFileChecked gives false only for a null drawing or a path that is not a regular file,
// and just those two cases reach NotLoaded. Trouble inside the file arrives as an exception and
// passes through here untouched.
bool LoadFile(const std::string& path, TPlotCtl* plot, TLuxFile* lux, TBrelReadSkipRec options) {
    return LoadDrawingFileChecked(path, plot, lux, std::move(options)) || NotLoaded(plot, path);
}

bool LoadPlain(const std::string& path, TPlotCtl* plot, TLuxFile* lux) {
    TBrelReadSkipRec o;
    return LoadFile(path, plot, lux, o);
}

// A 3D model file (".orv3d" in any case).
bool IsModelFile(const std::string& path) {
    std::string ext = win::ExtractFileExt(path);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 are wherever char is signed.
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".orv3d";
}

bool SaveFile(const std::string& path, TPlotCtl* plot, TLuxFile* lux) {
    if (!plot || path.empty())
        return false;
    // The drawing goes into a fresh temporary beside the file, which takes the
    // file's place only when complete: a failed save leaves the old file.
    // The records pass through a fixed buffer (one write a buffer, not one
    // a field, and not the whole drawing gathered in memory first).
    {
        // The inner scope closes the buffer and the stream wrapper before Commit runs, so the file
        // is complete when it changes places. An error raised by the save or by the explicit flush
        // leaves this block before Commit is reached. The buffer holds 65536 bytes.
        win::TSafeFileWriter safe(path);
        {
            TFileStream file(safe.Handle(), safe.TempName());
            TCacheStream buffered(file, 1 << 16);
            SaveDrawingToStream(buffered, *plot, lux);
            buffered.Flush();
        }
        safe.Commit();
    }
    // The mesh content now travels inside the drawing: its side file goes
    // (not for 3D model files, which keep theirs).
    if (lux && InstalledLuxProcs() && !IsModelFile(path)) {
        // This runs after Commit, when the mesh record is already part of the file on disk;
        // removing the side file any sooner could lose the mesh if the save failed. Saving "a.dov"
        // looks for "a.lux" in the same folder.
        const std::string side = win::ChangeFileExt(path, ".lux");
        if (win::FileExists(side))
            ::unlink(side.c_str());
    }
    return true;
}

uint32_t HeaderVersion(const std::string& path) {
    TFileStream f(path, fmOpenRead | fmShareDenyNone);
    TDovFileHeader h;
    return ReadDovHeader(f, h);
}

// Scans the record headers of a file with a callback.
bool ScanFile(TStream& S, const TReadCallback& proc) {
    // The records go into a throwaway drawing that is deleted on both paths. A callback that stops
    // the scan early still counts as success, since LoadDrawingStream then returns normally; false
    // means that something was thrown. In files before 3.0 the bodies are still parsed, because
    // they carry no length to skip by.
    TPlotCtl* tmp = NewPlotCtl();
    bool ok = true;
    try {
        TBrelReadSkipRec o;
        o.FSkipData = true;
        o.FProc = proc;
        LoadDrawingStream(*tmp, nullptr, S, o);
    } catch (...) {
        ok = false;
    }
    DeletePlotCtl(tmp);
    return ok;
}

constexpr const char* kCannotCreate = "を作成できません。";
constexpr const char* kCannotExpand = "を展開できません。";

// Shows "[file name]" and the text in the engine's error box.
void ShowFileError(const std::string& path, const char* text) {
    ShowErrorMessageA(ToAnsi("[" + path + "]" + text));
}

// Runs body; what it throws is shown in the error box with the file name and
// passed on to the caller.
template <class F> auto ShowingErrors(const std::string& path, const char* text, F body) {
    // The bare throw passes on the same exception object, so the caller still sees the original
    // type after the box has been shown. A plain false result of body does not come through the
    // handler and shows nothing here.
    try {
        return body();
    } catch (...) {
        ShowFileError(path, text);
        throw;
    }
}

template <class F> bool WriteToFile(const char* fileName, F write) {
    const std::string path = AnsiPath(fileName);
    return ShowingErrors(path, kCannotCreate, [&] {
        // The file must already exist, and the record is added at its end. Read access is needed
        // besides write access, because writing the first figure can make MarkFigureWritten read
        // the header back and patch its flags.
        TFileStream f(path, fmOpenReadWrite);
        f.Seek(0, soEnd);
        return write(f);
    });
}

// The info-only read of a file by name; a failure is shown in the error box.
bool InfoReadFile(const std::string& path, TPlotCtl* plot) {
    // A missing file comes back as false with the last error set and no box; only what is thrown
    // while reading is shown. With FSkipData the figures are still linked into their blocks, but
    // without their data.
    return ShowingErrors(path, kCannotExpand, [&] {
        TBrelReadSkipRec o;
        o.FSkipData = true;
        return LoadFile(path, plot, nullptr, o);
    });
}

// Reads a drawing from a file the caller opened (the whole drawing, or with
// skipData the information only); a missing file or drawing is
// reported as the last error.
bool LoadFromOpenFile(std::FILE* f, TPlotCtl* plot, TLuxFile* lux, bool skipData) {
    if (!f || !plot) {
        SetLastErrorMessage(f ? "No drawing given" : "No file given");
        return false;
    }
    TDwaStream_FILE s(f);
    TBrelReadSkipRec o;
    o.FSkipData = skipData;
    LoadDrawingStream(*plot, lux, s, o);
    return true;
}

// Creates a drawing file holding only the header; a failure is shown in the
// error box.
bool CreateDovFile(const char* fileName, const char* title, TPlotCtl* plot) {
    const std::string path = AnsiPath(fileName);
    // Failures come by two ways: the open can throw, which ShowingErrors reports, while the header
    // writer catches its own errors and gives false, which is reported below. Each failure is
    // therefore shown once.
    const bool ok = ShowingErrors(path, kCannotCreate, [&] {
        TFileStream f(path, fmCreate);
        const bool written = brelWriteStmDovHeader(f, title, plot);
        // The header writer registers the stream by its address. The entry has to go before f is
        // destroyed, or a later stream at the same address would find it.
        brelEndWriteStm(f);
        return written;
    });
    if (!ok) {
        ShowFileError(path, kCannotCreate);
        SetLastErrorMessage("[" + path + "]" + kCannotCreate);
    }
    return ok;
}

// The placement of a sheet block's composite figure.
TSfigloc_Struct SheetPlacement(const TBlock* b, const TSFigShapes* figure) {
    // The name comes from the figure, while position, angle and ratios come from the block that
    // holds it. Without a figure the name stays zeroed; the layer is -1 in both cases.
    TSfigloc_Struct loc{};
    loc.layer = -1;
    if (figure)
        SetSxfText(loc.name, figure->Name().view());
    loc.x = b->SFigParam.x;
    loc.y = b->SFigParam.y;
    loc.angle = b->SFigParam.angle;
    loc.ratio_x = b->SFigParam.ratio_x;
    loc.ratio_y = b->SFigParam.ratio_y;
    return loc;
}

// Lists the composite figures of the blocks with an SXF state and reports
// those on sheet blocks (state 6) to onSheet(block, index in the list).
template <class F> void GatherSFigShapes(TPlotCtl& p, TSFigShapesList& list, F onSheet) {
    // The list is marked shared before anything is added, since the figures still belong to the
    // headers of the drawing's blocks.
    list.SetShared(true);
    for (TBlock* b = p.lpTopBlock; b; b = b->lpNext) {
        // The SXF state is kept in the top four bits: flags of 0x60000001 give state 6, a sheet
        // block, and 0x00000003 gives 0, which is passed over. Blocks are visited in chain order,
        // so onSheet is called in that order too.
        const uint32_t state = b->nStateFlg >> 28;
        if (state == 0)
            continue;
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_SFIGSHAPES && h->lpData) {
                const std::int32_t i = list.AddShapes(static_cast<TSFigShapes*>(h->lpData));
                if (state == 6)
                    onSheet(b, i);
            }
    }
}

} // namespace

namespace kel {

// One list serves the whole process and holds the files being read, outermost first.
// LoadDrawingStreamChecked pushes and pops its entries.
std::vector<std::string>& DovReadChain() {
    static std::vector<std::string> chain;
    return chain;
}

void LoadDrawingStreamChecked(const std::string& path, TPlotCtl& plot, TLuxFile* lux, TStream& S,
                              TBrelReadSkipRec options) {
    std::error_code ec;
    // The path is resolved first so that "./b.dov" and "b.dov" give the same key. If A inserts B
    // and B inserts A, the chain is A, B when A comes up again; it is found and refused, where it
    // would otherwise load without end.
    const std::string key = std::filesystem::weakly_canonical(path, ec).string();
    std::vector<std::string>& chain = DovReadChain();
    if (std::find(chain.begin(), chain.end(), key) != chain.end())
        throw EInOutError("図面ファイルが自身を挿入しています");
    chain.push_back(key);
    // The guard removes the entry on a normal return and on an exception alike, so a failed load
    // does not block a later one of the same file. It is created after the push and so pops just
    // what this call added.
    struct Pop {
        std::vector<std::string>& c;
        ~Pop() { c.pop_back(); }
    } pop{chain};
    LoadDrawingStream(plot, lux, S, options);
}

bool LoadDrawingFileChecked(const std::string& path, TPlotCtl* plot, TLuxFile* lux,
                            TBrelReadSkipRec options) {
    // These two cases give false; everything that goes wrong later is thrown. Callers such as
    // LoadFile depend on this difference to choose their message.
    if (!plot || !FileExists(path))
        return false;
    TFileStream f(path, fmOpenRead | fmShareDenyWrite);
    // Records are read in small pieces: through a buffer, not one system
    // call each.
    TCacheStream buffered(f, 1 << 16);
    LoadDrawingStreamChecked(path, *plot, lux, buffered, std::move(options));
    return true;
}

bool LoadDrawingFromFile(const std::string& path, TPlotCtl* plot, TLuxFile* lux) {
    return LoadPlain(path, plot, lux);
}

bool SaveDrawingToFile(const std::string& path, TPlotCtl* plot, TLuxFile* lux) {
    return SaveFile(path, plot, lux);
}

bool ReadDrawingInfo(const std::string& path, TPlotCtl* plot) {
    return InfoReadFile(path, plot);
}

bool DrawingHoldsSxfShapes(const std::string& path) {
    TFileStream f(path, fmOpenRead | fmShareDenyNone);
    bool found = false;
    // The callback returns false as soon as one such record is seen, which ends the scan there. If
    // the scan breaks off on an error instead, the answer rests on the records read up to that
    // point.
    ScanFile(f, [&](const TDiskHeader& h) {
        found = found || uint32_t(h.nType) == BREL_SFIGSHAPES;
        return !found;
    });
    return found;
}

// The title is taken from the raw header bytes, with no look at the magic or the version, so it is
// also given for a version that ReadDovHeader would refuse.
AnsiString DrawingFileTitle(const std::string& path) {
    TFileStream f(path, fmOpenRead | fmShareDenyNone);
    TDovFileHeader h;
    f.ReadBuffer(h.Bytes, kDovHeaderSize);
    return h.Title();
}

uint8_t GetDovShapeFlags(const std::string& path) {
    const bool writable = ::access(path.c_str(), W_OK) == 0;
    TFileStream f(path, writable ? fmOpenReadWrite : fmOpenRead);
    uint8_t head[kDovHeaderSize];
    f.ReadBuffer(head, kDovHeaderSize);
    f.SetPosition(0);
    // Byte 16 holds the flags and byte 31 tells that they were filled in. A stored 0 is not taken
    // as an answer: such a file is scanned again on each call.
    if (head[31] == 1 && head[16] != 0)
        return head[16];
    uint8_t flags = 0;
    // A raster on an ordinary layer gives 1 and 2, together 3. The scan ends early once all three
    // bits are set, at 7, because no further record can change the result. Table records have
    // codes from BREL_TABLE_CODES up and add nothing.
    if (!ScanFile(f, [&](const TDiskHeader& h) {
            const uint32_t t = uint32_t(h.nType);
            if (t < BREL_TABLE_CODES) {
                if (t != 0)
                    flags |= 1;
                if (t == BREL_DIBDATA)
                    flags |= 2;
                if (h.nLayer == LU_TIN_TRANS || h.nLayer == LU_TIN)
                    flags |= 4;
            }
            return flags != 7;
        }))
        flags = 0;
    // Two bytes change in the copy of the header read above, and the whole header goes back in
    // place, so the other fields keep their values. A file that cannot be written gets its answer
    // without being updated.
    head[16] = flags;
    head[31] = 1;
    if (writable) {
        f.SetPosition(0);
        f.WriteBuffer(head, kDovHeaderSize);
    }
    return flags;
}

} // namespace kel

extern "C" {

bool brelFileToMem_NoUpdate(const char* fileName, TPlotCtl* plot) {
    return kel::CBoundary(false, [&] { return LoadPlain(AnsiPath(fileName), plot, nullptr); });
}
bool brelFileToMem2_NoUpdate(const char* fileName, TPlotCtl* plot, TLuxFile* lux) {
    return kel::CBoundary(false, [&] { return LoadPlain(AnsiPath(fileName), plot, lux); });
}
bool dwaFileToMem2W_NoUpdate(const char16_t* fileName, TPlotCtl* plot, TLuxFile* lux) {
    return kel::CBoundary(false, [&] { return LoadPlain(WidePath(fileName), plot, lux); });
}
bool dwaFileToMem2W_Mesh_NoUpdate(const char16_t* fileName, TPlotCtl* plot, TLuxFile* lux, bool loadSideFile,
                                  bool clearFlag) {
    return kel::CBoundary(false, [&]() -> bool {
        const std::string path = WidePath(fileName);
        if (!LoadPlain(path, plot, lux))
            return false;
        // A file without mesh content takes the mesh side file beside it.
        const TLuxProcs* procs = InstalledLuxProcs();
        // ReadLux sets read state 0 when the drawing has a mesh record, so the side file is looked
        // for just when there was none. Without a side file, clearFlag chooses between Clear and
        // EmptyData. The result stays true whichever branch runs.
        if (loadSideFile && lux && procs && !plot->ReadState(0)) {
            const std::string side = win::ChangeFileExt(path, ".lux");
            if (win::FileExists(side))
                procs->LoadFromFile(*lux, side);
            else if (clearFlag)
                procs->Clear(*lux);
            else
                procs->EmptyData(*lux);
        }
        return true;
    });
}
bool dwaFileToMemW_NoUpdate(const char16_t* fileName, TPlotCtl* plot) {
    return kel::CBoundary(false, [&] { return LoadPlain(WideViaAnsi(fileName), plot, nullptr); });
}
bool brelFileToMemH(std::FILE* f, TPlotCtl* plot) {
    return kel::CBoundary(false, [&] { return brelFileToMem2H(f, plot, nullptr); });
}
bool brelFileToMem2H(std::FILE* f, TPlotCtl* plot, TLuxFile* lux) {
    return kel::CBoundary(false, [&] { return LoadFromOpenFile(f, plot, lux, false); });
}
bool brelInfoRead(const char* fileName, TPlotCtl* plot) {
    return kel::CBoundary(false, [&] { return InfoReadFile(AnsiPath(fileName), plot); });
}
bool brelInfoReadH(std::FILE* f, TPlotCtl* plot) {
    return kel::CBoundary(false, [&] { return LoadFromOpenFile(f, plot, nullptr, true); });
}
bool brelMemToFile(const char* fileName, TPlotCtl* plot) {
    return kel::CBoundary(false, [&] { return SaveFile(AnsiPath(fileName), plot, nullptr); });
}
bool brelMemToFile2(const char* fileName, TPlotCtl* plot, TLuxFile* lux) {
    return kel::CBoundary(false, [&] { return SaveFile(AnsiPath(fileName), plot, lux); });
}
bool SaveDrawingFile(const char16_t* fileName, TPlotCtl* plot, TLuxFile* lux) {
    return kel::CBoundary(false, [&] { return SaveFile(WidePath(fileName), plot, lux); });
}
bool dwaMemToFile2W(const char16_t* fileName, TPlotCtl* plot, TLuxFile* lux) {
    return kel::CBoundary(false, [&] { return SaveFile(WidePath(fileName), plot, lux); });
}
bool SaveDrawingFileW(const char16_t* fileName, TPlotCtl* plot) {
    return kel::CBoundary(false, [&] { return SaveFile(WideViaAnsi(fileName), plot, nullptr); });
}
bool brelPlotCtlInit(TPlotCtl* plot) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!plot)
            return false;
        InitPlotCtl(*plot);
        return true;
    });
}
void brelFreePlotCtl(TPlotCtl* plot) {
    kel::CBoundaryVoid([&] { FreePlotCtl(plot); });
}
void brelFreePlotHeader(THeader* h) {
    kel::CBoundaryVoid([&] {
        if (h)
            FreeHeaderContent(*h);
    });
}
void brelIDAttach(TPlotCtl* plot) {
    kel::CBoundaryVoid([&] {
        if (!plot)
            return;
        // Numbers run through the blocks in chain order, starting at 0. A sub-figure marked
        // bNotFree shares its parent's number, the others take one of their own: parent 5 with one
        // of each gives 5 and 6, and the next figure is 7. ID_Current ends as the next free
        // number.
        plot->ID_Current = 0;
        for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext) {
                h->HeaderID = plot->ID_Current++;
                for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
                    s->HeaderID = s->bNotFree ? h->HeaderID : plot->ID_Current++;
            }
    });
}
std::int32_t brelGetDovVersion(const char* fileName) {
    return kel::CBoundary(-1, [&] { return std::int32_t(HeaderVersion(AnsiPath(fileName))); });
}
static bool DovComment(const std::string& path, std::int32_t* size, char* buffer) {
    if (!size)
        return false;
    const AnsiString t = DrawingFileTitle(path);
    // The size must leave room for the closing zero: a title of 10 bytes needs 11. With a smaller
    // size or no buffer, the needed size is stored and the result is false, so a caller can ask
    // first and call again. On success the size is left as it was.
    if (std::int32_t(t.size()) < *size && buffer) {
        std::memcpy(buffer, t.c_str(), t.size() + 1);
        return true;
    }
    *size = std::int32_t(t.size()) + 1;
    return false;
}
bool brelGetDovComment(const char* fileName, std::int32_t* size, char* buffer) {
    return kel::CBoundary(false, [&] { return DovComment(AnsiPath(fileName), size, buffer); });
}
bool dwaGetDovCommentW(const char16_t* fileName, std::int32_t* size, char* buffer) {
    return kel::CBoundary(false, [&] { return DovComment(WideViaAnsi(fileName), size, buffer); });
}
bool brelDovCreate(const char* fileName, const char* title, TPlotCtl* plot) {
    return kel::CBoundary(false, [&] { return CreateDovFile(fileName, title, plot); });
}
bool brelDovCreateH(std::FILE* f, const char* title, TPlotCtl* plot) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!f)
            return false;
        TDwaStream_FILE s(f);
        const bool ok = brelWriteStmDovHeader(s, title, plot);
        brelEndWriteStm(s);
        return ok;
    });
}
// Asking may write to the file, because GetDovShapeFlags stores freshly scanned flags in the
// header of a file it can write.
bool brelIncludeDib(const char* fileName) {
    return kel::CBoundary(false, [&] { return (GetDovShapeFlags(AnsiPath(fileName)) & 2) != 0; });
}
bool brelIncludeTin(const char* fileName) {
    return kel::CBoundary(false, [&] { return (GetDovShapeFlags(AnsiPath(fileName)) & 4) != 0; });
}
std::uint8_t dwaGetDovShapeFlagsW(const char16_t* fileName) {
    return kel::CBoundary<std::uint8_t>(0, [&] { return GetDovShapeFlags(WideViaAnsi(fileName)); });
}
bool brelIncludeSxfShape(const char* fileName) {
    return kel::CBoundary(false, [&] { return DrawingHoldsSxfShapes(AnsiPath(fileName)); });
}
bool brelPlotDataWrite(const char* fileName, const TDiskHeader* head, const void* d1, const void* d2) {
    return kel::CBoundary(false, [&]() -> bool {
        return WriteToFile(fileName, [&](TStream& s) {
            const bool ok = brelPlotDataWriteStm(s, head, d1, d2);
            brelEndWriteStm(s);
            return ok;
        });
    });
}
bool brelPlotDataWriteH(std::FILE* f, const TDiskHeader* head, const void* d1, const void* d2) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!f)
            return false;
        TDwaStream_FILE s(f);
        const bool ok = brelPlotDataWriteStm(s, head, d1, d2);
        brelEndWriteStm(s);
        return ok;
    });
}
bool brelMemDataWrite(const char* fileName, std::int32_t blockNo, THeader* h) {
    return kel::CBoundary(false, [&]() -> bool {
        return WriteToFile(fileName, [&](TStream& s) {
            const bool ok = brelMemDataWriteStm(s, blockNo, h);
            brelEndWriteStm(s);
            return ok;
        });
    });
}
bool brelMemDataWriteH(std::FILE* f, std::int32_t blockNo, THeader* h) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!f)
            return false;
        TDwaStream_FILE s(f);
        const bool ok = brelMemDataWriteStm(s, blockNo, h);
        brelEndWriteStm(s);
        return ok;
    });
}
void brelMakeTextEmbedData(const char* text, const void* embed41, std::int32_t* nLen, char** buf) {
    kel::CBoundaryVoid([&] {
        const size_t n = text ? std::strlen(text) : 0;
        // The limit keeps the length within a signed 16-bit field, from which WriteTextBody reads
        // it; the longest text is thus 32726 bytes.
        if (n + 41 > 32767)
            throw EWriteError("文字列が長すぎます");
        // The layout is the text, a zero, then 41 bytes of extra data. For "AB" that is 44 bytes
        // with the extra data from offset 3, and the length given back is 43, so that the length
        // plus one covers the whole buffer. The caller owns the buffer; without a place to put it,
        // it is freed here.
        auto* out = static_cast<char*>(BrelAllocMem(n + 42));
        if (n)
            std::memcpy(out, text, n);
        out[n] = 0;
        if (embed41)
            std::memcpy(out + n + 1, embed41, 41);
        if (nLen)
            *nLen = std::int32_t(n + 41);
        if (buf)
            *buf = out;
        else
            BrelFreeMem(out);
    });
}
void brelGetSFigList(TPlotCtl* plot, TSFigShapesList* list, TBlock** block, std::int32_t* index,
                     TSfigloc_Struct* loc) {
    kel::CBoundaryVoid([&] {
        if (block)
            *block = nullptr;
        if (index)
            *index = -1;
        if (loc)
            std::memset(loc, 0, sizeof *loc);
        if (!plot || !list)
            return;
        // The outputs were reset above, so they tell "no sheet" when nothing is found. With
        // several sheet blocks each call overwrites the one before, and the last sheet is the one
        // reported.
        GatherSFigShapes(*plot, *list, [&](TBlock* b, std::int32_t i) {
            if (block)
                *block = b;
            if (index)
                *index = i;
            if (loc)
                *loc = SheetPlacement(b, list->GetItems(i));
        });
    });
}
void brelGetSFigList2(TPlotCtl* plot, TSFigShapesList* list, std::vector<TPaperSheetInfo>* sheets) {
    kel::CBoundaryVoid([&] {
        if (!plot || !list)
            return;
        GatherSFigShapes(*plot, *list, [&](TBlock* b, std::int32_t i) {
            if (sheets)
                sheets->push_back({b, i, SheetPlacement(b, list->GetItems(i))});
        });
    });
}
void brelExpandSolidHatch(TPlotCtl* plot, TBlock* block) {
    kel::CBoundaryVoid([&] {
        TSFigShapesList list;
        TBlock* sheet = nullptr;
        std::int32_t index = -1;
        TSfigloc_Struct loc{};
        brelGetSFigList(plot, &list, &sheet, &index, &loc);
        if (!sheet || !block)
            return;
        // The caller's block takes over the sheet block's settings, not its figures. The chain
        // pointers are cleared right after the copy; otherwise two blocks would lead to the same
        // figures and lpNext would run into the drawing's own chain.
        std::memcpy(static_cast<void*>(block), sheet, sizeof(TBlock));
        block->lpTop = block->lpCurrent = block->lpLast = nullptr;
        block->lpNext = nullptr;
        if (TExpandSFigPlacement expand = GetExpandSFigPlacement())
            expand(plot, list, index, block, loc, true);
    });
}

} // extern "C"
