/*
 * Writes one or more drawings as a release 12 DXF text file in the fixed order HEADER, TABLES,
 * BLOCKS, ENTITIES. DovToDxfFile collects tables, block fields, fonts and arrow names first, since
 * the sections look up what was gathered there, and BLOCKS records which hatches and dimensions
 * ENTITIES then refers to by name. Each figure goes through a type switch to a writer that finds
 * its block's field item, clips the shape, and emits groups through Out(). TDxfOutput buffers
 * those groups and a feeder thread writes full buffers to a temporary that is committed only at
 * the end. The current output, the export state and the name and header caches are shared globals,
 * so one export at a time may use them.
 */
#include "export/dxf/DxfExport.h"

#include "core/base/ScopedSetter.h"
#include "core/values/ToleranceMath.h"
#include "engine/controls/MessageDlg.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/DxfOption.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/drawing/SurfaceClip.h"
#include "engine/render/PlotSwitches.h"
#include "export/axis/FigureGeometry.h"
#include "export/clip/BlockField.h"
#include "export/clip/LineRuns.h"
#include "export/clip/RegionClip.h"
#include "export/common/AlignFigures.h"
#include "export/common/OutputTables.h"
#include "export/common/StyleTables.h"
#include "export/options/EngineLink.h"
#include "export/options/OutSwitches.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"
#include "platform/win/SafeFile.h"

#include <array>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <fcntl.h>
#include <unistd.h>

namespace kel {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadToDeg = 57.29577951308232;
// Eight MiB (8 x 1048576 = 8388608 bytes) is the nominal buffer size. Each buffer is allocated
// kMargin bytes larger, and the room tests count that margin in.
constexpr size_t kFlushSize = size_t(8) << 20;

TDxfQuestion gQuestion;
// Held in a function, so that a library loading this one may install it
// from its own static start whatever the order of the starts.
TDxfMessageSink& Sink() {
    static TDxfMessageSink sink;
    return sink;
}
// Called with the section's name just before each of the four sections is written. It runs inside
// the try block of DovToDxfFile, so a standard exception it throws ends the export as a failure of
// that section.
std::function<void(const std::string&)> gSectionHook;

// ---------------------------------------------------------------------------
// Output: one large buffer, handed to the safe saver whenever it fills.

// The text " code" CR LF of every group code below 1100, made once.
struct TGroupCodes {
    // Eight bytes hold the longest entry: a blank, four digits and CR LF make 7 for code 1099. The
    // fixed width lets Code() copy a constant eight bytes and then advance by Len, so code 10
    // gives blank, 1, 0, CR, LF and a Len of 5.
    char Text[1100][8];
    uint8_t Len[1100];
    TGroupCodes() {
        for (int c = 0; c < 1100; ++c) {
            char* b = Text[c];
            b[0] = ' ';
            auto r = std::to_chars(b + 1, b + 6, c);
            r.ptr[0] = '\r';
            r.ptr[1] = '\n';
            Len[c] = uint8_t(r.ptr + 2 - b);
        }
    }
};
const TGroupCodes gCodes;

// A byte test of each character (find_first_of would search its set for each).
bool HasLineBreak(std::string_view v) noexcept {
    for (const char c : v)
        if (c == '\r' || c == '\n')
            return true;
    return false;
}

// Writes the filled buffers into the safe saver's temporary on a thread of
// its own and starts each one's way to the disk as soon as it is written, so
// that formatting the next buffer overlaps both, and the durable flush at
// the end finds little left. A failure of the writing is raised on the
// formatting thread at its next hand-over or at Finish.
class TFileFeeder {
public:
    static constexpr size_t kBuffers = 3; // one being filled, two on their way

    // The thread starts in the constructor's body, when every member it uses is already built. If
    // no thread can be created, the exception leaves the constructor and TDxfOutput::Attach falls
    // back to writing directly.
    TFileFeeder(win::TSafeFileWriter& file, size_t bufferSize) : FFile(file), FSize(bufferSize) {
        FThread = std::thread([this] { Run(); });
    }
    ~TFileFeeder() { Stop(); }
    TFileFeeder(const TFileFeeder&) = delete;
    TFileFeeder& operator=(const TFileFeeder&) = delete;

