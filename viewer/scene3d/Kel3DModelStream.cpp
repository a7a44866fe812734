// The per-model record of the 3D scene file: a presence byte, the model type
// and the payload of that type (vertices, colours, faces, polylines, texts,
// coloured points or retained shapes), each piece framed as a block.
#include "viewer/scene3d/Kel3DModel.h"

#include "core/base/Stream.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

namespace kel {

namespace {

// The number of colour slots is also the number of face lists, and the record stores neither
// count. Reader and writer must loop over the same kN, so changing it changes the layout of the
// record.
constexpr int kN = TKel3DModel::kColorCount;

// Does not return, so callers carry on after a failed test without a return of their own.
[[noreturn]] void Corrupt(const char* what) {
    throw EReadError(std::string("Road3DLoadFromStream: ") + what);
}

// A count read from the stream, checked against what the bytes left can hold
// when every item takes at least minBytes.
std::int32_t ReadCount(TStream& S, std::int64_t minBytes) {
    std::int32_t n = 0;
    ReadValue(S, n);
    // Dividing the bytes left instead of multiplying n keeps the test free of overflow. With 100
    // bytes left and minBytes 28, 100 / 28 = 3, so a count of 4 is refused before anything is
    // allocated for it. minBytes must be above zero.
    if (n < 0 || BytesLeft(S) / minBytes < n)
        Corrupt("count beyond the data");
    return n;
}

// Many small blocks in a row (one per vertex, face or polyline) are built in
// a memory buffer and passed on in large writes: a block framed directly on
// the target costs a wrapper and two seeks of the target per item.
// One block appended to a memory buffer: its 32-bit length, then what
// Body writes (given the buffer itself, so blocks nest without copies).
template <class Body> void AppendBlock(TMemoryStream& Buf, Body&& body) {
    // The length is not known until the body has run, so a zero holds its place and is patched
    // afterwards. With p0 = 10 and a body of 6 bytes the size goes 10, 14, 20; then 20 - 10 - 4 =
    // 6 is stored at offset 10.
    const std::int64_t p0 = Buf.Size();
    WriteValue(Buf, std::uint32_t{0});
    body(Buf);
    const std::int64_t len = Buf.Size() - p0 - 4;
    if (len > static_cast<std::int64_t>(UINT32_MAX))
        throw EWriteError("Road3DSaveToStream: block longer than 4 GiB");
    const auto l = static_cast<std::uint32_t>(len);
    // Memory() is asked for here, after the body, because the buffer may have moved while it grew.
    // The offset p0 stays valid through that, and so nested blocks can be patched in the same way.
    std::memcpy(Buf.Memory() + p0, &l, sizeof l);
}

// Collects framed blocks for one target. Nothing may be written directly to the target while a run
// still holds blocks, or the bytes would land ahead of them; callers therefore end the run's scope
// first.
class TBlockRun {
public:
    // The count of exceptions in flight is remembered, not just whether there is one, so a run
    // created during unwinding still recognises its own normal end.
    explicit TBlockRun(TStream& Target) : FTarget(Target), FExceptions(std::uncaught_exceptions()) {}
    TBlockRun(const TBlockRun&) = delete;
    // What is left goes out unless the writing is being abandoned.
    ~TBlockRun() noexcept(false) {
        // A higher count than at construction means an exception is unwinding through this run.
        // Writing then could throw a second one and end the program, so the buffered rest is
        // dropped. On a normal exit the flush may throw, which is why the destructor is
        // noexcept(false).
        if (std::uncaught_exceptions() == FExceptions)
            Flush();
    }
    template <class Body> void Add(Body&& body) {
        // The body gets the buffer itself, so it may call AppendBlock again to nest a block. The
        // size is tested after the whole block is in, so the buffer can pass kFlushAt by up to one
        // block and a block is never divided between two flushes.
        AppendBlock(FBuf, body);
        if (FBuf.Size() >= kFlushAt)
            Flush();
    }
    void Flush() {
        if (FBuf.Size() > 0)
            FTarget.WriteBuffer(FBuf.Memory(), FBuf.Size());
        // Reached only if the write succeeded. The buffer starts again at offset zero, which is
        // fine because AppendBlock patches lengths relative to the current buffer and no block is
        // open here.
        FBuf.Clear();
    }

private:
    // 1 << 20 is 1,048,576 bytes.
    static constexpr std::int64_t kFlushAt = 1 << 20;
    TStream& FTarget;
    int FExceptions;
    TMemoryStream FBuf;
};

// Many small blocks in a row are read the same way round: each is copied
// whole into a memory buffer and parsed there, without a window stream per
// item. A block that claims more bytes than are left is corrupt.
class TBlockReader {
public:
    // Body parses a copy of one block. The source already stands behind the block when body runs,
    // so bytes that body leaves unread are skipped without further work.
    template <class Body> void Read(TStream& S, Body&& body) {
        std::uint32_t len = 0;
        ReadValue(S, len);
        // Tested before SetSize, so a damaged length cannot ask for up to 4 GiB of memory. Both
        // sides are compared as signed 64-bit values.
        if (static_cast<std::int64_t>(len) > BytesLeft(S))
            Corrupt("block length past the end of the data");
        // The same buffer serves item after item. The position has to be set back because the
        // previous body left it wherever its reading ended, and body must not keep references into
        // the buffer.
        FBuf.SetSize(len);
        FBuf.SetPosition(0);
        if (len > 0)
            S.ReadBuffer(FBuf.Memory(), len);
        body(FBuf);
    }

private:
    TMemoryStream FBuf;
};

// A block nested in a buffered one: parsed in place, the position then set
// to its end; reading past its end is corrupt.
template <class Body> void ReadInnerBlock(TMemoryStream& B, Body&& body) {
    std::uint32_t len = 0;
    ReadValue(B, len);
    if (static_cast<std::int64_t>(len) > BytesLeft(B))
        Corrupt("block length past the end of the data");
    // Taken after the length has been read, so end is the first byte behind the inner payload:
    // with the length at offset 0 and len = 24, it is 4 + 24 = 28.
    const std::int64_t end = B.Position() + len;
    body(static_cast<TStream&>(B));
    // Body sees the whole outer buffer and could run on into the fields after the inner block, so
    // an overrun can be noticed only afterwards, by position. Reading too little is allowed: the
    // position is moved to end below.
    if (B.Position() > end)
        Corrupt("item longer than its block");
    B.SetPosition(end);
}

// Valid indexes are 0 to count - 1. The index is signed in the file, so negative values need their
// own test.
void CheckIndex(std::int32_t idx, std::int32_t count) {
    if (idx < 0 || idx >= count)
        Corrupt("vertex index out of range");
}

} // namespace

// Reads and writes the record's pieces; reading fills a fresh model and
// records which of its parts the payload replaced.
class TKel3DModelStreamer {
public:
    // ---- writing
    static void WriteVertices(const TKel3DModel& m, TStream& S) {
        // Writes no count; the caller has to put FVertexCount in front. The loop stops at
        // FVertexCount and not at the size of FVertex, because the array may also hold free room
        // up to the capacity.
        TBlockRun run(S);
        for (std::int32_t i = 0; i < m.FVertexCount; ++i)
            run.Add([&](TStream& B) { m.FVertex[static_cast<std::size_t>(i)].WriteStm(B); });
    }
    static void WriteColors(const TKel3DModel& m, TStream& S) {
        for (int i = 0; i < kN; ++i)
            WriteBlock(S, [&](TStream& B) {
                const tagRGBTRIPLE a = m.FAMBIENT[static_cast<std::size_t>(i)];
                const tagRGBTRIPLE d = m.FDIFFUSE[static_cast<std::size_t>(i)];
                // Blue, green, red for the ambient colour and then for the diffuse one. ReadColors
                // fills the triples by position from the same six bytes, so the order must match
                // there.
                const std::uint8_t bytes[6] = {a.rgbtBlue, a.rgbtGreen, a.rgbtRed,
                                               d.rgbtBlue, d.rgbtGreen, d.rgbtRed};
                B.WriteBuffer(bytes, 6);
            });
    }
    static void WriteFaces(const std::array<TKel3DModel::TFaceList, kN>& lists, TStream& S) {
        for (const auto& list : lists) {
            WriteValue(S, static_cast<std::int32_t>(list.size()));
            // The run lives inside the loop body so that its destructor flushes this list's faces
            // before the next list's count goes straight to S.
            TBlockRun run(S);
            for (const auto& f : list)
                run.Add([&](TStream& B) {
                    // The index count leads the block although the indexes come after the four
                    // doubles and ColIdx. ReadFaces relies on this order to bound the count first.
                    WriteValue(B, static_cast<std::int32_t>(f->VertexIdx.size()));
                    for (double v : {f->Left, f->Top, f->Right, f->Bottom})
                        WriteValue(B, v);
                    WriteValue(B, f->ColIdx);
                    for (std::int32_t v : f->VertexIdx)
                        WriteValue(B, v);
                    WriteValue(B, f->TextureIdx);
                });
        }
    }
    static void WritePolylines(const TKel3DModel& m, TStream& S) {
        for (const auto& list : m.FPolyList) {
            WriteValue(S, static_cast<std::int32_t>(list.size()));
            TBlockRun run(S);
            for (const TM3DPolyline& p : list)
                run.Add([&](TStream& B) {
                    // Count, not the size of VertexIdx, decides how many indexes are written, so
                    // VertexIdx must hold at least Count entries.
                    WriteValue(B, p.Count);
                    WriteValue(B, p.LineWeight);
                    WriteValue(B, p.Attr);
                    for (std::int32_t i = 0; i < p.Count; ++i)
                        WriteValue(B, p.VertexIdx[static_cast<std::size_t>(i)]);
                });
        }
    }
    static void WriteBitmap(const gdi::TBitmap* bmp, TStream& S) {
        // A missing bitmap is stored as an empty 24-bit one, so the block is there in both cases
        // and the reader needs no flag to tell them apart.
        const std::vector<std::uint8_t> bytes =
            bmp ? bmp->SaveToBytes() : gdi::TBitmap(0, 0, 24).SaveToBytes();
        WriteBlock(S,
                   [&](TStream& B) { B.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size())); });
    }
    static void WriteShapePolyline(const TMakePolyline& pl, TStream& S) {
        WriteBlock(S, [&](TStream& B) { pl.SaveToStream(B); });
    }
    static void WritePolygonList(const TKel3DModel& m, const TKel3DModel::TPolygonList& list, TStream& S) {
        // The vertices are repeated in front of each polygon list, even an empty one.
        // ReadPolygonList expects them every time.
        WriteValue(S, m.FVertexCount);
        WriteVertices(m, S);
        WriteValue(S, static_cast<std::int32_t>(list.size()));
        for (const auto& shape : list)
            WriteBlock(S, [&](TStream& B) {
                WriteShapePolyline(shape->Polyline, B);
                WriteValue(B, shape->Polyline.Tag);
                WriteValue(B, shape->Color);
                // Two filler bytes end the shape block; ReadPolygonList skips the same two.
                WriteSkip(B, 2);
            });
    }
    // Shared by circles and ellipses, which differ here only in the type of OrgRec. Unlike polygon
    // lists, arc lists carry no vertices, and the original record sits in a block of its own
    // between tag and colour.
    template <class List> static void WriteArcList(const List& list, TStream& S) {
        WriteValue(S, static_cast<std::int32_t>(list.size()));
        for (const auto& shape : list)
            WriteBlock(S, [&](TStream& B) {
                WriteShapePolyline(shape->Polyline, B);
                WriteValue(B, shape->Polyline.Tag);
                WriteBlock(B, [&](TStream& R) { shape->OrgRec.Road3DSaveToStream(R); });
                WriteValue(B, shape->Color);
            });
    }

    // Needs an existing model; the null case is handled by Road3DSaveToStream. The model type
    // alone selects the payload, so parts of the model that do not belong to that type are not
    // written.
    static void Write(const TKel3DModel& m, TStream& S) {
        WriteBoolean(S, true);
        WriteValue(S, static_cast<std::uint8_t>(m.FModelType));
        switch (m.FModelType) {
        case TModelType::mtText: {
            WriteValue(S, m.FVertexCount);
            WriteVertices(m, S);
            WriteColors(m, S);
            WriteBitmap(m.FBoderBmp.get(), S);
            WriteBitmap(m.FTextBmp.get(), S);
            // Only list 3 is stored. List 2 holds the border copies, which ReadText makes again
            // from these records.
            const auto& texts = m.FTextList[3];
            WriteValue(S, static_cast<std::int32_t>(texts.size()));
            for (const TM3DText& t : texts)
                WriteBlock(S, [&](TStream& B) {
                    WriteValue(B, t.VertexIdx);
                    WriteUString(B, t.szStr);
                    WriteSkip(B, 8); // the in-memory mask reference has no meaning in the file
                    WriteValue(B, t.BmpW);
                    WriteValue(B, t.StaW);
                    WriteValue(B, t.StaH);
                    WriteValue(B, t.Attr);
                });
            break;
        }
        case TModelType::mtPolyline:
            WriteValue(S, m.FVertexCount);
            // The capacity read is written back unless the model has grown
            // since: each read grows the capacity by one step, so writing
            // the grown value would change the record at every re-read.
            WriteValue(S, m.FStoredCapacity >= m.FVertexCount ? m.FStoredCapacity : m.FCapacity);
            // Count and capacity must both precede the vertices, since Read takes them in that
            // order before it calls ReadVertices.
            WriteVertices(m, S);
            WriteColors(m, S);
            WritePolylines(m, S);
            break;
        case TModelType::mtDrawFace:
        case TModelType::mtCustom:
            WriteValue(S, m.FVertexCount);
            WriteVertices(m, S);
            WriteColors(m, S);
            WriteFaces(m.FFaceList, S);
            WriteFaces(m.FFaceList_Cull, S);
            WritePolylines(m, S);
            break;
        case TModelType::mtPoint: {
            // Every vertex gets its block; a model without point colours
            // writes -1, which the reader takes as "no colours".
            const bool colored = m.FPointColor.size() >= static_cast<std::size_t>(m.FVertexCount);
            WriteValue(S, m.FVertexCount);
            // The braces of this case end the run, so the buffered points are flushed on leaving
            // it.
            TBlockRun run(S);
            for (std::int32_t i = 0; i < m.FVertexCount; ++i)
                run.Add([&](TMemoryStream& B) {
                    // The vertex is a block inside the point's block, with the colour after it.
                    // The lambda takes a TMemoryStream because AppendBlock needs the buffer to
                    // patch the inner length.
                    AppendBlock(B, [&](TStream& V) { m.FVertex[static_cast<std::size_t>(i)].WriteStm(V); });
                    WriteValue(B, colored ? m.FPointColor[static_cast<std::size_t>(i)] : std::int32_t{-1});
                });
            break;
        }
        case TModelType::mtLine:
        case TModelType::mtPolygonList:
        case TModelType::mtPolylineList:
        case TModelType::mtTranslucent:
            // The cast is there because PolygonLists is not callable on a const model; the lists
            // are only read here. These four types share one payload, one section for each list
            // that PolygonLists returns.
            for (const auto* list : const_cast<TKel3DModel&>(m).PolygonLists())
                WritePolygonList(m, *list, S);
            break;
        case TModelType::mtCircle:
            for (const auto* list : const_cast<TKel3DModel&>(m).CircleLists())
                WriteArcList(*list, S);
            break;
        case TModelType::mtEllipse:
            for (const auto* list : const_cast<TKel3DModel&>(m).EllipseLists())
                WriteArcList(*list, S);
            break;
        default:
            // Other types consist of the presence byte and the type byte alone, and Read stops at
            // the same place.
            break;
        }
    }

    // ---- reading into a fresh model
    bool FVertices = false, FColors = false, FFaces = false, FPolys = false, FTexts = false, FPoints = false;
    // Set for the polyline type only; Apply then grows the capacity instead of setting it to the
    // vertex count.
    bool FGrowCapacity = false;
    std::int32_t FStoredCapacity = -1; // as the contour record holds it

    // The arrays are allocated at full size at once, so n must already have passed ReadCount.
    // Attributes are not part of the record and start at zero.
    void ReadVertices(TKel3DModel& m, TStream& S, std::int32_t n) {
        m.FVertex.assign(static_cast<std::size_t>(n), TPointX{});
        m.FAttr.assign(static_cast<std::size_t>(n), 0);
        m.FVertexCount = n;
        // A default without free room. The polyline case overrides it and must do so after this
        // call.
        m.FCapacity = n;
        TBlockReader rd;
        for (std::int32_t i = 0; i < n; ++i)
            rd.Read(S, [&](TStream& B) { m.FVertex[static_cast<std::size_t>(i)].ReadStm(B); });
        FVertices = true;
    }
    void ReadColors(TKel3DModel& m, TStream& S) {
        for (int i = 0; i < kN; ++i)
            ReadBlock(S, [&](TStream& B) {
                std::uint8_t b[6];
                B.ReadBuffer(b, 6);
                m.FAMBIENT[static_cast<std::size_t>(i)] = {b[0], b[1], b[2]};
                m.FDIFFUSE[static_cast<std::size_t>(i)] = {b[3], b[4], b[5]};
            });
        FColors = true;
    }
    // The vertices must have been read first, because the indexes are checked against
    // m.FVertexCount. valid is raised if one of the lists has a face and is never lowered here.
    static void ReadFaces(TKel3DModel& m, TStream& S, std::array<TKel3DModel::TFaceList, kN>& lists,
                          bool& valid) {
        for (auto& list : lists) {
            // A face takes at least 48 bytes: 4 for the block length, 4 for the index count, 32
            // for the four doubles and 8 for ColIdx and TextureIdx.
            const std::int32_t count = ReadCount(S, 48);
            if (count > 0)
                valid = true;
            TBlockReader rd;
            for (std::int32_t k = 0; k < count; ++k) {
                auto f = std::make_unique<TDrawFace>();
                rd.Read(S, [&](TStream& B) {
                    const std::int32_t n = ReadCount(B, 4);
                    for (double* v : {&f->Left, &f->Top, &f->Right, &f->Bottom})
                        ReadValue(B, *v);
                    ReadValue(B, f->ColIdx);
                    // n was limited to a quarter of the bytes in this block, so the allocation
                    // stays in proportion to the data.
                    f->VertexIdx.resize(static_cast<std::size_t>(n));
                    for (std::int32_t& v : f->VertexIdx) {
                        ReadValue(B, v);
                        CheckIndex(v, m.FVertexCount);
                    }
                    ReadValue(B, f->TextureIdx);
                });
                list.push_back(std::move(f));
            }
        }
    }
    void ReadPolylines(TKel3DModel& m, TStream& S) {
        for (auto& list : m.FPolyList) {
            // The smallest polyline has no indexes: 4 bytes of block length, 4 of count and 8 for
            // LineWeight and Attr make 16.
            const std::int32_t count = ReadCount(S, 16);
            TBlockReader rd;
            for (std::int32_t k = 0; k < count; ++k) {
                TM3DPolyline p;
                rd.Read(S, [&](TStream& B) {
                    p.Count = ReadCount(B, 4);
                    ReadValue(B, p.LineWeight);
                    ReadValue(B, p.Attr);
                    // The first check ran before LineWeight and Attr were taken out of the block.
                    // With a count of 4 and 16 bytes left it passes, but after those 8 bytes only
                    // two indexes fit, so the count is tested again before resizing.
                    if (BytesLeft(B) / 4 < p.Count)
                        Corrupt("polyline beyond its block");
                    p.VertexIdx.resize(static_cast<std::size_t>(p.Count));
                    for (std::int32_t& v : p.VertexIdx) {
                        ReadValue(B, v);
                        CheckIndex(v, m.FVertexCount);
                    }
                });
                list.push_back(std::move(p));
            }
        }
        FPolys = true;
    }
    static void ReadBitmap(TStream& S, gdi::TBitmap& bmp) {
        ReadBlock(S, [&](TStream& B) {
            // The bitmap has no length field of its own; whatever the block holds is its data.
            const std::int64_t n = BytesLeft(B);
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
            if (n > 0)
                B.ReadBuffer(bytes.data(), n);
            bmp.LoadFromBytes(bytes.data(), bytes.size());
        });
    }
    static void ReadShapePolyline(TStream& S, TMakePolyline& pl) {
        ReadBlock(S, [&](TStream& B) { pl.LoadFromStream(B); });
    }
    void ReadPolygonList(TKel3DModel& m, TStream& S, TKel3DModel::TPolygonList& list) {
        // Runs once for each list, so every pass replaces the vertices of the pass before. The
        // writer stores the same vertices each time.
        ReadVertices(m, S, ReadCount(S, 28));
        const std::int32_t count = ReadCount(S, 4 + 22);
        for (std::int32_t k = 0; k < count; ++k) {
            auto shape = std::make_unique<TKel3DModel::TRetainPolygon>();
            ReadBlock(S, [&](TStream& B) {
                ReadShapePolyline(B, shape->Polyline);
                std::int64_t tag = 0;
                ReadValue(B, tag);
                ReadValue(B, shape->Color);
                ReadSkip(B, 2);
                shape->Polyline.Tag = tag;
            });
            // The shape joins the list only after its block was read completely.
            list.push_back(std::move(shape));
        }
    }
    // Shape cannot be deduced from the arguments, so callers name it. The field order mirrors
    // WriteArcList: outline, tag, original record, colour.
    template <class Shape, class List> static void ReadArcList(TStream& S, List& list) {
        const std::int32_t count = ReadCount(S, 4 + 72);
        for (std::int32_t k = 0; k < count; ++k) {
            auto shape = std::make_unique<Shape>();
            ReadBlock(S, [&](TStream& B) {
                ReadShapePolyline(B, shape->Polyline);
                std::int64_t tag = 0;
                ReadValue(B, tag);
                ReadBlock(B, [&](TStream& R) { shape->OrgRec.Road3DLoadFromStream(R); });
                ReadValue(B, shape->Color);
                shape->Polyline.Tag = tag;
            });
            list.push_back(std::move(shape));
        }
    }

    void ReadText(TKel3DModel& m, TStream& S) {
        ReadVertices(m, S, ReadCount(S, 28));
        ReadColors(m, S);
        m.FBoderBmp = std::make_unique<gdi::TBitmap>();
        m.FTextBmp = std::make_unique<gdi::TBitmap>();
        ReadBitmap(S, *m.FBoderBmp);
        ReadBitmap(S, *m.FTextBmp);
        // Texts come after the vertices, colours and both bitmaps. VertexIdx is checked against
        // the vertices, and MakeTextRecord below is given the bitmaps.
        const std::int32_t count = ReadCount(S, 4 + 32);
        for (std::int32_t k = 0; k < count; ++k) {
            TM3DText t;
            ReadBlock(S, [&](TStream& B) {
                ReadValue(B, t.VertexIdx);
                CheckIndex(t.VertexIdx, m.FVertexCount);
                if (BytesLeft(B) < 4)
                    Corrupt("short text block");
                std::u16string u;
                ReadUString(B, u);
                // The file holds UTF-16, the model keeps UTF-8.
                t.szStr = Utf16ToUtf8(u);
                ReadSkip(B, 8);
                // The four fields that follow take 16 bytes in all.
                if (BytesLeft(B) < 16)
                    Corrupt("short text block");
                ReadValue(B, t.BmpW);
                ReadValue(B, t.StaW);
                ReadValue(B, t.StaH);
                ReadValue(B, t.Attr);
            });
            // The border copy is rebuilt beside the text; both masks are drawn anew.
            TM3DText b;
            b.VertexIdx = t.VertexIdx;
            b.szStr = t.szStr;
            b.Attr = t.Attr;
            // Rendered once per text, ahead of the two MakeTextRecord calls that make the text
            // record and its border copy.
            m.RenderText(t.szStr);
            m.MakeTextRecord(t, *m.FTextBmp);
            m.MakeTextRecord(b, *m.FBoderBmp);
            // Both records end with the BmpW from the file, while the text takes StaW and StaH
            // from the border record. This has to follow the MakeTextRecord calls and precede the
            // moves below, which empty t and b.
            b.BmpW = t.BmpW;
            t.StaW = b.StaW;
            t.StaH = b.StaH;
            m.FTextList[3].push_back(std::move(t));
            m.FTextList[2].push_back(std::move(b));
        }
        FTexts = true;
    }

    // Expects a newly made model. An unknown type byte is kept as the model type and nothing more
    // is read.
    void Read(TKel3DModel& m, TStream& S) {
        std::uint8_t type = 0;
        ReadValue(S, type);
        m.FModelType = static_cast<TModelType>(type);
        switch (m.FModelType) {
        case TModelType::mtText:
            ReadText(m, S);
            break;
        case TModelType::mtPolyline: {
            const std::int32_t n = ReadCount(S, 28);
            std::int32_t capacity = 0;
            ReadValue(S, capacity);
            ReadVertices(m, S, n);
            FGrowCapacity = true;
            // The value is kept exactly as stored, before the clamp, so that Write can put the
            // same number back.
            FStoredCapacity = capacity;
            // The stored capacity only sizes free room: it is kept within
            // twice the vertex count plus one growth step.
            m.FCapacity = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(capacity, n, 2 * static_cast<std::int64_t>(n) + 4096));
            ReadColors(m, S);
            ReadPolylines(m, S);
            break;
        }
        case TModelType::mtDrawFace:
        case TModelType::mtCustom:
            ReadVertices(m, S, ReadCount(S, 28));
            ReadColors(m, S);
            ReadFaces(m, S, m.FFaceList, m.FValidFace);
            ReadFaces(m, S, m.FFaceList_Cull, m.FValidFace_Cull);
            FFaces = true;
            ReadPolylines(m, S);
            break;
        case TModelType::mtPoint: {
            // A point takes 36 bytes: 4 for the outer length, 28 for the framed vertex and 4 for
            // the colour.
            const std::int32_t n = ReadCount(S, 36);
            m.FVertex.assign(static_cast<std::size_t>(n), TPointX{});
            m.FAttr.assign(static_cast<std::size_t>(n), 0);
            m.FVertexCount = m.FCapacity = n;
            bool anyColor = false;
            m.FPointColor.resize(static_cast<std::size_t>(n));
            TBlockReader rd;
            for (std::int32_t i = 0; i < n; ++i)
                rd.Read(S, [&](TMemoryStream& B) {
                    ReadInnerBlock(B, [&](TStream& V) { m.FVertex[static_cast<std::size_t>(i)].ReadStm(V); });
                    ReadValue(B, m.FPointColor[static_cast<std::size_t>(i)]);
                    anyColor = anyColor || m.FPointColor[static_cast<std::size_t>(i)] != -1;
                });
            // If each colour is -1 the model has no point colours and the array is emptied. A
            // single real colour keeps the whole array, with -1 for the other points.
            if (!anyColor)
                m.FPointColor.clear();
            // FPoints is set even when the array was cleared, so that Apply also removes colours
            // the target had before.
            FVertices = FPoints = true;
            break;
        }
        case TModelType::mtLine:
        case TModelType::mtPolygonList:
        case TModelType::mtPolylineList:
        case TModelType::mtTranslucent:
            for (auto* list : m.PolygonLists())
                ReadPolygonList(m, S, *list);
            break;
        case TModelType::mtCircle:
            for (auto* list : m.CircleLists())
                ReadArcList<TKel3DModel::TRetainCircle>(S, *list);
            break;
        case TModelType::mtEllipse:
            for (auto* list : m.EllipseLists())
                ReadArcList<TKel3DModel::TRetainEllipse>(S, *list);
            break;
        default:
            break;
        }
    }

    // Takes the parts the payload replaced from the fresh model; retained
    // shapes are appended.
    void Apply(TKel3DModel& fresh, TKel3DModel& m) {
        m.FModelType = fresh.FModelType;
        if (FVertices) {
            m.FVertex = std::move(fresh.FVertex);
            m.FAttr = std::move(fresh.FAttr);
            m.FVertexCount = fresh.FVertexCount;
            m.FCapacity = fresh.FVertexCount;
            // -1 is below any vertex count, which makes Write fall back to FCapacity.
            m.FStoredCapacity = FGrowCapacity ? FStoredCapacity : -1;
            if (FGrowCapacity) {
                // The stored capacity, grown once by the growth rule.
                const std::int64_t c = fresh.FCapacity;
                // A capacity of 10 grows to 4106 and one of 20000 to 25000. Because this happens
                // at each read, Write prefers FStoredCapacity over the grown value.
                const std::int64_t grown = c + (c <= 16384 ? 4096 : c / 4);
                m.FCapacity = static_cast<std::int32_t>(std::min<std::int64_t>(grown, 0x7FFFFFF));
            }
            // Both arrays are sized to the capacity, not to the vertex count; the entries behind
            // FVertexCount are free room.
            m.FVertex.resize(static_cast<std::size_t>(m.FCapacity));
            m.FAttr.resize(static_cast<std::size_t>(m.FCapacity));
            m.FArrayTop.assign({0, m.FVertexCount});
        }
        if (FColors) {
            m.FAMBIENT = fresh.FAMBIENT;
            m.FDIFFUSE = fresh.FDIFFUSE;
        }
        if (FFaces) {
            // The old faces are cleared through the model before the new lists and their flags are
            // put in place.
            m.ClearFace();
            m.FFaceList = std::move(fresh.FFaceList);
            m.FFaceList_Cull = std::move(fresh.FFaceList_Cull);
            m.FValidFace = fresh.FValidFace;
            m.FValidFace_Cull = fresh.FValidFace_Cull;
        }
        if (FPolys)
            m.FPolyList = std::move(fresh.FPolyList);
        if (FTexts) {
            m.FTextList = std::move(fresh.FTextList);
            m.FBoderBmp = std::move(fresh.FBoderBmp);
            m.FTextBmp = std::move(fresh.FTextBmp);
        }
        if (FPoints)
            m.FPointColor = std::move(fresh.FPointColor);
        // Lists are paired by position, so both sides must come from the same accessor. The shapes
        // are moved out of the fresh model, and lists the payload did not fill add nothing.
        auto append = [](auto from, auto to) {
            for (std::size_t k = 0; k < from.size(); ++k)
                for (auto& shape : *from[k])
                    to[k]->push_back(std::move(shape));
        };
        append(fresh.CircleLists(), m.CircleLists());
        append(fresh.EllipseLists(), m.EllipseLists());
        append(fresh.PolygonLists(), m.PolygonLists());
    }
};

// A null model is a valid argument and is stored as a single false byte, which loading takes as
// nothing to do.
void TKel3DModel::Road3DSaveToStream(const TKel3DModel* model, TStream& Stm) {
    if (!model) {
        WriteBoolean(Stm, false);
        return;
    }
    TKel3DModelStreamer::Write(*model, Stm);
}

void TKel3DModel::Road3DLoadFromStream(TStream& Stm) {
    std::uint8_t present = 0;
    ReadValue(Stm, present);
    if (present == 0)
        return;
    // Everything is read into a separate model first. If the data is corrupt the exception leaves
    // before Apply, and this model keeps its former contents.
    TKel3DModel fresh;
    TKel3DModelStreamer reader;
    reader.Read(fresh, Stm);
    reader.Apply(fresh, *this);
}

} // namespace kel
