// Drawings inserted by file name (engine/dov BrelInsertFile.h): a drawing
// file whose inserted-drawing figures name a file beside it, loaded by name
// as the programs open it. The input is a byte choosing the file-version
// setting, a 16-bit size, that many bytes of the inserted file
// ("inserted.dov" beside the drawing) and the drawing's own bytes. A name
// without a folder is the file beside the drawing (the folder the drawing
// was opened from).
// Properties: the drawing loads or fails with the engine's error leaving it
// empty; every inserted figure gives a drawing (an unreadable file, or one
// inserting itself along the chain, an empty one); an inserted drawing read
// from its file saves to bytes that load and save to themselves, and so does
// the drawing holding the figures.
#include "engine/dov/BrelInsertFile.h"
#include "engine/dov/DovFile.h"
#include "engine/dov/tests/DovSampleDrawing.h"
#include "engine/drawing/BrelSettings.h"
#include "fuzz/DovFuzzSupport.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/Codec.h"

#include <filesystem>

namespace {

using namespace kel;

// Every inserted figure of the drawing, down to depth levels of drawings
// inserted in inserted ones.
void VisitInserts(TPlotCtl* p, int depth, int& budget) {
    if (!p || depth > 3)
        return;
    for (TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext) {
            if (h->nType != BREL_INSERTFILE || !h->lpData || budget-- <= 0)
                continue;
            auto* ins = static_cast<TBrelInsertFile*>(h->lpData);
            const std::u16string name = ins->FileName();
            if (!name.empty() && name.find(u'/') == std::u16string::npos)
                ins->SetFileName(Utf8ToUtf16(fuzz::ScratchFolder()) + u"/" + name);
            TPlotCtl* in = ins->lpPlot();
            if (ins->FileType() != 0) {
                KEL_FUZZ_CHECK(in == nullptr);
                continue;
            }
            KEL_FUZZ_CHECK(in != nullptr);
            if (!ins->FileName().empty() && in->lpTopBlock)
                fuzz::CheckFixpoint(in);
            VisitInserts(in, depth + 1, budget);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    brelSetDOVFileVer(input.Byte() % 3);
    const std::string inserted = input.Bytes(0xFFFF);
    const std::string outer = input.Rest();
    const std::string& dir = fuzz::ScratchFolder();
    fuzz::WriteWholeFile(dir + "/inserted.dov", inserted);
    const std::string file = dir + "/drawing.dov";
    fuzz::WriteWholeFile(file, outer);
    TPlotCtl* p = NewPlotCtl();
    try {
        KEL_FUZZ_CHECK(LoadDrawingFileChecked(file, p, nullptr, TBrelReadSkipRec{}));
    } catch (const EKelError&) {
        KEL_FUZZ_CHECK(p->lpTopBlock == nullptr);
        DeletePlotCtl(p);
        return 0;
    }
    int budget = 64;
    VisitInserts(p, 0, budget);
    fuzz::CheckFixpoint(p);
    DeletePlotCtl(p);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    for (int setting = 0; setting < 3; ++setting) {
        brelSetDOVFileVer(setting);
        // The inserted file: a drawing inserting itself and embedding another.
        TPlotCtl* ins = NewPlotCtl();
        dovtest::BuildSampleDrawing(*ins, false);
        auto* self = new TBrelInsertFile();
        self->SetFileName(u"inserted.dov");
        dovtest::AppendFigure(*ins, 3, BREL_INSERTFILE, self);
        TPlotCtl* inner = NewPlotCtl();
        dovtest::BuildSampleDrawing(*inner, false);
        auto* embedded = new TBrelInsertFile();
        embedded->SetlpPlot(inner);
        dovtest::AppendFigure(*ins, 3, BREL_INSERTFILE, embedded);
        const std::vector<uint8_t> insBytes = SaveBytes(ins);
        // The drawing: the inserted file twice, a missing one, and another
        // file type.
        TPlotCtl* p = NewPlotCtl();
        dovtest::BuildSampleDrawing(*p, setting == 2);
        for (const char16_t* name : {u"inserted.dov", u"inserted.dov", u"missing.dov"}) {
            auto* f = new TBrelInsertFile();
            f->SetFileName(name);
            f->SetFileOrg(TPointX{1, 2, 0});
            dovtest::AppendFigure(*p, 3, BREL_INSERTFILE, f);
        }
        auto* other = new TBrelInsertFile();
        other->SetFileType(1);
        other->SetFileName(u"plan.dxf");
        dovtest::AppendFigure(*p, 3, BREL_INSERTFILE, other);
        const std::vector<uint8_t> bytes = SaveBytes(p);
        SeedWriter w;
        w.Byte(static_cast<std::uint8_t>(setting));
        w.Bytes(std::string(insBytes.begin(), insBytes.end()), 0xFFFF);
        w.Raw(std::string(bytes.begin(), bytes.end()));
        out.push_back(w.Str());
        DeletePlotCtl(p);
        DeletePlotCtl(ins);
        DeletePlotCtl(inner);
    }
    brelSetDOVFileVer(2);
}

} // namespace kel::fuzz