    // Queues n bytes of buf for writing and gives back a free buffer.
    std::unique_ptr<char[]> Hand(std::unique_ptr<char[]> buf, size_t n) {
        // The lock covers the failure test and the queueing together, so a buffer is not queued
        // behind a failure that is waiting to be raised. If this throws, buf is destroyed with the
        // call, and the caller has to get itself another buffer.
        std::unique_lock lock(FMutex);
        RaiseFailure();
        FFull.push_back({std::move(buf), n});
        FChanged.notify_all();
        // Buffers are made on demand: FMade starts at 1 for the one being filled, so at most two
        // more are allocated here. The lock is dropped before the allocation, which lets the
        // writing thread go on meanwhile.
        if (FFree.empty() && FMade < kBuffers) {
            ++FMade;
            lock.unlock();
            return std::unique_ptr<char[]>(new char[FSize]);
        }
        // With all buffers in use, formatting waits here for the disk, which bounds the memory of
        // a large export. A failure also ends the wait, so the formatting hears of it even when no
        // buffer is free.
        FChanged.wait(lock, [&] { return !FFree.empty() || FFailure; });
        RaiseFailure();
        std::unique_ptr<char[]> b = std::move(FFree.back());
        FFree.pop_back();
        return b;
    }
    // Waits until every queued buffer is written; raises the writing's failure.
    void Finish() {
        std::unique_lock lock(FMutex);
        // An empty queue alone doesn't mean the bytes are in the file: Run takes a buffer off the
        // queue before writing it, and FBusy covers that interval.
        FChanged.wait(lock, [&] { return (FFull.empty() && !FBusy) || FFailure; });
        RaiseFailure();
    }
    // Ends the thread; what is still queued is not written, a failure is dropped.
    void Stop() noexcept {
        if (!FThread.joinable())
            return;
        {
            // The flag is set under the mutex. Set without it, it could fall between the thread's
            // test of its condition and its going to sleep, and the join below would then wait
            // forever.
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FChanged.notify_all();
        FThread.join();
    }

private:
    struct TPending {
        std::unique_ptr<char[]> Data;
        size_t Size = 0;
    };
    // Call with FMutex held. The failure is raised once and then cleared, while FFailed stays set:
    // buffers handed over later are still taken and given back, but their bytes are no longer
    // written behind a gap.
    void RaiseFailure() {
        if (FFailure) {
            std::exception_ptr e = FFailure;
            FFailure = nullptr;
            FFailed = true;
            std::rethrow_exception(e);
        }
    }
    void Run() noexcept {
        std::unique_lock lock(FMutex);
        for (;;) {
            FChanged.wait(lock, [&] { return !FFull.empty() || FStop; });
            // The thread ends only with an empty queue. After FStop it still takes the remaining
            // buffers one by one, but write is false for them, so they are passed through without
            // touching the file.
            if (FFull.empty())
                return;
            TPending p = std::move(FFull.front());
            FFull.pop_front();
            const bool write = !FFailure && !FFailed && !FStop;
            // Set under the same lock that removed the buffer, so Finish can't see an empty queue
            // and an idle thread while this buffer is still to be written.
            FBusy = true;
            lock.unlock();
            std::exception_ptr failure;
            if (write) {
                try {
                    // The position is taken before the write, because the write moves it on and
                    // the write-back call below needs the start of these pages. A handle that
                    // can't seek gives -1 and skips that call.
                    const off_t at = ::lseek(FFile.Handle(), 0, SEEK_CUR);
                    FFile.Write(p.Data.get(), p.Size);
#if defined(SYNC_FILE_RANGE_WRITE)
                    // Start the write-back of these pages now, without waiting for it.
                    if (at >= 0)
                        ::sync_file_range(FFile.Handle(), at, off_t(p.Size), SYNC_FILE_RANGE_WRITE);
#endif
                } catch (...) {
                    // Run is noexcept, so an exception leaving it would end the process. It is
                    // kept here and rethrown on the formatting thread by RaiseFailure.
                    failure = std::current_exception();
                }
            }
            lock.lock();
            FBusy = false;
            if (failure)
                FFailure = failure;
            // The buffer goes back whether it was written, skipped or failed. A formatting thread
            // waiting in Hand depends on this to continue.
            FFree.push_back(std::move(p.Data));
            FChanged.notify_all();
        }
    }

    // Held by reference: the file must outlive the thread, which is why TDxfOutput::Detach is
    // called before the file is committed or discarded.
    win::TSafeFileWriter& FFile;
    const size_t FSize;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<TPending> FFull;
    std::vector<std::unique_ptr<char[]>> FFree;
    size_t FMade = 1; // the buffer the formatting fills
    bool FBusy = false, FStop = false;
    bool FFailed = false; // a failure was raised: nothing more is written
    std::exception_ptr FFailure;
    std::thread FThread;
};

// The groups are formatted straight into one large buffer, handed to the
// safe saver whenever it fills (or kept, for a part written ahead).
class TDxfOutput {
public:
    // FPos is initialised from FData, which works because FData is declared before it; members are
    // built in the order of declaration, not of this list.
    TDxfOutput() : FData(new char[kFlushSize + kMargin]), FPos(FData.get()) {}
    // Nothing is flushed here. Bytes still in the buffer are lost unless Finish or Take ran
    // before, which suits an export given up halfway.
    ~TDxfOutput() { Detach(); }
    // Buffers go to the file, written on a thread of their own (here, when
    // no thread can be had).
    void Attach(win::TSafeFileWriter& file) {
        // File is set even when a feeder takes the buffers, because Raw writes a block larger than
        // a whole buffer to it directly.
        File = &file;
        try {
            FFeeder = std::make_unique<TFileFeeder>(file, kFlushSize + kMargin);
        } catch (...) {
            FFeeder.reset();
        }
    }
    // Everything handed on is in the file; raises the writing's failure.
    void Finish() {
        // Must run before Detach on success: Flush queues the last, partly filled buffer, and the
        // feeder's Finish then waits for it. Detach alone would drop what is queued.
        Flush();
        if (FFeeder)
            FFeeder->Finish();
    }
    // Stops the writing (before the file is dropped on a failure).
    void Detach() noexcept {
        if (FFeeder)
            FFeeder->Stop();
        FFeeder.reset();
        File = nullptr;
    }
    void Flush() {
        // Counted before anything else, even for an empty buffer, because FPos returns to the
        // start in each case. EntityHeader compares this count to learn whether a pointer from
        // Mark() still refers to the bytes it marked.
        ++FFlushes;
        const size_t n = size_t(FPos - FData.get());
        if (n) {
            if (FFeeder) {
                try {
                    FData = FFeeder->Hand(std::move(FData), n);
                } catch (...) {
                    // The buffer is gone with the failed writing: a fresh one
                    // keeps the output whole for whatever is written next.
                    FData.reset(new char[kFlushSize + kMargin]);
                    FPos = FData.get();
                    throw;
                }
            } else if (File)
                File->Write(FData.get(), n);
            else
                FSpill.append(FData.get(), n);
        }
        FPos = FData.get();
    }
    // Everything written so far (a part written ahead, no file).
    std::string Take() {
        // For an output without a file: Flush moves the buffered bytes to FSpill, which is then
        // given away. WriteStyleTable uses this to hold back table entries until their count is
        // known.
        Flush();
        return std::move(FSpill);
    }
    void Raw(std::string_view bytes) {
        // After the first flush the room is a whole buffer, 8388608 + 1024 bytes. The second test
        // therefore holds only for a block larger than that, which goes out without being copied
        // into the buffer.
        if (bytes.size() > Room())
            Flush();
        if (bytes.size() > Room()) {
            // The bytes below are written on this thread, past the queue. Without this wait they
            // could land in the file ahead of buffers formatted earlier, or move the file position
            // under the feeder's own write.
            if (FFeeder)
                FFeeder->Finish(); // what is queued goes first
            if (File)
                File->Write(bytes.data(), bytes.size());
            else
                FSpill.append(bytes);
            return;
        }
        std::memcpy(FPos, bytes.data(), bytes.size());
        FPos += bytes.size();
    }
    void Group(int32_t code, std::string_view value) {
        // A value is one line of the file: line breaks in it (a text read
        // from a binary DXF may hold them) are left out, or what follows
        // them would read as further groups.
        if (HasLineBreak(value)) [[unlikely]] {
            GroupOfOneLine(code, value);
            return;
        }
        // The 32 spare bytes cover everything around the value: a blank, a code of at most 11
        // characters and CR LF make 14, and the closing CR LF makes 16. A value too long even for
        // an empty buffer is built in a string and passed to Raw.
        if (value.size() + 32 > Room()) [[unlikely]] {
            Flush();
            if (value.size() + 32 > Room()) {
                std::string g;
                AppendDxfGroup(g, code, value);
                Raw(g);
                return;
            }
        }
        Code(code);
        std::memcpy(FPos, value.data(), value.size());
        FPos += value.size();
        End();
    }
    void Int(int32_t code, long long v) {
        Reserve();
        Code(code);
        // Twenty characters hold the longest 64-bit number with its sign, so 24 are enough and the
        // conversion can't fail. Reserve has already made room for them.
        FPos = std::to_chars(FPos, FPos + 24, v).ptr;
        End();
    }
    void Num(int32_t code, double v) {
        Reserve();
        Code(code);
        // The number is formatted in place, without a temporary string. The 512 bytes asked for by
        // Reserve exceed the code line, 400 characters of number and CR LF together.
        FPos += FloatToDxfChars(v, FPos);
        End();
    }
    // Where the next group goes, and how many times the buffer was handed
    // on: the bytes from a mark are in the buffer while the count stays.
    const char* Mark() const { return FPos; }
    uint64_t Flushes() const { return FFlushes; }

private:
    [[gnu::noinline]] void GroupOfOneLine(int32_t code, std::string_view value) {
        std::string oneLine;
        for (char ch : value)
            if (ch != '\r' && ch != '\n')
                oneLine.push_back(ch);
        // The cleaned text holds no line break, so this second call to Group takes its normal path
        // and the two don't call each other again.
        Group(code, oneLine);
    }
    // Room for one number group: a code, 400 characters of number, CR LF.
    static constexpr size_t kMargin = 1024;
    size_t Room() const { return size_t(FData.get() + kFlushSize + kMargin - FPos); }
    void Reserve() {
        if (Room() < 512)
            Flush();
    }
    void Code(int32_t code) {
        // Common codes are copied as a fixed eight bytes and FPos moves on by the true length; the
        // surplus bytes are overwritten by the value that follows. A negative code or one from
        // 1100 up is formatted digit by digit.
        if (code >= 0 && code < 1100) {
            std::memcpy(FPos, gCodes.Text[code], 8);
            FPos += gCodes.Len[code];
        } else {
            *FPos++ = ' ';
            FPos = std::to_chars(FPos, FPos + 12, code).ptr;
            End();
        }
    }
    void End() {
        FPos[0] = '\r';
        FPos[1] = '\n';
        FPos += 2;
    }
    win::TSafeFileWriter* File = nullptr;
    std::unique_ptr<TFileFeeder> FFeeder;
    std::unique_ptr<char[]> FData;
    char* FPos;
    // Collects the flushed buffers when no file is attached, until Take hands them over.
    std::string FSpill;
    uint64_t FFlushes = 0;
};

// The output that Out() writes to. DovToDxfFile sets it for the length of an export and
// WriteStyleTable swaps it for a while; it is null otherwise, so no writer here may run outside an
// export.
TDxfOutput* gOut = nullptr;

TDxfOutput& Out() {
    return *gOut;
}

// Program texts in the system code page.
std::string Ansi(std::string_view utf8) {
    return ToAnsi(utf8).bytes();
}

// ---------------------------------------------------------------------------
// Module state, emptied at the start of every export.

struct TDxfState {
    TTablesRec Tables;
    TBlockFieldList Fields;
    TFontList Fonts;
    // Maps the trimmed, upper-case source name to the name written. A layer's table entry and its
    // entities meet here, so a name converted twice in one export gives the same result.
    std::unordered_map<std::string, std::string> NameMap;
    // Names already given out, tested so that two different source names don't become one after
    // replacement or cutting.
    std::unordered_set<std::string> UsedNames;
    // The answer for the whole export: 0 not asked yet, 1 replace unusable characters by an
    // underscore, 2 keep names as they are.
    int ReplaceAnswer = 0;
    // Hatch-pattern blocks written in BLOCKS, inserted in ENTITIES.
    struct THatchBlock {
        std::string Name;
        TPlotCtl* Plot;
        THeader* First;
        double X, Y;
        TDxfOutInfo BlkField;
    };
    std::unordered_map<const TBlock*, THatchBlock> HatchBlocks;
    // Solid hatches written as blocks, inserted in ENTITIES.
    std::unordered_map<const THeader*, THatchBlock> HatchFigures;
    // Dimension blocks by the data record of their dimension.
    std::unordered_map<const void*, std::string> DimBlocks;
    // Figures are being written into a block definition.
    bool InBlock = false;
    // The temporary block of expanded composite figures and its item.
    const TBlock* TempBlock = nullptr;
    TBlockFieldItem* TempItem = nullptr;
};

TDxfState& State() {
    static TDxfState s;
    return s;
}

// The export's own options record while an export runs.
TDxfOutInfo gExportField;
const TDxfOutInfo& Export() {
    return gExportField;
}

// True for the first byte of a double-byte Shift-JIS character. The second byte can have the value
// of an ASCII letter or of a caret, so scans over a name or text must step over both bytes
// together.
bool IsLead(unsigned char c) noexcept {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Double-byte characters DXF table names must not hold.
const std::set<uint16_t>& UnusableChars() {
    // Built once, on first use, from ranges that include both ends. The counter is 32 bits wide,
    // so the loop's last increment can't wrap around whatever the range's end is.
    static const std::set<uint16_t> set = [] {
        static const uint16_t ranges[][2] = {
            {0x8140, 0x815A}, {0x815C, 0x817E}, {0x8180, 0x81AC}, {0x81B8, 0x81BF}, {0x81C8, 0x81CE},
            {0x81DA, 0x81E8}, {0x81F0, 0x81F7}, {0x81FC, 0x81FC}, {0x839F, 0x83B6}, {0x83BF, 0x83D6},
            {0x8440, 0x8460}, {0x8470, 0x847E}, {0x8480, 0x8491}, {0x849F, 0x84BE}, {0x8740, 0x875D},
            {0x875F, 0x8775}, {0x877E, 0x877E}, {0x8780, 0x878F}, {0x8793, 0x8794}, {0x8798, 0x8799},
            {0xFA40, 0xFA49}, {0xFA55, 0xFA55}};
        std::set<uint16_t> s;
        for (const auto& r : ranges)
            for (uint32_t c = r[0]; c <= r[1]; ++c)
                s.insert(uint16_t(c));
        return s;
    }();
    return set;
}

// The bytes of S cut to at most n bytes, never inside a double-byte character.
std::string CutBytes(const std::string& s, size_t n) {
    size_t i = 0;
    while (i < s.size()) {
        // A lead byte at the very end has no partner and counts as one byte. With n = 31 and a
        // double-byte character starting at offset 30, 30 + 2 exceeds 31, so the cut falls at 30
        // and the whole character goes.
        const size_t w = IsLead(uint8_t(s[i])) && i + 1 < s.size() ? 2 : 1;
        if (i + w > n)
            break;
        i += w;
    }
    return s.substr(0, i);
}

bool AskReplace() {
    // Asked through the installed question first, then a message box if dialogs are on. With
    // neither, as in an unattended run, the answer is yes and the characters are replaced.
    const std::string text = "画層/線種名称に使用不可能文字が含まれています。\r\n"
                             "対象となる文字をすべて下線(_)に置換してよろしいですか？";
    if (gQuestion)
        return gQuestion(text, "警告") == mrYes;
    if (MessageDialogs())
        return dwaMessageBox(text, "警告", 52, 0) == mrYes;
    return true;
}

void ShowFailure(const std::string& text, const std::string& caption) {
    // Without a sink the message goes to standard error, so a failure isn't silent in a program
    // that installed none.
    if (Sink())
        Sink()(text, caption);
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

// ---------------------------------------------------------------------------
// Numbers, points and entity headers.

void Len(const TDxfOutInfo* F, int32_t code, double x) {
    Out().Num(code, FieldUnitLength(F, x));
}

// A text height: a positive one is never written as zero (the fixed
// notation of the numbers rounds a tiny height to "0.0", which a reader
// takes for its default height); it then goes in the shortest notation.
void Height(const TDxfOutInfo* F, int32_t code, double x) {
    const double v = FieldUnitLength(F, x);
    char buf[400];
    const size_t n = FloatToDxfChars(v, buf);
    double back = 0;
    // The text is read back to see what a reader would get. Only a finite positive height that
    // comes back as zero takes the shortest form below; zero, negative and non-finite heights go
    // the normal way.
    std::from_chars(buf, buf + n, back);
    if (!(v > 0) || back > 0 || !std::isfinite(v)) {
        Out().Num(code, v);
        return;
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    Out().Group(code, std::string_view(buf, size_t(r.ptr - buf)));
}

void Point2(const TDxfOutInfo* F, int32_t cx, int32_t cy, double x, double y) {
    double ox, oy;
    // The plane coordinates are first carried to the output frame and only then converted to the
    // output unit by Len. Lengths such as radii skip this transformation and go through
    // FieldLength instead.
    FieldTransformXY(F, x, y, ox, oy);
    Len(F, cx, ox);
    Len(F, cy, oy);
}

void Point3(const TDxfOutInfo* F, int32_t cx, double x, double y, double z) {
    // The y and z codes follow from the first: cx = 11 writes groups 11, 21 and 31. The height
    // isn't moved or turned, only converted to the output unit.
    Point2(F, cx, cx + 10, x, y);
    Len(F, cx + 20, z);
}

// A vertex's coordinates as Point3 writes them: vertices that write alike
// read back as one point.
std::string WrittenVertex(const TDxfOutInfo* F, const TPointX& q, bool withZ) {
    double ox, oy;
    FieldTransformXY(F, q.dX, q.dY, ox, oy);
    // Room for three numbers of up to 400 characters, each with one separator. Comparing the
    // written text rather than the doubles finds vertices that differ only beyond the digits
    // written.
    char buf[3 * 401];
    size_t n = FloatToDxfChars(FieldUnitLength(F, ox), buf);
    buf[n++] = ' ';
    n += FloatToDxfChars(FieldUnitLength(F, oy), buf + n);
    if (withZ) {
        buf[n++] = ' ';
        n += FloatToDxfChars(FieldUnitLength(F, std::isnan(q.dZ) ? 0.0 : q.dZ), buf + n);
    }
    return std::string(buf, n);
}

void Angle(const TDxfOutInfo* F, int32_t code, double a) {
    // In survey mode the angle is measured from the other axis and in the other direction: pi/6,
    // which is 30 degrees, is written as 90 - 30 = 60.
    if (F && F->bSurvey != 0)
        Out().Num(code, NormalizeRad(kPi / 2 - a) * kRadToDeg);
    else
        Out().Num(code, NormalizeRad(a) * kRadToDeg);
}

// Whether a name is the one kept, compared in place by words (the last
// word overlapping the one before): no call per compare, as the header
// check runs for every figure.
inline bool SameName(std::string_view a, const std::string& b) noexcept {
    const size_t n = a.size();
    if (n != b.size())
        return false;
    const char *p = a.data(), *q = b.data();
    const auto same = [&](size_t at, auto word) {
        decltype(word) x, y;
        std::memcpy(&x, p + at, sizeof x);
        std::memcpy(&y, q + at, sizeof y);
        return x == y;
    };
    // An 11-byte name is compared as the words at 0 and at 3: the loop stops before the last word,
    // which is placed to end exactly at the name's end. Overlap costs nothing and no byte past the
    // end is read. Names of 4 to 7 bytes do the same with two 4-byte words.
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8)
            if (!same(i, uint64_t()))
                return false;
        return same(n - 8, uint64_t());
    }
    if (n >= 4)
        return same(0, uint32_t()) && same(n - 4, uint32_t());
    for (size_t i = 0; i < n; ++i)
        if (p[i] != q[i])
            return false;
    return true;
}

// The names of the last entity, converted: most neighbours share them.
struct TNameCache {
    std::string In, Out;
    bool Valid = false;
    // The reference stays good until the next miss on the same cache. Layer and line type have a
    // cache each, so fetching one doesn't change the other. ResetDxfNames must invalidate both, as
    // the converted names belong to one export.
    const std::string& Get(std::string_view name) {
        if (!Valid || !SameName(name, In)) {
            In = name;
            Out = ConvertDxfTableName(name);
            Valid = true;
        }
        return Out;
    }
};
TNameCache gLayerCache, gLTypeCache;

// The groups of the last entity headers, written again while a figure has
// the same kind, layer, line type and colour as one of them (the figures of
// a drawing come in long runs of one layer and style; a polyline's header
// and its vertices' alternate). The names are compared as the figure's
// records hold them: no name is built per figure.
struct THeaderBytes {
    bool Valid = false;
    std::string Name, Layer, LType;
    int32_t Color = 0;
    std::string Bytes;
    // The colour is compared first, being the cheapest test. Bytes depends on these four values
    // and on the name conversion, so the entry holds until the names are reset.
    bool Matches(std::string_view name, std::string_view layer, std::string_view ltype, int32_t color) const {
        return Valid && Color == color && SameName(name, Name) && SameName(layer, Layer) &&
               SameName(ltype, LType);
    }
};
// A ring of four headers: a new one replaces the entry at Next, the oldest. Four are enough to
// keep a polyline's header and its vertices' header side by side.
struct THeaderCache {
    std::array<THeaderBytes, 4> Entries;
    size_t Next = 0; // the entry a new header takes
    size_t Last = 0; // the entry written last: looked at first
    void Clear() {
        for (THeaderBytes& e : Entries)
            e.Valid = false;
    }
};
THeaderCache gHeaderCache;

void EntityHeaderGroups(std::string_view name, std::string_view layer, std::string_view ltype, int32_t color);

void EntityHeader(std::string_view name, std::string_view layer, std::string_view ltype, int32_t color) {
    THeaderCache& cache = gHeaderCache;
    // Most calls end here. On a hit in the other entries Last moves there, so that a following run
    // of equal headers is found at once.
    if (cache.Entries[cache.Last].Matches(name, layer, ltype, color)) {
        Out().Raw(cache.Entries[cache.Last].Bytes);
        return;
    }
    for (size_t i = 0; i < cache.Entries.size(); ++i)
        if (cache.Entries[i].Matches(name, layer, ltype, color)) {
            cache.Last = i;
            Out().Raw(cache.Entries[i].Bytes);
            return;
        }
    // The header is formatted into the output first and then copied from there into the cache,
    // which saves building it twice. That works only while the bytes stay in the buffer, hence the
    // flush count taken with the mark.
    const char* mark = Out().Mark();
    const uint64_t flushes = Out().Flushes();
    EntityHeaderGroups(name, layer, ltype, color);
    if (Out().Flushes() != flushes)
        return; // the bytes went on with the buffer
    // The new entry also becomes the one looked at first. Next moves on modulo four, so after
    // entry 3 comes entry 0.
    cache.Last = cache.Next;
    THeaderBytes& e = cache.Entries[cache.Next];
    cache.Next = (cache.Next + 1) % cache.Entries.size();
    e.Valid = true;
    e.Name = name;
    e.Layer = layer;
    e.LType = ltype;
    e.Color = color;
    e.Bytes.assign(mark, Out().Mark());
}

void EntityHeaderGroups(std::string_view name, std::string_view layer, std::string_view ltype,
                        int32_t color) {
    Out().Group(0, name);
    Out().Group(8, gLayerCache.Get(layer));
    // An empty line type means the entity has no group 6 at all, as points and texts are written.
    // A name that is empty after conversion becomes CONTINUOUS, so that no empty value is written.
    if (!ltype.empty()) {
        const std::string& lt = gLTypeCache.Get(ltype);
        Out().Group(6, lt.empty() ? "CONTINUOUS" : lt);
    }
    Out().Int(62, color);
}

// The figure's layer name as its record holds it ("0" for none or empty).
std::string_view LayerName(const TPlotCtl* P, int32_t n) {
    const TSetLayer* l = (n >= 0 && n < kLayerCount) ? P->lpLayer[n] : nullptr;
    if (!l || !l->szName[0])
        return "0";
    // The length is bounded by the array, so a name filling the whole field without a terminating
    // zero is still read within its record.
    return std::string_view(l->szName, strnlen(l->szName, sizeof l->szName));
}

// The figure's line style as written: CONTINUOUS for solid or forced.
TSetLine FigureLineStyle(const TPlotCtl* P, const THeader* h, const TDxfOutInfo* F, bool force) {
    // The style is returned as a copy, since its name, pattern and width may be overridden below
    // and the drawing's own record must stay unchanged.
    TSetLine s{};
    int32_t n = h->nAttr;
    // The value 256 refers to the line style of the figure's layer. An absent layer gives -1,
    // which the range test below turns into a solid line.
    if (n == 256) {
        const TSetLayer* l = h->nLayer < kLayerCount ? P->lpLayer[h->nLayer] : nullptr;
        n = l ? l->nLineNo : -1;
    }
    if (n >= 0 && n < kStyleCount && P->lpLine[n])
        s = *P->lpLine[n];
    else
        s.PtnCnt = 0;
    if (force || s.PtnCnt <= 1) {
        // The field is zeroed before the ten letters are copied, so the name is terminated and no
        // rest of a longer old name follows it.
        std::memset(s.szName, 0, sizeof s.szName);
        std::memcpy(s.szName, "CONTINUOUS", 10);
        s.PtnCnt = 0;
    }
    // Without line widths both width modes are switched off here, at the one place the writers
    // ask, so lines come out as plain LINE entities and polylines without bands.
    if (!F || F->bWriteLW == 0) {
        s.LWMode = 0;
        s.LineWeight = 1;
    }
    return s;
}

// The style's name, a view into the record (it lives as long as the record).
std::string_view StyleName(const TSetLine& s) {
    return std::string_view(s.szName, strnlen(s.szName, sizeof s.szName));
}

struct TCtx {
    const TOutParamRec& Param;
    TBlockFieldItem* Item;
    const TDxfOutInfo* F;
    TPlotCtl* P;
    THeader* H;
};

bool MakeCtx(const TOutParamRec& Param, THeader* h, TBlockFieldItem*& item) {
    if (!h || !Param.lpPlot)
        return false;
    TDxfState& st = State();
    // Figures of the temporary block made by WriteCompositeShapes aren't in the field list, so
    // their parent is recognised first and its item taken from the state. Other figures are found
    // by their parent block; false means that the figure isn't written.
    if (st.TempBlock && h->lpParent == st.TempBlock) {
        item = st.TempItem;
        return item != nullptr;
    }
    return st.Fields.Find(h->lpParent, item) && item;
}

// ---------------------------------------------------------------------------
// Geometric entities.

void WritePolylinePoints(const TOutParamRec& Param, TBlockFieldItem& item, THeader* h, const TPolyLine& poly,
                         bool closedMark);

// The visible pieces of the line figure h.
void WriteLinePieces(const TOutParamRec& Param, THeader* h, std::span<const TLine> pieces) {
    if (pieces.empty())
        return;
    const TDxfOutInfo* F = Param.FieldAlign;
    const TSetLine S = FigureLineStyle(Param.lpPlot, h, F, false);
    // Three forms are possible. Bit 0x200 draws the line's outline as four lines; otherwise a bit
    // of 0x500 with a positive weight gives a polyline carrying the width; what is left is a plain
    // LINE. The outline wins when both kinds of bit are set.
    const bool band = (S.LWMode & 0x200) != 0;
    const bool wide = !band && (S.LWMode & 0x500) != 0 && S.LineWeight > 0;
    const std::string_view layer = LayerName(Param.lpPlot, h->nLayer);
    const std::string_view lt = StyleName(S);
    for (const TLine& p : pieces) {
        const double dx = p.dX2 - p.dX1, dy = p.dY2 - p.dY1, dz = p.dZ2 - p.dZ1;
        // The comparison is written negated so that a length that is not a number is dropped
        // together with pieces shorter than 1e-8.
        if (!(std::sqrt(dx * dx + dy * dy + dz * dz) > 1e-8))
            continue;
        if (wide) {
            TPointX pts[2] = {{p.dX1, p.dY1, p.dZ1}, {p.dX2, p.dY2, p.dZ2}};
            TPolyLine pl{2, pts};
            // A copy of the header keeps layer, colour, style and parent, while its type and data
            // are pointed at the two-point polyline on the stack. It is valid only during the call
            // below.
            THeader c = *h;
            c.nType = BREL_POLYLINE;
            c.lpData = &pl;
            TBlockFieldItem whole;
            TDxfOutInfo f = *F;
            // The piece has already been cut by the block's windows. A private item with clipping
            // off keeps WritePolylinePoints from cutting it again.
            f.ClipFlg = 0;
            whole.Assign(h->lpParent, f);
            WritePolylinePoints(Param, whole, &c, pl, false);
        } else if (band) {
            const double w = FieldLineWidth(F, h->lpParent, S);
            double dir = 0, dist = 0;
            nubDirectiond(2, p.dX1, p.dY1, p.dX2, p.dY2, &dir, &dist);
            double ox, oy;
            // The offset of half the width across the line's direction. For a line from (0, 0) to
            // (10, 0) with width 2 the four lines are the sides at y = 1 and y = -1 and the two
            // ends at x = 0 and x = 10.
            nubXY2Gbld(2, 0, 0, dir, 0, w / 2, &ox, &oy);
            const double q[4][6] = {{p.dX1 + ox, p.dY1 + oy, p.dZ1, p.dX2 + ox, p.dY2 + oy, p.dZ2},
                                    {p.dX1 - ox, p.dY1 - oy, p.dZ1, p.dX2 - ox, p.dY2 - oy, p.dZ2},
                                    {p.dX1 + ox, p.dY1 + oy, p.dZ1, p.dX1 - ox, p.dY1 - oy, p.dZ1},
                                    {p.dX2 + ox, p.dY2 + oy, p.dZ2, p.dX2 - ox, p.dY2 - oy, p.dZ2}};
            for (const auto& e : q) {
                EntityHeader("LINE", layer, lt, h->nColor);
                Point3(F, 10, e[0], e[1], e[2]);
                Point3(F, 11, e[3], e[4], e[5]);
            }
        } else {
            EntityHeader("LINE", layer, lt, h->nColor);
            Point3(F, 10, p.dX1, p.dY1, p.dZ1);
            Point3(F, 11, p.dX2, p.dY2, p.dZ2);
        }
    }
}

void WriteLine(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!MakeCtx(Param, h, item) || !h->lpData)
        return;
    // The pieces' room is kept from line to line (nothing below writes a
    // further line while they are read).
    static thread_local std::vector<TLine> pieces;
    pieces.clear();
    // The line is cut to the block's windows first and the writer sees only the visible pieces.
    // None may be left, in which case nothing is written.
    dclpLineClp(*item, *static_cast<const TLine*>(h->lpData), pieces);
    WriteLinePieces(Param, h, pieces);
}

// An endless line: its visible segments in the block's field window.
void WriteXLine(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!MakeCtx(Param, h, item) || !h->lpData)
        return;
    const TBrelLine2& l = *static_cast<const TBrelLine2*>(h->lpData);
    std::vector<TLine> pieces;
    dclpXLineClp(*item, TXLine{l.dX, l.dY, l.dZ, l.dS}, pieces);
    // Only the name of the style is used: an endless line is written as plain LINE entities
    // whatever width its style has.
    const TSetLine S = FigureLineStyle(Param.lpPlot, h, Param.FieldAlign, false);
    for (const TLine& p : pieces) {
        EntityHeader("LINE", LayerName(Param.lpPlot, h->nLayer), StyleName(S), h->nColor);
        Point3(Param.FieldAlign, 10, p.dX1, p.dY1, p.dZ1);
        Point3(Param.FieldAlign, 11, p.dX2, p.dY2, p.dZ2);
    }
}

// A point of colour `color`: the figure's own, or a cloud point's.
void WritePoint(const TOutParamRec& Param, THeader* h, const TPointX& p, int32_t color) {
    TBlockFieldItem* item;
    // A cloud calls this once per point, so visibility is decided for each point separately. The
    // line type is passed empty, which leaves out group 6.
    if (!MakeCtx(Param, h, item) || !dclpPointVisible(*item, p))
        return;
    EntityHeader("POINT", LayerName(Param.lpPlot, h->nLayer), "", color);
    Point3(Param.FieldAlign, 10, p.dX, p.dY, p.dZ);
}

// Arc piece angles carried to the output frame.
void TurnPiece(const TDxfOutInfo* F, double& a, double& b) {
    // The block's own turn applies in both cases, the export's turn only when AngleFlg is set.
    // With RevY set the turn is taken off instead of added, because ArcEntity mirrors the angles
    // afterwards.
    const double add = F->AngleFlg != 0 ? F->dAngle + F->dBlkAngle : F->dBlkAngle;
    if (F->RevY != 0) {
        a = NormalizeRad(a - add);
        b = NormalizeRad(b - add);
    } else {
        a = NormalizeRad(a + add);
        b = NormalizeRad(b + add);
    }
}

void ArcEntity(const TOutParamRec& Param, THeader* h, const TCircle& centre, double r, double a, double b,
               bool filled) {
    const TDxfOutInfo* F = Param.FieldAlign;
    const TSetLine S = FigureLineStyle(Param.lpPlot, h, F, filled);
    EntityHeader("ARC", LayerName(Param.lpPlot, h->nLayer), StyleName(S), h->nColor);
    Point3(F, 10, centre.dX, centre.dY, centre.dZ);
    Len(F, 40, FieldLength(F, h->lpParent, r));
    // A DXF arc runs counterclockwise from group 50 to group 51, and mirroring reverses the sense,
    // so the ends swap as well. An arc from 30 to 90 degrees becomes 360 - 90 = 270 to 360 - 30 =
    // 330.
    double a2 = a, b2 = b;
    if (F->RevY != 0) {
        a2 = NormalizeRad(2 * kPi - b);
        b2 = NormalizeRad(2 * kPi - a);
    }
    if (F->bSurvey != 0) {
        // The survey angle also reverses the direction, so the ends change places once more: 30 to
        // 90 degrees becomes 90 - 90 = 0 to 90 - 30 = 60.
        Out().Num(50, NormalizeRad(kPi / 2 - b2) / kPi * 180);
        Out().Num(51, NormalizeRad(kPi / 2 - a2) / kPi * 180);
    } else {
        Out().Num(50, a2 / kPi * 180);
        Out().Num(51, b2 / kPi * 180);
    }
}

// Fills a circle with a polyline as wide as its radius, drawn along half that radius. With e = 10
// the path runs at radius 5 and the band of width 10 reaches from the centre to 10.
void FilledPolyline(const TOutParamRec& Param, THeader* h, const TCircle& c, double e, bool full) {
    const TDxfOutInfo* F = Param.FieldAlign;
    Out().Group(999, Ansi("---塗り潰し---"));
    const std::string_view layer = LayerName(Param.lpPlot, h->nLayer);
    EntityHeader("POLYLINE", layer, "CONTINUOUS", h->nColor);
    Out().Group(66, "1");
    Out().Group(10, "0.0");
    Out().Group(20, "0.0");
    Len(F, 30, c.dZ);
    Out().Group(70, full ? "1" : "0");
    const double w = FieldLength(F, h->lpParent, e);
    Len(F, 40, w);
    Len(F, 41, w);
    const TSetLine S = FigureLineStyle(Param.lpPlot, h, F, false);
    const std::string_view lt = StyleName(S);
    if (full) {
        EntityHeader("VERTEX", layer, lt, h->nColor);
        Point3(F, 10, c.dX + e / 2, c.dY, c.dZ);
        // A bulge is the tangent of a quarter of the segment's angle; 1.0 is tan 45, a half
        // circle. Two opposite vertices with this bulge and the closed flag make the full ring.
        Out().Group(42, "1.0");
        EntityHeader("VERTEX", layer, lt, h->nColor);
        Point3(F, 10, c.dX - e / 2, c.dY, c.dZ);
        Out().Group(42, "1.0");
    } else {
        EntityHeader("VERTEX", layer, lt, h->nColor);
        Point3(F, 10, c.dX + e / 2 * std::cos(c.dS1), c.dY + e / 2 * std::sin(c.dS1), c.dZ);
        Out().Num(42, -std::tan(std::fabs(c.dS1 - c.dS2) / 4));
        EntityHeader("VERTEX", layer, lt, h->nColor);
        Point3(F, 10, c.dX + e / 2 * std::cos(c.dS2), c.dY + e / 2 * std::sin(c.dS2), c.dZ);
    }
    Out().Group(0, "SEQEND");
}

void WriteCircle(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!MakeCtx(Param, h, item) || !h->lpData)
        return;
    const TDxfOutInfo* F = Param.FieldAlign;
    const TCircle& c = *static_cast<const TCircle*>(h->lpData);
    // A radius this small would make an empty entity, so nothing is written.
    if (std::fabs(c.dR) < 1e-8)
        return;
    // Both ends of a full circle normalise to the same angle, which would leave no sweep. Adding a
    // whole turn to the end restores it, so that the clipper gets the full 360 degrees.
    const double s = NormalizeRad(c.dS1), t = NormalizeRad(c.dS2) + 2 * kPi;
    const double e = FieldCircleRadius(F, h->lpParent, c);
    const bool filled = (c.nMode & 0x10000) != 0 || h->GetFillAttr() == mfOnFill;
    std::vector<TCircle> pieces;
    if (GetWideCircle() && filled) {
        TCircle k{c.dX, c.dY, c.dZ, e, s, t, c.nMode, {}};
        // Clipping serves only as a visibility test here: when any part is left, the filled
        // polyline is written whole.
        dclpArcClp(*item, k, pieces);
        if (!pieces.empty())
            FilledPolyline(Param, h, c, e, true);
        return;
    }
    // Without the wide form a filled circle is drawn as three concentric ones at e, 2e/3 and e/3,
    // so a radius of 9 gives 9, 6 and 3. An unfilled one runs the loop once, with j = 3.
    for (int j = 3; j >= (filled ? 1 : 3); --j) {
        TCircle k{c.dX, c.dY, c.dZ, e / 3 * j, s, t, c.nMode, {}};
        pieces.clear();
        dclpArcClp(*item, k, pieces);
        // One piece with exactly the angles that went in means the clipper cut nothing off, and a
        // CIRCLE can be written. Otherwise each remaining piece becomes an ARC, with its angles
        // turned to the output frame first.
        if (pieces.size() == 1 && pieces[0].dS1 == s && pieces[0].dS2 == t) {
            const TSetLine S = FigureLineStyle(Param.lpPlot, h, F, filled);
            EntityHeader("CIRCLE", LayerName(Param.lpPlot, h->nLayer), StyleName(S), h->nColor);
            Point3(F, 10, c.dX, c.dY, c.dZ);
            Len(F, 40, FieldLength(F, h->lpParent, k.dR));
            continue;
        }
        for (const TCircle& p : pieces) {
            double a = p.dS1, b = p.dS2;
            TurnPiece(F, a, b);
            ArcEntity(Param, h, c, p.dR, a, b, filled);
        }
    }
}

