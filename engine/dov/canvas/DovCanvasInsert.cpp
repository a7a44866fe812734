// Inserting whole drawings into the drawing being written: the canvas ends
// its drawing, merges the other one into it and opens it again for appending.
#include "engine/dov/canvas/DovCanvas.h"
#include "engine/dov/canvas/MonoColor.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelMerge.h"
#include "platform/sys/Codec.h"

#include <cmath>

namespace kel {

namespace {

struct TOwnedPlot {
    TPlotCtl* p = NewPlotCtl();
    ~TOwnedPlot() { DeletePlotCtl(p); }
};

// Loads a drawing to insert; a missing or unreadable file leaves it empty.
void LoadToInsert(TPlotCtl* p, const std::u16string& name) {
    try {
        dwaFileToMemW_NoUpdate(name.c_str(), p);
    } catch (const std::exception&) {
        FreePlotCtl(p);
    }
}

} // namespace

void TDovCanvas::InsertAround(const std::function<void(TPlotCtl* target)>& merge) {
    const bool wasMem = FMemFlg;
    const AnsiString fileName = FFileName;
    EndWriteData();
    if (wasMem) {
        TPlotCtl* target = FlpPlot;
        merge(target);
        BeginAppendDataMem(target);
        return;
    }
    // The file is read back whole; when that fails it stays as it is and the
    // insertion is refused (writing the empty drawing back would lose it).
    TOwnedPlot tmp;
    bool loaded = false;
    try {
        loaded = brelFileToMem_NoUpdate(fileName.c_str(), tmp.p);
    } catch (const std::exception&) {
        loaded = false;
    }
    if (!loaded)
        throw EInOutError(FromAnsi(fileName) + "は無効なファイル名");
    merge(tmp.p);
    if (!brelMemToFile(fileName.c_str(), tmp.p))
        throw EInOutError("File I/O ERROR");
    BeginAppendData2(fileName, tmp.p);
}

void TDovCanvas::PlotDovFile_mem(TPlotCtl* lpAddPlot) {
    if (!lpAddPlot)
        return;
    const int32_t block = BlockNo;
    const bool frame = AddPaperFrame;
    InsertAround([&](TPlotCtl* target) {
        if (!FindBlockByNo(target, block))
            throw EKelError("brelMergeDov_BlockNo() : 指定したブロック番号は無効です");
        if (!brelMergeDov_BlockNo(target, lpAddPlot, block, frame))
            throw EKelError("図面を結合できません");
    });
}

void TDovCanvas::PlotDovFile(const char* AddFileName) {
    TOwnedPlot add;
    LoadToInsert(add.p, Utf8ToUtf16(FromAnsi(std::string_view(AddFileName ? AddFileName : ""))));
    brelClearUnusedTable(add.p);
    PlotDovFile_mem(add.p);
}
void TDovCanvas::PlotDovFile(const char16_t* AddFileName) {
    PlotDovFile(CanvasAnsi(AddFileName).c_str());
}
void TDovCanvas::PlotDovFile(const AnsiString& AddFileName) {
    PlotDovFile(AddFileName.c_str());
}
void TDovCanvas::PlotDovFile(const std::u16string& AddFileName) {
    PlotDovFile(CanvasAnsi(AddFileName).c_str());
}

void TDovCanvas::PlotDovFile_SetWidth(const char* AddFileName, double dWidth) {
    TOwnedPlot add;
    LoadToInsert(add.p, Utf8ToUtf16(FromAnsi(std::string_view(AddFileName ? AddFileName : ""))));
    const double w = std::trunc(dWidth * 100 + 0.5);
    const int32_t weight = (w >= -2147483648.0 && w <= 2147483647.0) ? int32_t(w) : 0;
    for (int i = 0; i < kStyleCount; ++i)
        if (IsTableRecord(add.p->lpLine[i])) {
            add.p->lpLine[i]->LWMode = 1024;
            add.p->lpLine[i]->LineWeight = weight;
        }
    PlotDovFile_mem(add.p);
}
void TDovCanvas::PlotDovFile_SetWidth(const char16_t* AddFileName, double dWidth) {
    PlotDovFile_SetWidth(CanvasAnsi(AddFileName).c_str(), dWidth);
}
void TDovCanvas::PlotDovFile_SetWidth(const AnsiString& AddFileName, double dWidth) {
    PlotDovFile_SetWidth(AddFileName.c_str(), dWidth);
}
void TDovCanvas::PlotDovFile_SetWidth(const std::u16string& AddFileName, double dWidth) {
    PlotDovFile_SetWidth(CanvasAnsi(AddFileName).c_str(), dWidth);
}

void TDovCanvas::AddDovFiles(const std::vector<std::u16string>& AddFiles, int32_t AddDovColorNo,
                             TAddDovDelItems DeleteItems) {
    const bool frame = AddPaperFrame;
    InsertAround([&](TPlotCtl* target) {
        for (const auto& name : AddFiles) {
            TOwnedPlot add;
            // Names reach the loader through the system code page.
            LoadToInsert(add.p, Utf8ToUtf16(FromAnsi(CanvasAnsi(name))));
            for (TBlock* b = add.p->lpTopBlock; b; b = b->lpNext)
                for (THeader* h = b->lpTop; h; h = h->lpNext) {
                    const bool point = h->nType == BREL_POINTZ || h->nType == BREL_POINTCLOUD;
                    const bool tin =
                        h->nLayer == LU_TIN || h->nLayer == LU_TIN_TRANS || h->nLayer == LU_TIN_OUTER;
                    if (((DeleteItems & AddDovItem(adiPointX)) && point) ||
                        ((DeleteItems & AddDovItem(adiTin)) && tin))
                        h->bPlot = false;
                }
            if (AddDovColorNo >= 0)
                brelMonoColor_Dov(add.p, AddDovColorNo);
            const bool views = (DeleteItems & AddDovItem(adiViewAngle)) == 0;
            if (!brelMergeDov(target, add.p, frame, views) && add.p->lpTopBlock)
                throw EKelError("図面を結合できません");
        }
    });
}

void TDovCanvas::AddDovFile(const char* AddFileName, int32_t AddDovColorNo, TAddDovDelItems DeleteItems) {
    AddDovFiles({Utf8ToUtf16(FromAnsi(std::string_view(AddFileName ? AddFileName : "")))}, AddDovColorNo,
                DeleteItems);
}
void TDovCanvas::AddDovFile(const char16_t* AddFileName, int32_t AddDovColorNo, TAddDovDelItems DeleteItems) {
    AddDovFile(CanvasAnsi(AddFileName).c_str(), AddDovColorNo, DeleteItems);
}
void TDovCanvas::AddDovFile(const AnsiString& AddFileName, int32_t AddDovColorNo,
                            TAddDovDelItems DeleteItems) {
    AddDovFile(AddFileName.c_str(), AddDovColorNo, DeleteItems);
}
void TDovCanvas::AddDovFile(const std::u16string& AddFileName, int32_t AddDovColorNo,
                            TAddDovDelItems DeleteItems) {
    AddDovFile(CanvasAnsi(AddFileName).c_str(), AddDovColorNo, DeleteItems);
}

} // namespace kel