void WriteArc(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!MakeCtx(Param, h, item) || !h->lpData)
        return;
    const TDxfOutInfo* F = Param.FieldAlign;
    const TCircle& c = *static_cast<const TCircle*>(h->lpData);
    // An arc without sweep is dropped, before the next test can be misled; a full turn is
    // recognised with a tolerance of 1e-8 and passed to WriteCircle, where an uncut one becomes a
    // CIRCLE.
    if (std::fabs(c.dS2 - c.dS1) < 1e-8)
        return;
    if (std::fabs(c.dS2 - c.dS1) - 2 * kPi >= -1e-8) {
        WriteCircle(Param, h);
        return;
    }
    const double e = FieldCircleRadius(F, h->lpParent, c);
    const bool filled = (c.nMode & 0x10000) != 0 || h->GetFillAttr() == mfOnFill;
    std::vector<TCircle> pieces;
    if (GetWideCircle() && filled) {
        TCircle k{c.dX, c.dY, c.dZ, e, c.dS1, c.dS2, c.nMode, {}};
        dclpArcClp(*item, k, pieces);
        if (!pieces.empty())
            FilledPolyline(Param, h, c, e, false);
        return;
    }
    // The same three radii as in WriteCircle, but the pieces are written as ARC in each case,
    // since an arc has ends even when nothing was cut.
    for (int j = 3; j >= (filled ? 1 : 3); --j) {
        TCircle k{c.dX, c.dY, c.dZ, e / 3 * j, c.dS1, c.dS2, c.nMode, {}};
        pieces.clear();
        dclpArcClp(*item, k, pieces);
        for (const TCircle& p : pieces) {
            double a = p.dS1, b = p.dS2;
            TurnPiece(F, a, b);
            ArcEntity(Param, h, c, p.dR, a, b, filled);
        }
    }
}

// Writes a polyline as POLYLINE, VERTEX and SEQEND groups, or as its two outlines when the style
// asks for a band. The caller sets closedMark only when the point list repeats its first point at
// the end. The item decides the clipping, so callers whose points are already cut pass one without
// windows.
void WritePolylinePoints(const TOutParamRec& Param, TBlockFieldItem& item, THeader* h, const TPolyLine& poly,
                         bool closedMark) {
    if (poly.nN < 2 || !poly.lpPoint)
        return;
    const TDxfOutInfo* F = Param.FieldAlign;
    const TSetLine S = FigureLineStyle(Param.lpPlot, h, F, false);
    const double z0 = poly.lpPoint[0].dZ;
    // One height for the whole polyline is written as its elevation. It counts as
    // three-dimensional when the first height is not a number or another differs; the negated
    // comparison makes a later height that is not a number count as different too.
    bool is3D = std::isnan(z0);
    for (int32_t i = 1; i < poly.nN && !is3D; ++i)
        is3D = !(poly.lpPoint[i].dZ == z0);
    const double w = FieldLineWidth(F, h->lpParent, S);
    const bool bandMode = (S.LWMode & 0x200) != 0 && S.LineWeight > 0;
    int32_t bandCount = 0;
    TPolyLine* bands = nullptr;
    // The lines written: the band's outlines, or the polyline itself.
    if (bandMode)
        MakeDoubleLine(closedMark, &poly, std::fabs(w), bandCount, bands);
    const TPolyLine* const lists = bandMode ? bands : &poly;
    const int32_t listCount = bandMode ? (bands ? bandCount : 0) : 1;
    const std::string_view layer = LayerName(Param.lpPlot, h->nLayer);
    const std::string_view lt = StyleName(S);
    // The band's point arrays and their list belong to this function and are released on each way
    // out, including an exception from the output. Without a band the count is 0 and the pointer
    // null, so nothing is freed.
    const TScopeRestore freeBands([bandCount, bands] {
        for (int32_t i = 0; i < bandCount; ++i)
            std::free(bands[i].lpPoint);
        std::free(bands);
    });
    for (int32_t li = 0; li < listCount; ++li) {
        const TPolyLine* list = &lists[li];
        if (list->nN < 2)
            continue;
        std::vector<TPolyLine> pieces;
        const bool met = dclpPolyLineClp(item, *list, pieces);
        // The closed flag is kept only when one piece came back and the clipper met no border. A
        // polygon cut open must not be closed across the window's edge by the reader.
        const bool closed = pieces.size() == 1 && !met && closedMark;
        for (TPolyLine& piece : pieces) {
            int32_t n = piece.nN;
            if (closed && n > 1) {
                // Without the closing point; a vertex before it on the first
                // one would read back as the closing point too.
                --n;
                const std::string first = WrittenVertex(F, piece.lpPoint[0], is3D);
                // A square given as five points, the last repeating the first, is written as four
                // vertices with the closed flag. If the points collapse to one when written, n
                // reaches 1 and the piece is skipped below.
                while (n > 1 && WrittenVertex(F, piece.lpPoint[n - 1], is3D) == first)
                    --n;
            }
            if (n < 2)
                continue;
            EntityHeader("POLYLINE", layer, lt, h->nColor);
            // A width goes into the header only when it is positive and not already drawn as a
            // band. Groups 40 and 41 take the same value, so the width is constant along the line.
            if ((S.LWMode & 0x200) == 0 && w > 0) {
                const double fw = FieldLength(F, h->lpParent, w);
                Len(F, 40, fw);
                Len(F, 41, fw);
            }
            Out().Group(66, "1");
            Out().Group(10, "0.0");
            Out().Group(20, "0.0");
            if (is3D) {
                Out().Group(30, "0.0");
                // The closed form adds 1 to the flags, and the three-dimensional form adds 8: 128
                // and 129 for a flat polyline, 136 and 137 otherwise. Vertices of the latter carry
                // flag 32 to match.
                Out().Group(70, closed ? "137" : "136");
            } else {
                Len(F, 30, z0);
                Out().Group(70, closed ? "129" : "128");
            }
            for (int32_t i = 0; i < n; ++i) {
                const TPointX& q = piece.lpPoint[i];
                EntityHeader("VERTEX", layer, lt, h->nColor);
                if (is3D)
                    Out().Group(70, "32");
                // In a flat polyline each vertex repeats the common elevation. In a
                // three-dimensional one a missing height, held as not a number, is written as 0.
                Point3(F, 10, q.dX, q.dY, is3D ? (std::isnan(q.dZ) ? 0.0 : q.dZ) : z0);
            }
            Out().Group(0, "SEQEND");
        }
        // The clipper's pieces own point arrays that the vector doesn't release by itself, so they
        // are freed before the next outline is cut.
        dclpFreePolyLines(pieces);
    }
}

void WritePolyline(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!MakeCtx(Param, h, item) || !h->lpData)
        return;
    WritePolylinePoints(Param, *item, h, *static_cast<const TPolyLine*>(h->lpData), false);
}

void WritePolygonPoints(const TOutParamRec& Param, TBlockFieldItem& item, THeader* h, const TPolyLine& poly) {
    const TDxfOutInfo* F = Param.FieldAlign;
    int32_t n = poly.nN;
    // Only three or four corners fit a 3DFACE, so other polygons become a closed polyline even
    // with the switch on. The TIN layer takes this way through TinMode without the switch.
    if ((GetConv3DFace() || (h->nLayer == LU_TIN && F->TinMode != 0)) && (n == 3 || n == 4)) {
        const TSetLine S = FigureLineStyle(Param.lpPlot, h, F, false);
        EntityHeader("3DFACE", LayerName(Param.lpPlot, h->nLayer), StyleName(S), h->nColor);
        for (int32_t i = 0; i < 4; ++i) {
            // A triangle repeats its last corner: for n = 3 the indices run 0, 1, 2, 2, which is
            // how a 3DFACE with three sides is given.
            const TPointX& q = poly.lpPoint[std::min(i, n - 1)];
            Point3(F, 10 + i, q.dX, q.dY, std::isnan(q.dZ) ? 0.0 : q.dZ);
        }
        Out().Group(70, "0");
        return;
    }
    TPolyLine closed;
    // The closed copy gets the end point that closedMark = true promises to WritePolylinePoints.
    // The copy is freed by the guard, and the caller's points aren't changed.
    ClosePolylineZ(closed, poly);
    const TScopeRestore guard([&closed] { FreePolyLine(closed); });
    WritePolylinePoints(Param, item, h, closed, true);
}

void WritePolygon(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!MakeCtx(Param, h, item) || !h->lpData)
        return;
    WritePolygonPoints(Param, *item, h, *static_cast<const TPolyLine*>(h->lpData));
}

// A copy of the block's item without the field and sub windows.
std::unique_ptr<TBlockFieldItem> Unclipped(const TBlock* b, const TDxfOutInfo& F) {
    auto item = std::make_unique<TBlockFieldItem>();
    TDxfOutInfo f = F;
    f.ClipFlg = 0;
    item->Assign(b, f);
    return item;
}

// The insert uses the same point and options record as the block's base point, with scale 1 and no
// turn. The block's figures, written in output coordinates, therefore appear exactly where they
// were drawn.
void WriteHatchInsert(const std::string& name, TPlotCtl* p, const THeader* first, double x, double y,
                      const TDxfOutInfo& blkField) {
    Out().Group(0, "INSERT");
    Out().Group(2, name);
    Out().Group(41, "1.0");
    Out().Group(42, "1.0");
    // The insert lands on the layer of the table entry its figure's layer got.
    Out().Group(8, ConvertDxfTableName(LayerName(p, first->nLayer)));
    Out().Int(62, first->nColor);
    Point3(&blkField, 10, x, y, 0);
    Out().Group(50, "0.0");
}

void SolidEntity(const TOutParamRec& Param, THeader* h, const TPointX* pts, int32_t n) {
    const TDxfOutInfo* F = Param.FieldAlign;
    if (State().InBlock) {
        // Inside a block the solid takes the insert's attributes.
        EntityHeader("SOLID", "0", "BYBLOCK", 0);
    } else {
        // Outside a block nothing would supply them: the figure's own.
        const TSetLine S = FigureLineStyle(Param.lpPlot, h, F, false);
        EntityHeader("SOLID", LayerName(Param.lpPlot, h->nLayer), StyleName(S), h->nColor);
    }
    // A SOLID takes its corners in zigzag order, not around the outline: corners 0, 1, 2, 3 of a
    // square are written 0, 1, 3, 2, or the shape would cross itself like a bow tie. A triangle
    // repeats its third corner.
    static const int order4[4] = {0, 1, 3, 2}, order3[4] = {0, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        const TPointX& q = pts[n == 4 ? order4[i] : order3[i]];
        Point3(F, 10 + i, q.dX, q.dY, std::isnan(q.dZ) ? 0.0 : q.dZ);
    }
    Out().Group(39, "0");
}

void WriteSolidHatch(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!MakeCtx(Param, h, item) || !h->lpData)
        return;
    TDxfState& st = State();
    // The same function serves both sections. In BLOCKS the hatch isn't registered yet, so its
    // area is drawn; in ENTITIES the entry is found and only the insert is written.
    if (auto it = st.HatchFigures.find(h); it != st.HatchFigures.end()) {
        const auto& hb = it->second;
        WriteHatchInsert(hb.Name, hb.Plot, hb.First, hb.X, hb.Y, hb.BlkField);
        return;
    }
    const TDxfOutInfo* F = Param.FieldAlign;
    const THatchSolid& hs = *static_cast<const THatchSolid*>(h->lpData);
    std::vector<TPolyLine> outer, holes;
    const TScopeRestore release([&outer, &holes] {
        dclpFreePolyLines(outer);
        dclpFreePolyLines(holes);
    });
    GetHatchAreas(
        outer, holes,
        [item](const TPolyLine& area, std::vector<TPolyLine>& pieces) {
            // The clipped parts are copied with their pointers into pieces, so part must not be
            // freed here. The arrays are released through outer and holes when the function ends.
            std::vector<TPolyLine> part;
            dclpAreaClp(*item, area, part);
            pieces.insert(pieces.end(), part.begin(), part.end());
        },
        hs);
    // The areas are already cut to the block's windows, so their outlines are written through an
    // item without clipping. It also keeps an outline closed along the window's edge.
    auto unclipped = Unclipped(h->lpParent, *F);
    auto outline = [&](const TPolyLine& p, int32_t n) {
        if (n <= 2)
            return;
        TPolyLine q{n, p.lpPoint};
        THeader c = *h;
        c.nType = BREL_POLYGON;
        c.lpData = &q;
        WritePolygonPoints(Param, *unclipped, &c, q);
    };
    // Gives the number of distinct corners by leaving out an end point that repeats the first
    // within 1e-8. A square of five points counts as 4 and fits a single SOLID.
    auto count = [](const TPolyLine& p) {
        int32_t n = p.nN;
        if (n > 1 && std::fabs(p.lpPoint[n - 1].dX - p.lpPoint[0].dX) < 1e-8 &&
            std::fabs(p.lpPoint[n - 1].dY - p.lpPoint[0].dY) < 1e-8)
            --n;
        return n;
    };
    // Solid fill is used only without holes, since triangles of the outer area would cover them.
    // An area with holes is written as outlines, inner and outer alike.
    if (GetHatchSolid() && holes.empty()) {
        for (const TPolyLine& p : outer) {
            const int32_t n = count(p);
            if (n == 3 || n == 4) {
                SolidEntity(Param, h, p.lpPoint, n);
                continue;
            }
            if (n < 3)
                continue;
            TMakePolyline poly;
            for (int32_t i = 0; i < n; ++i)
                poly.AddPoint(p.lpPoint[i]);
            TPolylineList tris;
            // An area of more than four corners is split into triangles. If the split fails or
            // gives none, its outline is written instead, so the hatch doesn't vanish from the
            // file.
            if (TriangulatePolygonEars(poly, tris, false) && tris.Count() > 0) {
                for (int i = 0; i < tris.Count(); ++i)
                    if (tris[i].Count() >= 3)
                        SolidEntity(Param, h, tris[i].Addr(), 3);
            } else {
                outline(p, n);
            }
        }
        return;
    }
    for (const std::vector<TPolyLine>* list : {&outer, &holes})
        for (const TPolyLine& p : *list)
            outline(p, count(p));
}

// ---------------------------------------------------------------------------
// Texts.

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to, bool ignoreCase) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        // A match can begin only at the start of a character, as the scan steps over double-byte
        // characters whole; a caret value in a second byte is left alone. The search text must not
        // be empty, because a match advances by its length.
        bool hit = i + from.size() <= s.size();
        for (size_t k = 0; hit && k < from.size(); ++k) {
            char a = s[i + k], b = from[k];
            // Only the text is raised to upper case, so with ignoreCase the search text has to be
            // given in capitals, as %%S is.
            if (ignoreCase && a >= 'a' && a <= 'z')
                a = char(a - 32);
            hit = a == b;
        }
        if (hit) {
            out += to;
            i += from.size();
        } else {
            const size_t w = IsLead(uint8_t(s[i])) && i + 1 < s.size() ? 2 : 1;
            out.append(s, i, w);
            i += w;
        }
    }
    return out;
}

// A text's scale mark %%S as the view's scale, a caret followed by a space
// (most texts hold neither: they are left as they are).
void ScaleAndCaretMarks(std::string& str, const TSetViewAngle* V) {
    // The scale mark becomes the number itself: with nScale 500 the text 1:%%s reads 1:500.
    // Without a view the mark becomes 0.
    if (str.find('%') != std::string::npos)
        str = ReplaceAll(str, "%%S", std::to_string(V ? V->nScale : 0), true);
    // In DXF a caret introduces a control character, and a caret with a blank stands for the caret
    // itself.
    if (str.find('^') != std::string::npos)
        str = ReplaceAll(str, "^", "^ ", false);
}

// A text's height and width as written, and its width factor: the style's
// proportions on the text's height, scaled from the sheet as the text's
// block or view has it.
struct TTextSize {
    // q is the ratio of width to height and goes to group 41; H and W are already scaled, while q,
    // being a ratio, is not.
    double H, W, q;
};

TTextSize DxfTextSize(const TText& t, const TSetText* style, const TDxfOutInfo* F, const TBlock* B,
                      const TSetViewAngle* V) {
    const double fh = style ? style->fHeight : 0, fw = style ? style->fWidth : 0;
    double H, W, q;
    // With a style height the proportion comes from the style: height 4, width 3 and a text height
    // of 8 give q = 0.75, H = 8, W = 6. With a width but no height the width is fixed: width 3 and
    // text height 6 give q = 0.5, W = 3, H = 6.
    if (fw == 0 || fh != 0) {
        q = (GetExtFont2() || fw == 0) ? 1.0 : fw / fh;
        H = t.dHeight != 0 ? t.dHeight : fh;
        W = q == 0 ? H : H * q;
    } else {
        q = GetExtFont2() ? 1.0 : fw / t.dHeight;
        W = fw;
        H = t.dHeight;
    }
    if (!GetDxfOutVTQ() && GetAdjustFont())
        W *= 0.86;
    // The first matching case decides the scale from sheet to drawing: a height kept unscaled, the
    // block's own scale, a mirrored block, then the view. A view scale of 500 gives 0.5, and no
    // view gives 1.
    double k;
    const bool fontMode = GetMFontMode();
    if (fontMode && t.StrHeightMode == 1)
        k = 1;
    else if (B && B->nSpMode != 0)
        k = B->SpInfo.SpScale / 1000.0;
    else if (F->RevY != 0)
        k = 1;
    else
        k = (V ? V->nScale : 1000) / 1000.0;
    if (fontMode && t.StrHeightMode == 2)
        k *= 25.4 / 96.0;
    W *= k;
    H *= k;
    return {H, W, q};
}

// A text's box on the drawing (its length guessed from its characters,
// placed by its base point code and its move) and its alignment point.
void DxfTextBox(const std::string& str, const TText& t, double W, double H, const TBlock* B,
                const TDxfOutInfo* F, double g, TPointX corners[4], double& ax, double& ay) {
    int32_t s, o, d;
    CountTextChars(str.c_str(), s, o, d);
    // The length is an estimate from three character classes with different weights. With W = 2, s
    // = 4 and d = 1 it is 4 + 2.4 = 6.4, and with the extended font 4.8 + 2.4 = 7.2. It decides
    // visibility and the anchor corner, not the alignment point.
    const double L = GetExtFont2() ? W * (s + o) * 0.6 + W * d * 1.2 : W * s * 0.5 + W * o + W * d * 1.2;
    const int32_t base = t.nBase;
    double x0 = 0, y0 = 0;
    // The tens digit of the base code places the text along its line (1 starts there, 2 is
    // centred, 3 ends there), the units digit across it (0 bottom, 1 middle, 2 top). Base 21
    // therefore moves the box by -L/2 and -H/2.
    if (base >= 20 && base <= 22)
        x0 = -L / 2;
    else if (base >= 30 && base <= 32)
        x0 = -L;
    if (base == 11 || base == 21 || base == 31)
        y0 = -H / 2;
    else if (base == 12 || base == 22 || base == 32)
        y0 = -H;
    const double u = (B && B->nSpMode != 0) ? B->SpInfo.SpScale / 1000.0
                     : F->RevY != 0         ? 1.0
                                            : F->lScale / 1000.0;
    x0 += t.dMvX * u;
    y0 += t.dMvY * u;
    const double acrossSign = (B && B->nSpMode != 0 && B->nPlotMode == 1) ? -1.0 : 1.0;
    const double along[4] = {x0, x0 + std::fabs(L), x0 + std::fabs(L), x0};
    const double across[4] = {y0, y0, y0 + std::fabs(H), y0 + std::fabs(H)};
    // The corners run around the box from the one at the start of the text line, so corner 2 lies
    // opposite corner 0. WriteText relies on this when it turns a text by half.
    for (int i = 0; i < 4; ++i) {
        nubXY2Gbld(0, t.dX, t.dY, g, along[i], across[i] * acrossSign, &corners[i].dX, &corners[i].dY);
        corners[i].dZ = 0;
    }
    // The alignment point is the text's own base point with its move applied. The estimated length
    // doesn't enter it, so it stays exact.
    nubXY2Gbld(0, t.dX, t.dY, g, t.dMvX * u, t.dMvY * u * acrossSign, &ax, &ay);
}

void WriteText(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!MakeCtx(Param, h, item) || !h->lpData)
        return;
    const TDxfOutInfo* F = Param.FieldAlign;
    const TText& t = *static_cast<const TText*>(h->lpData);
    if (!t.lpStr)
        return;
    std::string str(t.lpStr);
    // A text of blanks and line breaks only would leave an invisible entity in the file and is
    // left out.
    if (str.find_first_not_of(" \t\r\n") == std::string::npos)
        return;
    const TPlotCtl* P = Param.lpPlot;
    const TSetViewAngle* V = Param.lpView;
    const TBlock* B = h->lpParent;
    const TSetText* style = (h->nAttr >= 0 && h->nAttr < kStyleCount) ? P->lpText[h->nAttr] : nullptr;
    const std::string dxfStyle = State().Fonts.GetDxfStyle(P, h->nAttr);
    const TTextSize size = DxfTextSize(t, style, F, B, V);
    const double H = size.H, W = size.W, q = size.q;
    const bool fontMode = GetMFontMode();
    ScaleAndCaretMarks(str, V);
    double a = t.dS;
    const int32_t flags = t.nLen[1];
    // With bit 1 the export's and the block's turns are taken off the text's angle before
    // FieldTextAngle computes the output angle from it. Otherwise a mirrored output frame mirrors
    // the angle.
    if (flags & 1)
        a = NormalizeRad(t.dS - F->dAngle - F->dBlkAngle);
    else if (F->RevY != 0)
        a = 2 * kPi - t.dS;
    double r, v;
    FieldTextAngle(F, a, r, v);
    r = NormalizeRad(r);
    v = NormalizeRad(v);
    if (std::fabs(v) < 1e-8)
        v = 0;
    double g = NormalizeRad(a);
    // Bits 2 and 4 ask for a half turn depending on which half of the circle the resulting angle v
    // lies in: bit 2 above pi, bit 4 up to pi. Bit 1 rules out both.
    const bool turned = !(flags & 1) && (((flags & 2) && v > kPi) || ((flags & 4) && v <= kPi));
    TPointX corners[4];
    double ax, ay;
    DxfTextBox(str, t, W, H, B, F, g, corners, ax, ay);
    const int32_t base = t.nBase;
    if (!dclpRectVisible(*item, corners))
        return;
    // The base code is translated to the alignment groups: hc is 0, 1 or 2 for left, centre and
    // right, vc 1, 2 or 3 for bottom, middle and top. Base 31 gives hc = 2 and vc = 2.
    int hc = (base >= 10 && base <= 12) ? 0 : (base >= 20 && base <= 22) ? 1 : 2;
    int vc = (base == 11 || base == 21 || base == 31) ? 2 : (base == 12 || base == 22 || base == 32) ? 3 : 1;
    TPointX anchor = corners[0];
    if (turned) {
        // After a half turn the opposite corner takes the anchor's place and the alignment is
        // mirrored, so the text covers the same box: left bottom (0, 1) becomes right top (2, 3),
        // while centre and middle stay.
        anchor = corners[2];
        r = NormalizeRad(r + kPi);
        g = NormalizeRad(g + kPi);
        if (hc != 1)
            hc = 2 - hc;
        if (vc != 2)
            vc = 4 - vc;
    }
    // A style name beginning with @ marks text set upright. Its anchor moves by half the height
    // across the line here, and its angle gains a quarter turn in group 50.
    const bool vertical = style && style->szName[0] == '@';
    if (vertical) {
        nubXY2Gbld(0, anchor.dX, anchor.dY, g, 0, H / 2, &anchor.dX, &anchor.dY);
        nubXY2Gbld(0, ax, ay, g, 0, H / 2, &ax, &ay);
    }
    if (GetAdjustFont()) {
        double n = t.dMvY >= 0 ? 1 : -1;
        if (B && B->nSpMode != 0 && B->nPlotMode == 1)
            n = -n;
        nubXY2Gbld(0, anchor.dX, anchor.dY, g, 0, 0.14 * H * n, &anchor.dX, &anchor.dY);
    }
    EntityHeader("TEXT", LayerName(P, h->nLayer), "", h->nColor);
    Point2(F, 10, 20, anchor.dX, anchor.dY);
    Out().Group(30, "0");
    // vc is never 0, so a reader places the text by this alignment point; the first point serves
    // as the insertion point beside it.
    Point2(F, 11, 21, ax, ay);
    Out().Group(31, "0");
    double hh = FieldLength(F, B, H);
    if (!GetDxfOutVTQ() && GetAdjustFont() && (t.StrHeightMode != 1 || !fontMode))
        hh *= 0.86;
    Height(F, 40, hh);
    Out().Group(1, str);
    if (H == 0 || GetExtFont2())
        Out().Group(41, "1.0");
    else
        Out().Num(41, q);
    Angle(F, 50, vertical ? NormalizeRad(r + kPi / 2) : r);
    Out().Group(51, "0.0");
    Out().Group(7, dxfStyle);
    Out().Int(72, hc);
    Out().Int(73, vc);
}

// A text kept from an SXF file: one TEXT, or one per character when written
// vertically.
void WriteSxfText(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!MakeCtx(Param, h, item) || !h->lpData)
        return;
    const TDxfOutInfo* F = Param.FieldAlign;
    TText_Struct T;
    // The record is copied to a local one and its members are read from there; the cast to void
    // tells the compiler that the bytewise copy is meant.
    std::memcpy(static_cast<void*>(&T), h->lpData, sizeof T);
    TPointX box[4];
    if (!GetSxfTextBox(box, T) || !dclpRectVisible(*item, box))
        return;
    const TPlotCtl* P = Param.lpPlot;
    const TSetViewAngle* V = Param.lpView;
    std::string str(T.str, strnlen(T.str, sizeof T.str));
    ScaleAndCaretMarks(str, V);
    const TSetText* style = (h->nAttr >= 0 && h->nAttr < kStyleCount) ? P->lpText[h->nAttr] : nullptr;
    const std::string dxfStyle = State().Fonts.GetDxfStyle(P, h->nAttr);
    const bool vertical = style && style->szName[0] == '@';
    double m = T.angle * kPi / 180.0;
    if (F->AngleFlg != 0)
        m += F->dAngle;
    m += F->dBlkAngle;
    // These use the text's own angle without the export's turn, because the points computed from
    // them still pass through Point2, which applies it. The written angle m has to include the
    // turns itself.
    const double cs = std::cos(T.angle * kPi / 180.0), sn = std::sin(T.angle * kPi / 180.0);
    const double E = T.width, G = T.height;
    const int32_t bp = T.b_pnt;
    auto moved = [&](double along, double across, double& x, double& y) {
        x = T.text_x + along * cs - across * sn;
        y = T.text_y + along * sn + across * cs;
    };
    const std::string_view layer = LayerName(P, h->nLayer);
    auto entity = [&](double x, double y, double height, double ax, double ay, const std::string& text,
                      double width, int h72, int v73) {
        EntityHeader("TEXT", layer, "", h->nColor);
        Point2(F, 10, 20, x, y);
        Out().Group(30, "0");
        Height(F, 40, height);
        Point2(F, 11, 21, ax, ay);
        Out().Group(31, "0");
        Out().Group(1, text);
        Out().Num(41, width);
        const double a = vertical ? NormalizeRad(m + kPi / 2) : m;
        Out().Num(50, (F->bSurvey != 0 ? kPi / 2 - a : a) / kPi * 180);
        Out().Group(51, "0.0");
        Out().Group(7, dxfStyle);
        Out().Int(72, h72);
        Out().Int(73, v73);
    };
    // The base point codes form a grid of three by three: 1, 4, 7 at the start, 2, 5, 8 in the
    // middle, 3, 6, 9 at the end, with 1 to 3 at the bottom and 7 to 9 at the top.
    const double along = (bp == 2 || bp == 5 || bp == 8) ? -E / 2 : (bp == 3 || bp == 6 || bp == 9) ? -E : 0;
    if (T.direct == 1) {
        int32_t s, o, d;
        CountTextChars(str.c_str(), s, o, d);
        if (s + o + d <= 0)
            return;
        const double across = (bp >= 4 && bp <= 6) ? -G / 2 : (bp >= 7 && bp <= 9) ? -G : 0;
        double x, y;
        moved(along, across, x, y);
        // The width factor fits the estimated length to the box: E = 20, G = 4 and ten characters
        // of the first class give 20 / 5 / 4 = 1. The test above excludes a text without
        // characters, which would divide by zero.
        const double width = G != 0 ? E / (0.5 * s + o + 1.2 * d) / G : 1.0;
        const int h72 = (bp == 2 || bp == 5 || bp == 8) ? 1 : (bp == 3 || bp == 6 || bp == 9) ? 2 : 0;
        const int v73 = (bp >= 1 && bp <= 3) ? 1 : (bp >= 4 && bp <= 6) ? 2 : (bp >= 7 && bp <= 9) ? 3 : 1;
        entity(x, y, G, T.text_x, T.text_y, str, width, h72, v73);
    } else if (T.direct == 2) {
        std::vector<std::string> chars;
        for (size_t i = 0; i < str.size();) {
            const bool lead = IsLead(uint8_t(str[i]));
            if (lead && i + 1 >= str.size())
                break; // a trailing lone lead byte ends the text
            const size_t w = lead ? 2 : 1;
            chars.push_back(str.substr(i, w));
            i += w;
        }
        const int c = int(chars.size());
        if (c <= 0)
            return;
        // In vertical writing the box height is shared among the characters after the gaps: G =
        // 32, a gap of 1 and three characters give (32 - 2) / 3 = 10 each.
        const double v = (G - T.spc * (c - 1)) / c;
        const double width = v != 0 ? E / v / 1.2 : 1.0;
        // The characters are placed from the top down by their lower edges. In the example above
        // with a bottom base point they stand at 22, 11 and 0, each step being v plus the gap.
        double across = ((bp >= 1 && bp <= 3) ? G : (bp >= 4 && bp <= 6) ? G / 2 : 0) - v;
        for (const std::string& ch : chars) {
            double x, y;
            moved(along, across, x, y);
            entity(x, y, v, x, y, ch, width, 0, 1);
            across -= v + T.spc;
        }
    }
}

// ---------------------------------------------------------------------------
// Dimensions.

void BlockLine(const TDxfOutInfo* F, double x1, double y1, double x2, double y2) {
    Out().Group(0, "LINE");
    // Layer 0, line type BYBLOCK and colour 0 make the lines take the attributes of the entity
    // that inserts the block, so one arrow or dimension block serves any layer and colour.
    Out().Group(8, "0");
    Out().Group(6, "BYBLOCK");
    Out().Group(62, "0");
    Point3(F, 10, x1, y1, 0);
    Point3(F, 11, x2, y2, 0);
}

// The text of a dimension inside its block.
void DimensionText(const TPlotCtl* P, int32_t style, const TBlock* B, const TDxfOutInfo* F, double x,
                   double y, double c, double e, const std::string& text, int32_t k, bool f, bool rev) {
    if (GetAdjustFont()) {
        // The text is shifted across its line by 0.14 of its height. The direction is reversed
        // once for f, once for a reversed text and once for a block with the mirrored plot mode,
        // so two of these cancel out.
        double o = f ? -1 : 1;
        if (rev)
            o = -o;
        if (B && B->nSpMode != 0 && B->nPlotMode == 1)
            o = -o;
        nubXY2Gbld(0, x, y, c, 0, 0.14 * e * o, &x, &y);
    }
    const TSetText* t = style >= 0 && style < kStyleCount ? P->lpText[style] : nullptr;
    Out().Group(0, "TEXT");
    Out().Group(8, "0");
    Out().Group(62, "0");
    Point3(F, 10, x, y, 0);
    double h = FieldLength(F, B, e);
    if (!GetDxfOutVTQ() && GetAdjustFont())
        h *= 0.86;
    Height(F, 40, h);
    if (GetExtFont2() || !t || t->fHeight == 0)
        Out().Group(41, "1.0");
    else
        Out().Num(41, t->fWidth / t->fHeight);
    Out().Group(1, text);
    Out().Group(7, State().Fonts.GetDxfStyle(P, style));
    // k is 0 for text starting at the point, 1 for text ending there and otherwise centred, which
    // become the alignment values 0, 2 and 1.
    Out().Group(72, k == 0 ? "0" : k == 1 ? "2" : "1");
    Point3(F, 11, x, y, 0);
    Out().Group(73, f ? "3" : "1");
    Angle(F, 50, c);
}

// The picture of a linear dimension, the contents of its "*D" block.
void DimensionBlockContents(TPlotCtl* P, THeader* h, const TDxfOutInfo* F, const TDxfOutInfo& E) {
    TLineDimParam D;
    // When the geometry can't be computed nothing is drawn, but the caller has opened the block
    // and closes it, so the file keeps a valid, empty definition.
    if (!MakeLineDimParam(P, F, h, D))
        return;
    const TBrelLineDim& dim = *static_cast<const TBrelLineDim*>(h->lpData);
    const int32_t flags = dim.nStyle;
    const int32_t kind = LineDimTextPosKind(dim);
    const TTextPos& box = kind == 0 ? D.TxtPos1 : kind == 1 ? D.TxtPos2 : D.TxtPosC;
    if (!(flags & 1))
        BlockLine(F, D.ax2, D.ay2, D.ax4, D.ay4);
    if (!(flags & 2))
        BlockLine(F, D.bx2, D.by2, D.bx4, D.by4);
    // Bits 4 and 8 each suppress one half of the dimension line. With neither, it runs whole; with
    // one, the other half runs from its end to the text's box; with both, no line is drawn.
    if (!(flags & 4) && !(flags & 8))
        BlockLine(F, D.ax3, D.ay3, D.bx3, D.by3);
    else if ((flags & 8) && !(flags & 4))
        BlockLine(F, D.ax3, D.ay3, box.rx, box.ry);
    else if ((flags & 4) && !(flags & 8))
        BlockLine(F, box.lx, box.ly, D.bx3, D.by3);
    // The arrow blocks are defined in unit size, so the insert carries the scale: a sheet scale of
    // 500 gives 0.5.
    const double x = E.lScale / 1000.0;
    auto arrow = [&](const TDXFArrow& a, double px, double py, double rot) {
        Out().Group(0, "INSERT");
        Out().Group(2, a.szArrowName);
        Len(&E, 41, x);
        Len(&E, 42, x);
        Out().Group(8, "0");
        Out().Group(62, "0");
        Point3(F, 10, px, py, 0);
        Angle(F, 50, rot);
    };
    // The arrow blocks point to the right with the tip at their origin, so the one at the first
    // end is turned by half a circle. An arrow is left out together with its half of the line.
    if (!(flags & 4))
        arrow(D.Arrow1, D.ax3, D.ay3, D.DimS + kPi);
    if (!(flags & 8))
        arrow(D.Arrow2, D.bx3, D.by3, D.DimS);
    double t = E.RevY != 0 ? NormalizeRad(2 * kPi - D.DimS) : D.DimS;
    int32_t k = kind;
    double ax = kind == 0 ? D.TxtPos1.lx : kind == 1 ? D.TxtPos2.rx : D.cx;
    double ay = kind == 0 ? D.TxtPos1.ly : kind == 1 ? D.TxtPos2.ry : D.cy;
    // A reversed text is turned by half, and its start and end alignment change places, so it
    // still lies on the same side of its point.
    if (D.TxtRev) {
        t = NormalizeRad(t - kPi);
        if (k == 0 || k == 1)
            k = 1 - k;
    }
    const TSetDStyle* ds = P->lpDStyle[dim.nDimStyle];
    DimensionText(P, ds->nTextNo, h->lpParent, F, ax, ay, t, D.strh, D.szText, k, !D.vFlg, D.TxtRev);
    // The three definition points go on the layer DEFPOINTS, which WriteLayerTable enters in the
    // table when the drawings have a visible linear dimension.
    Out().Group(0, "POINT");
    Out().Group(8, "DEFPOINTS");
    Out().Group(62, "0");
    Point3(F, 10, D.ax1, D.ay1, 0);
    Out().Group(0, "POINT");
    Out().Group(8, "DEFPOINTS");
    Out().Group(62, "0");
    Point3(F, 10, D.bx1, D.by1, 0);
    Out().Group(0, "POINT");
    Out().Group(8, "DEFPOINTS");
    Out().Group(62, "0");
    Point3(F, 10, D.bx3, D.by3, 0);
}

std::string DimStyleName(const TPlotCtl* P, int32_t no) {
    TTableList& dims = State().Tables.DimStyleTbl();
    const TSetDStyle* ds = no >= 0 && no < kStyleCount ? P->lpDStyle[no] : nullptr;
    const int32_t i = ds ? dims.IndexOf(ds) : -1;
    return i >= 0 ? dims.GetItems(i)->DxfName : std::string();
}

void WriteDimension(const TOutParamRec& Param, THeader* h) {
    TBlockFieldItem* item;
    if (!MakeCtx(Param, h, item) || !h->lpData)
        return;
    const TDxfOutInfo* F = Param.FieldAlign;
    const TBrelLineDim& dim = *static_cast<const TBrelLineDim*>(h->lpData);
    std::vector<TLine> pieces;
    // The clipped line only tells whether the dimension is visible at all; the entity itself is
    // written whole.
    dclpLineClp(*item, TLine{dim.Line.dX1, dim.Line.dY1, 0, dim.Line.dX2, dim.Line.dY2, 0}, pieces);
    if (pieces.empty())
        return;
    // WriteBlocks must have made the block before. A visible dimension without one would refer to
    // a missing block name, so the export is ended by an exception instead.
    const auto it = State().DimBlocks.find(h->lpData);
    if (it == State().DimBlocks.end())
        throw EKelError("未登録の直線旗上げ");
    TLineDimParam D;
    if (!MakeLineDimParam(Param.lpPlot, F, h, D))
        return;
    EntityHeader("DIMENSION", LayerName(Param.lpPlot, h->nLayer), "", h->nColor);
    Out().Group(2, it->second);
    // With nDirMode 0 the flag value is 33 and no angle follows, the direction being given by the
    // points. Otherwise it is 32, and group 50 carries the direction.
    Out().Group(70, dim.nDirMode == 0 ? "33" : "32");
    // The text <> tells the reader to show its own measurement; the switch chooses between that
    // and the text computed here.
    Out().Group(1, GetDimMeasured() ? std::string("<>") : D.szText);
    Out().Group(3, DimStyleName(Param.lpPlot, dim.nDimStyle));
    Point3(F, 10, D.bx3, D.by3, 0);
    Point3(F, 11, D.cx, D.cy, 0);
    Point3(F, 13, D.ax1, D.ay1, 0);
    Point3(F, 14, D.bx1, D.by1, 0);
    if (dim.nDirMode != 0)
        Angle(F, 50, D.DimS);
    // Extended data overriding the dimension style for this entity. Inside the braces the values
    // come in pairs, first the style's group code and then its value, so their order must not be
    // changed.
    Out().Group(1001, "ACAD");
    Out().Group(1000, "DSTYLE");
    Out().Group(1002, "{");
    // Each set bit of nStyle writes one pair of code and 1: nStyle = 5 has bits 1 and 4 and gives
    // 75 and 281.
    static const int kSuppress[4][2] = {{1, 75}, {2, 76}, {4, 281}, {8, 282}};
    for (const auto& s : kSuppress)
        if (dim.nStyle & s[0]) {
            Out().Group(1070, std::to_string(s[1]));
            Out().Group(1070, "1");
        }
    Out().Group(1070, "140");
    double th = FieldLength(F, h->lpParent, D.strh);
    if (!GetDxfOutVTQ() && GetAdjustFont())
        th *= 0.86;
    Len(F, 1040, th);
    Out().Group(1070, "6");
    Out().Group(1000, D.Arrow1.szArrowName);
    // Code 173 set to 1 says that the two arrow heads are named separately, which the names under
    // 6 and 7 need.
    Out().Group(1070, "173");
    Out().Group(1070, "1");
    Out().Group(1070, "7");
    Out().Group(1000, D.Arrow2.szArrowName);
    const int32_t kind = LineDimTextPosKind(dim);
    if (kind != 2) {
        Out().Group(1070, "280");
        Out().Group(1070, kind == 0 ? "1" : "2");
    }
    if (const int32_t place = LineDimTextPlacement(dim)) {
        Out().Group(1070, "77");
        Out().Group(1070, place == 1 ? "2" : "4");
    }
    Out().Group(1002, "}");
}

// ---------------------------------------------------------------------------
// The per-type table.

void WriteDxfFigureType(const TOutParamRec& Param, THeader* h) {
    // Shapes without an entity of their own are rewritten here as polylines or polygons on the
    // stack and written under the figure's own header, so layer, colour and style stay those of
    // the figure.
    switch (h->nType) {
    case BREL_POINT:
    case BREL_POINTZ:
        if (h->lpData)
            WritePoint(Param, h, *static_cast<const TPointX*>(h->lpData), h->nColor);
        break;
    case BREL_POINTCLOUD:
        if (const TBrelPointCloud* c = h->PointCloud())
            for (int32_t i = 0; i < c->nN; ++i)
                WritePoint(Param, h, c->lpPoint[i].Pnt, c->lpPoint[i].nColor);
        break;
    case BREL_LINE:
        WriteLine(Param, h);
        break;
    case BREL_LINE2:
        WriteXLine(Param, h);
        break;
    case BREL_LINEOFFSET:
        WriteOffsetLine(Param, h, WriteLine);
        break;
    case BREL_CIRCLE:
        // Full circles come this way too: WriteArc recognises a whole turn and passes it to
        // WriteCircle.
        WriteArc(Param, h);
        break;
    case BREL_ELLIPSE:
        if (h->lpData) {
            const TEllipse& e = *static_cast<const TEllipse*>(h->lpData);
            TBlockFieldItem* item;
            if (MakeCtx(Param, h, item))
                WritePolylinePoints(Param, *item, h, e.PlotPoly, false);
        }
        break;
    case BREL_RECT:
        if (h->lpData) {
            const TRectX& r = *static_cast<const TRectX*>(h->lpData);
            // The corners are listed around the rectangle, not row by row; WritePolygonPoints
            // joins them in this order and closes the shape itself.
            TPointX pts[4] = {
                {r.dX1, r.dY1, r.dZ}, {r.dX2, r.dY1, r.dZ}, {r.dX2, r.dY2, r.dZ}, {r.dX1, r.dY2, r.dZ}};
            TPolyLine pl{4, pts};
            TBlockFieldItem* item;
            if (MakeCtx(Param, h, item))
                WritePolygonPoints(Param, *item, h, pl);
        }
        break;
    case BREL_TEXT:
        WriteText(Param, h);
        break;
    case BREL_SXFTEXT:
        WriteSxfText(Param, h);
        break;
    case BREL_POLYLINE:
        WritePolyline(Param, h);
        break;
    case BREL_NURBS:
        // Release 12 has no spline: the curve's drawn points as a polyline.
        if (h->lpData) {
            const TBrelNurbs& n = *static_cast<const TBrelNurbs*>(h->lpData);
            TPolyLine pl{n.nPoint, n.lpPoint};
            TBlockFieldItem* item;
            if (MakeCtx(Param, h, item))
                WritePolylinePoints(Param, *item, h, pl, false);
        }
        break;
    case BREL_POLYGON:
        WritePolygon(Param, h);
        break;
    case BREL_HATCHSOLID:
        WriteSolidHatch(Param, h);
        break;
    case BREL_LINEDIM:
        WriteDimension(Param, h);
        break;
    default:
        // The figures every writer decomposes alike.
        WriteComposedFigure(Param, h);
        break;
    }
}

void WriteDxfFigure(const TOutParamRec& Param, THeader* h) {
    if (!IsOutputFigure(Param.lpPlot, h, Param.FieldAlign) || !IsOutputLayer(h->nLayer, Param.FieldAlign))
        return;
    WriteDxfFigureType(Param, h);
}

// Writes h, or the run of line figures from h on cut in one call (each as
// WriteDxfFigure writes it); the header after what was written.
THeader* WriteDxfFigures(const TOutParamRec& Param, THeader* h, TLineRunClip& run) {
    // The callbacks let the run cutter work without knowing DXF: the item a figure is clipped
    // with, whether the figure is output at all, the writer for a single figure and the writer for
    // pieces already cut. The second repeats the tests of WriteDxfFigure, since line runs don't
    // pass through it.
    return run.Write(
        h,
        [&](THeader* x) {
            TBlockFieldItem* item = nullptr;
            return MakeCtx(Param, x, item) ? item : nullptr;
        },
        [&](THeader* x) {
            return IsOutputFigure(Param.lpPlot, x, Param.FieldAlign) &&
                   IsOutputLayer(x->nLayer, Param.FieldAlign);
        },
        [&](THeader* x) { WriteDxfFigure(Param, x); },
        [&](THeader* x, std::span<const TLine> pieces) { WriteLinePieces(Param, x, pieces); });
}

// Installs this format's writers. DovToDxfFile calls it at the start of each export, so a set
// installed for another output doesn't stay in force.
void SetWriteProcs_DXF() {
    TWriteProcs p;
    p.WriteHeaderProc = WriteDxfFigure;
    p.WriteLineProc = WriteLine;
    p.WriteCircleProc = WriteCircle;
    p.WriteArcProc = WriteArc;
    p.WritePolylineProc = WritePolyline;
    p.WritePolygonProc = WritePolygon;
    p.WriteTextProc = WriteText;
    SetWriteProcs(std::move(p));
}

// ---------------------------------------------------------------------------
// Sections.

double ViewScale(const TPlotCtl* P) {
    const TSetViewAngle* v = P->lpViewAngle[0];
    // A missing view counts as scale 1; otherwise nScale 500 gives 0.5. The sign is dropped, as
    // the result scales lengths in the tables.
    return v ? std::fabs(v->nScale / 1000.0) : 1.0;
}

void WriteHeader(TPlotCtl* P, const TDxfOutInfo& AF) {
    Out().Group(0, "SECTION");
    Out().Group(2, "HEADER");
    Out().Group(9, "$ACADVER");
    Out().Group(1, "AC1009");
    // Names and texts are Shift-JIS: say so, or readers take them as ANSI_1252.
    Out().Group(9, "$DWGCODEPAGE");
    Out().Group(3, "ANSI_932");
    TTableList& dims = State().Tables.DimStyleTbl();
    // The current text style is taken from the first dimension style's text, and only if that text
    // is present and its font was registered. Otherwise the variable is left out.
    if (dims.Count() > 0) {
        const TTableRec* d = dims.GetItems(0);
        const int32_t ts = d->Table ? d->Table->nTextNo : -1;
        if (ts >= 0 && ts < kStyleCount && d->P->lpText[ts]) {
            const int32_t i = State().Fonts.IndexOf(d->P->lpText[ts]);
            if (i >= 0) {
                Out().Group(9, "$TEXTSTYLE");
                Out().Group(7, State().Fonts.Items(i)->DxfName);
            }
        }
    }
    TPointX rect[4];
    std::memcpy(rect, reinterpret_cast<const char*>(&AF) + offsetof(TDxfOutInfo, FieldRect), sizeof rect);
    // The rectangle may be turned, so no corner can be assumed to be the smallest; the extent is
    // taken over all four.
    double x0 = rect[0].dX, x1 = x0, y0 = rect[0].dY, y1 = y0;
    for (const TPointX& c : rect) {
        x0 = std::min(x0, c.dX);
        x1 = std::max(x1, c.dX);
        y0 = std::min(y0, c.dY);
        y1 = std::max(y1, c.dY);
    }
    if (AF.MoveFlg != 0) {
        x0 -= AF.dCx;
        x1 -= AF.dCx;
        y0 -= AF.dCy;
        y1 -= AF.dCy;
    }
    // Survey coordinates exchange the axes, so the limits are exchanged in the same way after the
    // shift.
    if (AF.bSurvey != 0) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    for (const char* name : {"$EXTMIN", "$EXTMAX", "$LIMMIN", "$LIMMAX"}) {
        // The fifth and sixth letters tell the two kinds apart: $EXTMIN and $LIMMIN have MI there,
        // the others MA.
        const bool mn = name[4] == 'M' && name[5] == 'I';
        Out().Group(9, name);
        Len(&AF, 10, mn ? x0 : x1);
        Len(&AF, 20, mn ? y0 : y1);
    }
    Out().Group(9, "$LTSCALE");
    if (P->lpViewAngle[0])
        Out().Num(40, P->lpViewAngle[0]->nScale / 1000.0);
    else
        Out().Group(40, "0.001");
    Out().Group(9, "$DIMSCALE");
    Out().Group(40, "10.0");
    Out().Group(9, "$MEASUREMENT");
    Out().Group(70, "1");
    Out().Group(0, "ENDSEC");
}

bool HasLineDim(const std::vector<TPlotCtl*>& plots) {
    for (TPlotCtl* p : plots)
        for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
            if (brelBlockVisible(p, b))
                for (THeader* h = b->lpTop; h; h = h->lpNext)
                    if (h->nType == BREL_LINEDIM && brelExistHeader(p, h))
                        return true;
    return false;
}

std::string UpperAscii(std::string s) {
    for (size_t i = 0; i < s.size(); ++i) {
        // The second byte of a double-byte character may have the value of a small letter;
        // changing it would make another character of it.
        if (IsLead(uint8_t(s[i])) && i + 1 < s.size())
            ++i;
        else if (s[i] >= 'a' && s[i] <= 'z')
            s[i] = char(s[i] - 32);
    }
    return s;
}

// The LTYPE table: CONTINUOUS, then each dashed style of the drawings once
// by its name.
void WriteLtypeTable(const std::vector<TPlotCtl*>& plots, const TDxfOutInfo& AF) {
    std::vector<std::pair<std::string, const TSetLine*>> ltypes;
    std::set<std::string> seen;
    for (TPlotCtl* p : plots)
        for (int i = 0; i < kStyleCount; ++i) {
            const TSetLine* l = p->lpLine[i];
            if (!l || l->PtnCnt <= 1)
                continue;
            const std::string name = ConvertDxfTableName(StyleName(*l));
            // Names are compared in capitals, and the first style with a name decides the pattern.
            // Later styles of the same name are left out, as a table name may occur only once.
            if (!name.empty() && seen.insert(UpperAscii(name)).second)
                ltypes.emplace_back(name, l);
        }
    Out().Group(0, "TABLE");
    Out().Group(2, "LTYPE");
    // One more than the collected styles, for the CONTINUOUS entry written first.
    Out().Int(70, int32_t(ltypes.size()) + 1);
    Out().Group(0, "LTYPE");
    Out().Group(2, "CONTINUOUS");
    Out().Group(70, "0");
    Out().Group(3, "Solid line");
    Out().Group(72, "65");
    Out().Group(73, "0");
    Out().Group(40, "0.0");
    for (const auto& [name, l] : ltypes) {
        // At most ten pattern elements are written. The total length below is summed over the same
        // n, so count, length and elements agree.
        const int32_t n = std::min(l->PtnCnt, 10);
        Out().Group(0, "LTYPE");
        Out().Group(2, name);
        Out().Group(70, "0");
        Out().Group(3, name);
        Out().Group(72, "65");
        Out().Int(73, n);
        double sum = 0;
        for (int32_t i = 0; i < n; ++i)
            sum += std::fabs(l->PtnLen[i]);
        Len(&AF, 40, sum);
        // Even elements are dashes and written positive, odd ones gaps and written negative.
        // Lengths 5 and 2 give a total of 7 and the values 5 and -2.
        for (int32_t i = 0; i < n; ++i)
            Len(&AF, 49, i % 2 == 0 ? std::fabs(l->PtnLen[i]) : -std::fabs(l->PtnLen[i]));
    }
    Out().Group(0, "ENDTAB");
}

// The LAYER table: DEFPOINTS where there are linear dimensions, then each
// output layer of the drawings once by its name.
void WriteLayerTable(const std::vector<TPlotCtl*>& plots, const TDxfOutInfo& AF) {
    TDxfState& st = State();
    struct TLayerEntry {
        std::string Name;
        int32_t Color;
        std::string LType;
    };
    std::vector<TLayerEntry> layers;
    std::set<std::string> seen;
    if (HasLineDim(plots)) {
        layers.push_back({ConvertDxfTableName("DEFPOINTS"), 7, "CONTINUOUS"});
        // Entering the name here keeps a drawing's own DEFPOINTS layer from being written a second
        // time.
        seen.insert(UpperAscii(layers.back().Name));
    }
    for (TPlotCtl* p : plots)
        for (int32_t n = 0; n < kLayerCount; ++n) {
            const TSetLayer* l = p->lpLayer[n];
            if (!l || st.Tables.SearchLayer(l) < 0 || !IsOutputLayer(n, &AF))
                continue;
            const std::string name = ConvertDxfTableName(LayerName(p, n));
            const std::string up = UpperAscii(name);
            if (GetDxfOutVTQ() && (up == "SYSLAYER" || up == "SYSLAYER_RST"))
                continue;
            if (name.empty() || !seen.insert(up).second)
                continue;
            const TSetLine* ls =
                (l->nLineNo >= 0 && l->nLineNo < kStyleCount) ? p->lpLine[l->nLineNo] : nullptr;
            // A layer without a valid line style takes the plot's first one; if that is missing as
            // well, CONTINUOUS is written.
            if (!ls)
                ls = p->lpLine[0];
            const std::string lt =
                ls && ls->PtnCnt > 1 ? ConvertDxfTableName(StyleName(*ls)) : std::string("CONTINUOUS");
            // A negative colour marks a layer as switched off in DXF, so a hidden layer of colour
            // 3 is written as -3.
            layers.push_back(
                {name, l->bVisible != 0 ? l->nColor : -l->nColor, lt.empty() ? "CONTINUOUS" : lt});
        }
    Out().Group(0, "TABLE");
    Out().Group(2, "LAYER");
    Out().Int(70, int32_t(layers.size()));
    for (const TLayerEntry& e : layers) {
        Out().Group(0, "LAYER");
        Out().Group(2, e.Name);
        Out().Group(70, "0");
        Out().Int(62, e.Color);
        Out().Group(6, e.LType);
    }
    Out().Group(0, "ENDTAB");
}

// The STYLE table: one entry a font in use; the count is that of the
// entries written.
void WriteStyleTable(const TDxfOutInfo& AF, double s) {
    TDxfState& st = State();
    std::string styles;
    int32_t styleCount = 0;
    {
        // The entry count stands before the entries in the file, but which fonts are written is
        // known only after the loop. The entries are therefore formatted into a separate output
        // and added behind the count.
        TDxfOutput tmp;
        TDxfOutput* keep = gOut;
        // The group functions write to Out(), so they are redirected here. The old output must be
        // back before the table's head is written below.
        gOut = &tmp;
        for (int32_t i = 0; i < st.Fonts.Count(); ++i) {
            TFontRec* rec = st.Fonts.Items(i);
            const TSetText* t = nullptr;
            // Several text attributes may share a font. The first one present in the collected
            // tables gives the entry its height and proportions, and a font without any is skipped
            // and not counted.
            for (const TFontAttrItem& a : rec->FFontInfo) {
                const TSetText* c = a.P->lpText[a.AttrIdx];
                if (c && st.Tables.SearchText(c) >= 0) {
                    t = c;
                    break;
                }
            }
            if (!t)
                continue;
            ++styleCount;
            const double h = t->fHeight * s, w = t->fWidth * s;
            Out().Group(0, "STYLE");
            Out().Group(2, rec->DxfName);
            Out().Group(70, t->szName[0] == '@' ? "4" : "0");
            Len(&AF, 40, 0);
            // Width 0 means a width as the height, as the texts take it.
            if (GetExtFont2() || h == 0 || w == 0)
                Out().Group(41, "1.0");
            else
                Out().Num(41, w / h);
            Out().Group(50, "0.0");
            Out().Group(71, "0");
            Len(&AF, 42, GetAdjustFont() && !GetDxfOutVTQ() ? h * 0.86 : h);
            Out().Group(3, GetExtFont2() ? "EXTHALF2" : "MONOTXT");
            Out().Group(4, GetExtFont2() ? "EXTFONT2" : "EXTFONT");
        }
        gOut = keep;
        styles = tmp.Take();
    }
    Out().Group(0, "TABLE");
    Out().Group(2, "STYLE");
    Out().Int(70, styleCount);
    Out().Raw(styles);
    Out().Group(0, "ENDTAB");
}

// The DIMSTYLE table (no handle group: release 12 has none).
void WriteDimStyleTable(const TDxfOutInfo& AF, double s) {
    TDxfState& st = State();
    TTableList& dims = st.Tables.DimStyleTbl();
    Out().Group(0, "TABLE");
    Out().Group(2, "DIMSTYLE");
    Out().Int(70, dims.Count());
    for (int32_t i = 0; i < dims.Count(); ++i) {
        const TTableRec* d = dims.GetItems(i);
        const TSetDStyle* ds = d->Table;
        auto arrow = [&](int32_t no) {
            // An arrow number outside the table, or a missing style, gives an empty name instead
            // of reading past the array.
            const TSetArrow* a = (no >= 0 && no < kStyleCount) ? d->P->lpArrow[no] : nullptr;
            return a ? ArrowNameOf(a) : std::string();
        };
        Out().Group(0, "DIMSTYLE");
        Out().Group(2, d->DxfName);
        Out().Group(70, "0");
        Out().Group(3, "");
        Out().Group(4, "");
        Out().Group(5, "");
        Out().Group(6, arrow(ds ? ds->nArrowNo1 : -1));
        Out().Group(7, arrow(ds ? ds->nArrowNo2 : -1));
        Out().Group(40, "1.0");
        // Lengths taken from the drawing are multiplied by the view's scale s; the literal values
        // around them are the same for each style.
        Len(&AF, 41, s);
        Out().Num(42, (ds ? ds->dBlank : 0) * s);
        Out().Group(43, "3.75");
        Out().Num(44, (ds ? ds->dExtLen : 0) * s);
        for (int c : {45, 46, 47, 48})
            Out().Group(c, "0.0");
        Out().Group(140, "2.5");
        Out().Group(141, "2.5");
        Out().Group(142, "0.0");
        Out().Group(143, "0.03937007874016");
        Out().Group(144, "1.0");
        Out().Group(145, "0.0");
        Out().Group(146, "1.0");
        Out().Group(147, "0.0");
        for (int c : {71, 72, 73, 74, 75, 76})
            Out().Group(c, "0");
        Out().Group(77, "1");
        Out().Group(78, "8");
        Out().Group(170, "0");
        Out().Group(171, "3");
        Out().Group(172, "1");
        Out().Group(173, "1");
        for (int c = 174; c <= 178; ++c)
            Out().Group(c, "0");
    }
    Out().Group(0, "ENDTAB");
}

// s is the scale of the main drawing's view, used for the text and dimension styles of all
// drawings alike.
void WriteTables(const std::vector<TPlotCtl*>& plots, const TDxfOutInfo& AF, double s) {
    Out().Group(0, "SECTION");
    Out().Group(2, "TABLES");
    WriteLtypeTable(plots, AF);
    WriteLayerTable(plots, AF);
    WriteStyleTable(AF, s);
    WriteDimStyleTable(AF, s);
    Out().Group(0, "ENDSEC");
}

// Opens a block definition, which EndBlock must close. With F null and the point left out the base
// is the origin, as arrow and dimension blocks use it; hatch blocks give their centre. The name is
// written twice, as groups 2 and 3.
void BlockFrame(const std::string& name, int flags, const TDxfOutInfo* F = nullptr, double x = 0,
                double y = 0) {
    Out().Group(0, "BLOCK");
    Out().Group(8, "0");
    Out().Group(2, name);
    Out().Int(70, flags);
    Point3(F, 10, x, y, 0);
    Out().Group(3, name);
}

// The middle of the extent of a block's figures (0, 0 without points).
void ExtentCentre(TPlotCtl* P, TBlock* b, THeader* only, double& cx, double& cy) {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool any = false;
    auto add = [&](double x, double y) {
        // The first point sets all four limits. Starting from zero instead would draw the origin
        // into the extent of figures lying far from it.
        if (!any) {
            x0 = x1 = x;
            y0 = y1 = y;
            any = true;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    };
    auto addPoly = [&](const TPolyLine& pl) {
        for (int32_t i = 0; i < pl.nN && pl.lpPoint; ++i)
            add(pl.lpPoint[i].dX, pl.lpPoint[i].dY);
    };
    const bool visible = brelBlockVisible(P, b);
    // With only given the loop runs for that one figure, otherwise along the block's chain. The
    // centre merely becomes the base point that the insert repeats, so it needn't be exact: a
    // circle counts by its centre, and types not listed add nothing.
    for (THeader* h = only ? only : b->lpTop; visible && h; h = only ? nullptr : h->lpNext) {
        if (!h->lpData || !brelExistHeader(P, h))
            continue;
        switch (h->nType) {
        case BREL_POINTZ:
        case BREL_LINE2:
            add(static_cast<const TPointX*>(h->lpData)->dX, static_cast<const TPointX*>(h->lpData)->dY);
            break;
        case BREL_CIRCLE:
            add(static_cast<const TCircle*>(h->lpData)->dX, static_cast<const TCircle*>(h->lpData)->dY);
            break;
        case BREL_ELLIPSE:
            add(static_cast<const TEllipse*>(h->lpData)->dX, static_cast<const TEllipse*>(h->lpData)->dY);
            break;
        case BREL_POINTCLOUD:
            if (const TBrelPointCloud* c = h->PointCloud())
                for (int32_t i = 0; i < c->nN; ++i)
                    add(c->lpPoint[i].Pnt.dX, c->lpPoint[i].Pnt.dY);
            break;
        case BREL_LINE: {
            const TLine& l = *static_cast<const TLine*>(h->lpData);
            add(l.dX1, l.dY1);
            add(l.dX2, l.dY2);
            break;
        }
        case BREL_TEXT:
            add(static_cast<const TText*>(h->lpData)->dX, static_cast<const TText*>(h->lpData)->dY);
            break;
        case BREL_POLYLINE:
        case BREL_POLYGON:
            addPoly(*static_cast<const TPolyLine*>(h->lpData));
            break;
        case BREL_HATCHSOLID:
            addPoly(static_cast<const THatchSolid*>(h->lpData)->Outer);
            break;
        default:
            break;
        }
    }
    cx = any ? (x0 + x1) / 2 : 0;
    cy = any ? (y0 + y1) / 2 : 0;
}

void EndBlock() {
    Out().Group(0, "ENDBLK");
    Out().Group(8, "0");
}

void WriteBlocks(const std::vector<TPlotCtl*>& plots) {
    Out().Group(0, "SECTION");
    Out().Group(2, "BLOCKS");
    // An empty block, so that an arrow of no shape still has a name that can be inserted.
    BlockFrame("Kel_ARROW_NONE", 0);
    EndBlock();
    for (const auto& [name, style] : ArrowNameList()) {
        if (style->Arrow.lFlg == kAwNone)
            continue;
        TDXFArrow a;
        MakeDxfArrow(a, 1, 1.0, style);
        if (a.lFlg == kAwNone)
            continue;
        const double b = a.dWidth;
        using L = std::array<double, 4>;
        std::vector<L> full, up, down;
        // The arrows point along positive x with the tip at the origin. At angle 0 the head is two
        // parallel lines at distance c, otherwise a wedge whose half height is b tan(angle / 2); b
        // = 1 and 90 degrees give 1.
        if (a.dAngle == 0) {
            const double c = a.dDist;
            full = {L{-b, c, 0, c}, L{-b, -c, 0, -c}, L{-b, 0, 0, 0}};
            up = {L{-b, c, 0, c}, L{-b, 0, 0, 0}};
            down = {L{-b, -c, 0, -c}, L{-b, 0, 0, 0}};
        } else {
            const double e = b * std::tan(a.dAngle / 2);
            full = {L{-b, e, 0, 0}, L{-b, -e, 0, 0}, L{-b, 0, 0, 0}};
            up = {L{-b, e, 0, 0}, L{-b, 0, 0, 0}};
            down = {L{-b, -e, 0, 0}, L{-b, 0, 0, 0}};
            if (a.nPtn == kApClose) {
                full.push_back(L{-b, e, -b, -e});
                up.push_back(L{-b, e, -b, 0});
                down.push_back(L{-b, -e, -b, 0});
            }
        }
        // Three blocks per arrow: the whole head and its upper and lower halves, told apart by the
        // name's ending. The shaft line belongs to each.
        for (const auto& [suffix, lines] :
             {std::pair{std::string(), &full}, std::pair{std::string("_U"), &up},
              std::pair{std::string("_D"), &down}}) {
            BlockFrame(name + suffix, 0);
            for (const L& l : *lines)
                BlockLine(nullptr, l[0], l[1], l[2], l[3]);
            EndBlock();
        }
    }
    // Hatch-pattern blocks, dimension blocks and solid-hatch blocks, in
    // chain order over the drawings.
    TDxfState& st = State();
    // The maps must be empty before the figures are written below, or WriteSolidHatch would find
    // an old entry and write an insert where the area belongs.
    st.HatchBlocks.clear();
    st.HatchFigures.clear();
    st.DimBlocks.clear();
    TLineRunClip run;
    // m numbers both kinds of hatch block, which share the name HatchBlock and so can't collide; n
    // numbers the dimension blocks.
    int m = 1, n = 1;
    for (TPlotCtl* p : plots)
        for (TBlock* b = p->lpTopBlock; b; b = b->lpNext) {
            const int32_t sxf = brelBlockSxfState(b);
            if (sxf >= 1 && sxf <= 5)
                continue;
            TDxfOutInfo* F = st.Fields.GetField(b);
            TOutParamRec param;
            param.lpView = p->lpViewAngle[0];
            param.lpPlot = p;
            param.FieldAlign = F;
            param.DXF = gOut;
            const bool visible = brelBlockVisible(p, b);
            if ((b->nStateFlg & 0x10000) != 0) {
                // A drawing listed twice (inserted twice into another) has
                // its blocks defined once; each insert places that one.
                if (st.HatchBlocks.count(b))
                    continue;
                const std::string name = "HatchBlock" + std::to_string(m++);
                double cx, cy;
                ExtentCentre(p, b, nullptr, cx, cy);
                BlockFrame(name, 0, F, cx, cy);
                {
                    // The flag holds for this scope and is restored even when a writer throws, so
                    // later solids outside a block get their own attributes.
                    const TScopedSetter in(st.InBlock, true);
                    for (THeader* h = visible ? b->lpTop : nullptr; h;)
                        h = brelExistHeader(p, h) ? WriteDxfFigures(param, h, run) : h->lpNext;
                }
                EndBlock();
                // A block without figures has no first figure to supply layer and colour; it isn't
                // registered, and WriteEntities then writes no insert for it.
                if (b->lpTop)
                    st.HatchBlocks[b] = {name, p, b->lpTop, cx, cy, *F};
                continue;
            }
            if (!visible)
                continue;
            for (THeader* h = b->lpTop; h; h = h->lpNext) {
                // A figure already registered is passed over, so a drawing listed twice doesn't
                // define its blocks twice.
                if (!h->lpData || !brelExistHeader(p, h) || st.DimBlocks.count(h->lpData) ||
                    st.HatchFigures.count(h))
                    continue;
                if (h->nType == BREL_LINEDIM) {
                    const std::string name = "*D" + std::to_string(n++);
                    // Registered under the name used in the frame below. WriteDimension refers to
                    // the same entry in ENTITIES.
                    st.DimBlocks[h->lpData] = name;
                    BlockFrame(name, 1);
                    DimensionBlockContents(p, h, F, Export());
                    EndBlock();
                } else if (h->nType == BREL_HATCHSOLID) {
                    const std::string name = "HatchBlock" + std::to_string(m++);
                    double cx, cy;
                    ExtentCentre(p, b, h, cx, cy);
                    BlockFrame(name, 0, F, cx, cy);
                    {
                        const TScopedSetter in(st.InBlock, true);
                        WriteDxfFigure(param, h);
                    }
                    EndBlock();
                    // Registered only after the figure has been written: an earlier entry would
                    // make WriteSolidHatch insert the block into itself.
                    st.HatchFigures[h] = {name, p, h, cx, cy, *F};
                }
            }
        }
    Out().Group(0, "ENDSEC");
}

// The drawing's composite figures, expanded into a temporary block and
// written with the export's options record.
void WriteCompositeShapes(TPlotCtl* p, const TDxfOutInfo& AF) {
    TBlock temp{};
    EngineExpandSolidHatch(p, &temp);
    // The guard is set before the early return below, so an expansion without figures is released
    // too. It clears the state's pointers first, as they refer to locals of this function.
    const TScopeRestore release([&temp] {
        State().TempBlock = nullptr;
        State().TempItem = nullptr;
        EngineFreeExpandedBlock(temp);
    });
    if (!temp.lpTop)
        return;
    TBlockFieldItem item;
    item.Assign(&temp, AF);
    // From here on MakeCtx finds the temporary figures' item by their parent; without it they
    // would be skipped, since the block isn't in the field list.
    State().TempBlock = &temp;
    State().TempItem = &item;
    TOutParamRec param;
    param.lpView = p->lpViewAngle[0];
    param.lpPlot = p;
    param.FieldAlign = item.Field();
    param.DXF = gOut;
    TLineRunClip run;
    for (THeader* h = temp.lpTop; h;)
        h = WriteDxfFigures(param, h, run);
}

void WriteEntities(TPlotCtl* P, const std::vector<TPlotCtl*>& plots, const TDxfOutInfo& AF) {
    TDxfState& st = State();
    Out().Group(0, "SECTION");
    Out().Group(2, "ENTITIES");
    TLineRunClip run;
    for (TPlotCtl* p : plots) {
        for (TBlock* b = p->lpTopBlock; b; b = b->lpNext) {
            TBlockFieldItem* item = nullptr;
            // A block without a field item takes no part in the output and is passed over with all
            // its figures.
            if (!st.Fields.Find(b, item) || !item)
                continue;
            if ((b->nStateFlg & 0x10000) != 0) {
                // A hatch-pattern block: the insert of its block.
                auto it = st.HatchBlocks.find(b);
                if (it == st.HatchBlocks.end())
                    continue;
                const auto& hb = it->second;
                WriteHatchInsert(hb.Name, hb.Plot, hb.First, hb.X, hb.Y, hb.BlkField);
                continue;
            }
            TOutParamRec param;
            param.lpView = p->lpViewAngle[0];
            param.lpPlot = p;
            param.FieldAlign = item->Field();
            param.DXF = gOut;
            for (THeader* h = b->lpTop; h;)
                h = WriteDxfFigures(param, h, run);
        }
        WriteCompositeShapes(p, AF);
    }
    // The sheet frame, never clipped.
    TBlock* first = P->lpTopBlock;
    TBlockFieldItem* item = nullptr;
    // The frame needs a block for its scale and transformation and borrows the first one of the
    // main drawing. Without such a block no frame is written.
    if (first && st.Fields.Find(first, item) && item) {
        const TDxfOutInfo* F = item->Field();
        auto frame = Unclipped(first, *F);
        TOutParamRec param;
        param.lpView = P->lpViewAngle[0];
        param.lpPlot = P;
        param.FieldAlign = frame->Field();
        for (int k = 0; k < 2; ++k) {
            const TLineState& ls = k == 0 ? P->PaperLine.InPaperLine : P->PaperLine.OutPaperLine;
            if (ls.nFlg == 0)
                continue;
            // A sheet without margins: the paper is the frame, written once.
            if (k == 1 && P->PaperLine.InPaperLine.nFlg != 0 && SameSheetFrames(AF))
                continue;
            TPointX pts[4];
            // The inner frame takes the corners of ClipRect, the outer one those of FieldRect.
            // They are copied bytewise from the options record into an array of points.
            std::memcpy(pts,
                        reinterpret_cast<const char*>(&AF) +
                            (k == 0 ? offsetof(TDxfOutInfo, ClipRect) : offsetof(TDxfOutInfo, FieldRect)),
                        sizeof pts);
            // No sheet (every corner the same point): no frame.
            bool degenerate = true;
            for (int i = 1; i < 4; ++i)
                degenerate = degenerate && pts[i].dX == pts[0].dX && pts[i].dY == pts[0].dY;
            if (degenerate)
                continue;
            TPolyLine pl{4, pts};
            // A header made on the stack passes the frame off as a polygon figure, so it gets
            // layer, style and colour the usual way. It lives only for the call below.
            THeader h{};
            h.nType = BREL_POLYGON;
            h.nLayer = uint16_t(ls.nLayer);
            h.nAttr = int16_t(ls.nPenNo);
            h.nColor = ls.nColorNo;
            h.lpParent = first;
            h.lpData = &pl;
            WritePolygonPoints(param, *frame, &h, pl);
        }
    }
    Out().Group(0, "ENDSEC");
}

} // namespace

void SetDxfQuestion(TDxfQuestion question) {
    gQuestion = std::move(question);
}

void SetDxfMessageSink(TDxfMessageSink sink) {
    Sink() = std::move(sink);
}

void SetDxfSectionHook(std::function<void(const std::string& Section)> hook) {
    gSectionHook = std::move(hook);
}

// Appends one group in the same form as TDxfOutput::Group, but takes the value as it is: line
// breaks have to be removed before.
void AppendDxfGroup(std::string& out, int32_t code, std::string_view value) {
    char b[16];
    b[0] = ' ';
    auto r = std::to_chars(b + 1, b + sizeof b, code);
    out.append(b, size_t(r.ptr - b));
    out += "\r\n";
    out += value;
    out += "\r\n";
}

void ResetDxfNames() {
    // The caches hold converted names and whole headers built from them, so they must go together
    // with the name map. Otherwise an entity could carry a name from the export before.
    gLayerCache.Valid = gLTypeCache.Valid = false;
    gHeaderCache.Clear();
    State().NameMap.clear();
    State().UsedNames.clear();
    State().ReplaceAnswer = 0;
}

std::string ConvertDxfTableName(std::string_view name) {
    TDxfState& st = State();
    std::string key(name);
    // Trailing blanks and control bytes are cut off and the rest raised to capitals, so names
    // differing only in that share one entry.
    while (!key.empty() && uint8_t(key.back()) < 33)
        key.pop_back();
    key = UpperAscii(key);
    // Once keeping the names was chosen they are returned unchanged, neither shortened nor made
    // unique.
    if (st.ReplaceAnswer == 2)
        return key;
    if (auto it = st.NameMap.find(key); it != st.NameMap.end())
        return it->second;
    std::string result;
    for (size_t i = 0; i < key.size();) {
        const uint8_t c = uint8_t(key[i]);
        size_t w = 1;
        bool usable;
        if (IsLead(c) && i + 1 < key.size()) {
            w = 2;
            usable = !UnusableChars().count(uint16_t(c << 8 | uint8_t(key[i + 1])));
        } else {
            // Outside double-byte characters only capitals, digits and the three signs are kept.
            // Any other byte, among them a blank, counts as unusable.
            usable = c == '$' || c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
        }
        if (!usable) {
            // The question comes up at the first unusable character and its answer holds for the
            // rest of the export, so the user is asked at most once.
            if (st.ReplaceAnswer == 0)
                st.ReplaceAnswer = AskReplace() ? 1 : 2;
            if (st.ReplaceAnswer == 2)
                return key;
            result += '_';
        } else {
            result.append(key, i, w);
        }
        i += w;
    }
    result = CutBytes(result, 31);
    // Unique: count on until the name is free.
    const std::string base = result;
    // WALL 1 becomes WALL_1; a later WALL#1 would give the same and becomes WALL_10. The base is
    // cut again for each number, so a full name of 31 single bytes keeps 30 of them and the digit.
    for (long i = 0; st.UsedNames.count(result); ++i) {
        const std::string num = std::to_string(i);
        result = CutBytes(base, 31 - num.size()) + num;
    }
    // Storing the result under the source name is what makes the tables and the entities agree,
    // whichever of them asks first.
    st.NameMap.emplace(key, result);
    st.UsedNames.insert(result);
    return result;
}

// Runs one export from start to end. False means that there was nothing to write, the file
// couldn't be made, or a section failed; in the latter two cases the reason has been shown and no
// file is committed.
bool DovToDxfFile(TPlotCtl* lpPlot, const TDovList_p* OutPlot, const TDxfOutInfo* AField,
                  const std::string& FileName) {
    SetWriteProcs_DXF();
    ResetDxfNames();
    if (!OutPlot || OutPlot->nN <= 0 || !OutPlot->lpPlot || !lpPlot)
        return false;
    std::vector<TPlotCtl*> plots;
    // Null entries of the list are passed over here, so the section writers can use each element
    // without testing it.
    for (int32_t i = 0; i < OutPlot->nN; ++i)
        if (OutPlot->lpPlot[i])
            plots.push_back(OutPlot->lpPlot[i]);
    if (plots.empty())
        return false;
    TDxfState& st = State();
    st.Fonts.Clear();
    st.Fonts.SetIsTTFStyle(false);
    st.Fonts.SetIsExtFont2(GetExtFont2());
    st.Fonts.EnumWindowsFont();
    ArrowNameList().clear();
    st.Tables.Clear();
    st.Fields.Clear();
    // Without options a zeroed record is used, so the writers have one in each case.
    const TDxfOutInfo AF = AField ? *AField : ZeroDxfOutInfo();
    gExportField = AF;

    // The file that cannot be made is told with the other failures (its
    // name and the system's reason).
    std::optional<win::TSafeFileWriter> made;
    try {
        made.emplace(FileName);
    } catch (const EKelError& e) {
        ShowFailure(e.what(), "DXF出力");
        return false;
    }
    win::TSafeFileWriter& file = *made;
    // Declared after the file, so it is destroyed first: its thread has ended before the file
    // object goes.
    TDxfOutput out;
    out.Attach(file);
    gOut = &out;
    // Runs on each return below, so no writer can reach the local output after this function and
    // the tables don't keep pointers into the drawings.
    const TScopeRestore reset([] {
        gOut = nullptr;
        State().Tables.Clear();
    });
    // Names the part that failed in the message's caption. The dash stands for the preparation
    // before the first section, and the name changes before the hook is called.
    std::string section = "-";
    try {
        // Collected before the first section: the header already asks for dimension styles and
        // fonts, and the later sections use the fields, fonts and arrow names.
        st.Tables.MakeTableInfo(lpPlot, OutPlot);
        st.Fields.MakeBlockField(lpPlot, OutPlot, AF);
        for (TPlotCtl* p : plots)
            for (int32_t i = 0; i < kStyleCount; ++i)
                if (p->lpText[i])
                    st.Fonts.AddFont(p, i);
        MakeArrowNameList(plots);
        section = "HeaderSection";
        if (gSectionHook)
            gSectionHook(section);
        WriteHeader(lpPlot, AF);
        section = "TablesSection";
        if (gSectionHook)
            gSectionHook(section);
        WriteTables(plots, AF, ViewScale(lpPlot));
        section = "BlocksSection";
        if (gSectionHook)
            gSectionHook(section);
        WriteBlocks(plots);
        section = "EntitiesSection";
        if (gSectionHook)
            gSectionHook(section);
        WriteEntities(lpPlot, plots, AF);
        out.Group(0, "EOF");
        // The order matters: Finish writes the last bytes and raises a late write failure, Detach
        // ends the thread, and only then may Commit make the temporary the final file.
        out.Finish();
        out.Detach();
        file.Commit();
    } catch (const EInOutError& e) {
        // The thread is stopped before the file is dropped, so it can't write to a file already
        // discarded. The special handlers stand before the general one, or that would catch their
        // cases first.
        out.Detach();
        file.Discard();
        ShowFailure(e.what(), "DXF出力(" + section + ")");
        return false;
    } catch (const std::bad_alloc&) {
        out.Detach();
        file.Discard();
        ShowFailure("DXFの書き込みに失敗しました\r\nメモリが不足しています", "DXF出力(" + section + ")");
        return false;
    } catch (const std::exception& e) {
        out.Detach();
        file.Discard();
        ShowFailure(std::string("DXFの書き込みに失敗しました\r\n") + e.what(), "DXF出力(" + section + ")");
        return false;
    }
    return true;
}

bool MakeEditWindowField(TPlotCtl* Main, const IDxfOpt& Opt, TDxfOutInfo& Field) {
    // The record is emptied first, so a failed call leaves zeros and no rest of an earlier use.
    Field = ZeroDxfOutInfo();
    const int32_t axis = Opt.AxisIndex();
    // Axis index 0 selects 0, 1 selects 0x310, and any other value 0x220.
    const int32_t org = axis == 0 ? 0 : axis == 1 ? 0x310 : 0x220;
    if (!Main || !PlotCtlToFieldAlign(Main, 2, org, 0, Opt.RotateIndex(), Opt.DivArc() ? 1 : 0, &Field))
        return false;
    Field.UnitFlg = Opt.UnitIndex();
    // Widths are switched off for this way of export, so FigureLineStyle reduces each style to its
    // name and pattern.
    Field.bWriteLW = 0;
    Field.TinMode = Opt.TinMode();
    Field.ContourMode = Opt.ContourMode();
    Field.SetNShapeMode(uint32_t(Opt.NShapeMode()));
    return true;
}

bool WriteEditWindowDxf(const std::vector<TPlotCtl*>& Drawings, const std::string& FileName,
                        const IDxfOpt& Opt) {
    if (Drawings.empty() || !Drawings[0])
        return false;
    TPlotCtl* main = Drawings[0];
    TDxfOutInfo field = ZeroDxfOutInfo();
    // Set before the record is filled, so the clip data is released on failure as well.
    const TScopeRestore freeField([&field] { FreeSubClip(field); });
    if (!MakeEditWindowField(main, Opt, field))
        return false;
    // The switches the options set, as they were before.
    const TScopeRestore keep([faces = OutFlag(TOutSwitch::Conv3DFace), fill = OutFlag(TOutSwitch::HatchSolid),
                              joined = OutFlag(TOutSwitch::Union3DFace)] {
        SetOutFlag(TOutSwitch::Conv3DFace, faces);
        SetOutFlag(TOutSwitch::HatchSolid, fill);
        SetOutFlag(TOutSwitch::Union3DFace, joined);
    });
    SetOutFlag(TOutSwitch::HatchSolid, Opt.HatchSolid());
    SetOutFlag(TOutSwitch::Conv3DFace, Opt.Conv3DFace());
    SetOutFlag(TOutSwitch::Union3DFace, Opt.Union3DFace());
    // The list record needs a pointer it could change, so a copy of the vector is passed. The
    // first drawing is also the main one, whose view and sheet frame are used.
    std::vector<TPlotCtl*> list(Drawings);
    TDovList_p dl{int32_t(list.size()), list.data()};
    return DovToDxfFile(main, &dl, &field, FileName);
}

int32_t EditWindowDxfOut(TPlotCtl* const* Drawings, int32_t Count, const char* FileNameUtf8,
                         const IDxfOpt* Opt) {
    return CBoundary(int32_t(0), [&]() -> int32_t {
        // A missing argument or an empty list gives 0, the same value as a failed export; success
        // gives 1.
        if (!Drawings || Count <= 0 || !FileNameUtf8 || !Opt)
            return 0;
        const std::vector<TPlotCtl*> list(Drawings, Drawings + Count);
        return WriteEditWindowDxf(list, FileNameUtf8, *Opt) ? 1 : 0;
    });
}

} // namespace kel

extern "C" KEL_EXPORT int32_t DovToDxf2(kel::TPlotCtl* lpPlot, kel::TDovList_p* OutPlot,
                                        kel::TDxfOutInfo* AField, const char* FileName) {
    return kel::CBoundary(int32_t(0), [&] {
        // Tested before the file name is converted. The drawing and the options may be null here:
        // DovToDxfFile refuses a null drawing and replaces missing options.
        if (!FileName || !OutPlot || OutPlot->nN <= 0 || !OutPlot->lpPlot)
            return int32_t(0);
        // Success is -1 here, all bits set, while EditWindowDxfOut returns 1. Callers should
        // compare with 0.
        return kel::DovToDxfFile(lpPlot, OutPlot, AField, kel::AnsiFileName(FileName)) ? int32_t(-1)
                                                                                       : int32_t(0);
    });
}

extern "C" KEL_EXPORT int32_t DovToDxf(kel::TPlotCtl* lpPlot, kel::TDxfOutInfo* AField,
                                       const char* FileName) {
    return kel::CBoundary(int32_t(0), [&] {
        // A single drawing is passed as a list of one on the stack, which lives until the call
        // returns. It is both the main drawing and the one written.
        kel::TPlotCtl* one[1] = {lpPlot};
        kel::TDovList_p list{1, one};
        return DovToDxf2(lpPlot, &list, AField, FileName);
    });
}
