// The drawing file's loaders called from C on damaged files: each one gives
// false and a message, never an exception through the C caller. The damaged
// files are made from a good file that the engine's own writer wrote.
#include "engine/brel/brel.h"
#include "engine/brel/tests/c/LoadFromC.h"

#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/render/DrawingLoad.h"
#include "engine/render/WmfOutput.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kel;
namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<std::uint8_t>;

std::uint32_t U32At(const TBytes& b, size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void PutU32(TBytes& b, size_t at, std::uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}
void PutText(TBytes& b, size_t at, size_t field, const char* text) {
    std::memset(b.data() + at, 0, field);
    std::memcpy(b.data() + at, text, std::strlen(text));
}

// Where the parts of a version 3.01 file lie: after the 128-byte header and
// the empty extension block, each record is a framed header (UInt32 32, then
// eight int32 beginning with the type) and a framed body.
struct TLayout {
    size_t FirstRecord = 132;
    size_t PolyBodyFrame = 0; // the polyline's body frame: UInt32 length, then the point count
};

TLayout FindLayout(const TBytes& b) {
    TLayout l;
    size_t at = l.FirstRecord;
    while (at + 8 <= b.size()) {
        const std::uint32_t headLen = U32At(b, at);
        const std::uint32_t type = U32At(b, at + 4);
        const size_t body = at + 4 + headLen;
        if (type == BREL_POLYLINE)
            l.PolyBodyFrame = body;
        at = body + 4 + U32At(b, body);
    }
    return l;
}

class DamagedDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        savedVer_ = brelGetDOVFileVer();
        brelSetDOVFileVer(2);
        // A folder of each test's own: ctest runs the cases as parallel processes.
        dir_ = ::testing::TempDir() + "/damaged-drawing-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
               std::to_string(::getpid());
        fs::create_directories(dir_);
        good_ = WriteGoodFile(dir_ + "/good.dov");
        ASSERT_FALSE(good_.empty());
        layout_ = FindLayout(good_);
        ASSERT_NE(layout_.PolyBodyFrame, 0u);
        ASSERT_EQ(U32At(good_, layout_.PolyBodyFrame + 4), 4u); // the polyline's four points
        savedHandler_ = SetErrorMessageHandler([this](const std::string& text) { boxes_.push_back(text); });
    }
    void TearDown() override {
        SetErrorMessageHandler(savedHandler_);
        brelSetDOVFileVer(savedVer_);
        if (!HasFailure())
            fs::remove_all(dir_);
    }

    // A block with a polyline of four points and a text, on a layer of its
    // own, saved by brelMemToFile.
    static TBytes WriteGoodFile(const std::string& name) {
        TPlotCtl* p = NewPlotCtl();
        brelAddBlock_mem(p, 3, "B3", 0);
        brelAddLayer_mem(p, 5, "L5", 3, 1);
        THeader* line = brelAddHeader_mem(p, 3);
        line->bPlot = true;
        line->nType = BREL_POLYLINE;
        line->nLayer = 5;
        auto* pl = static_cast<TPolyLine*>(BrelAllocMem(sizeof(TPolyLine)));
        AllocPolyLine(*pl, 4);
        for (int32_t i = 0; i < 4; ++i)
            pl->lpPoint[i] = TPointX(i, 2 * i, 0);
        line->lpData = pl;
        THeader* text = brelAddHeader_mem(p, 3);
        text->bPlot = true;
        text->nType = BREL_TEXT;
        text->nLayer = 5;
        auto* t = static_cast<TText*>(BrelAllocMem(sizeof(TText)));
        t->lpStr = BrelStrAlloc(AnsiString("abc"));
        t->nLen[0] = 3;
        t->dHeight = 2.5;
        text->lpData = t;
        const bool saved = brelMemToFile(name.c_str(), p);
        DeletePlotCtl(p);
        if (!saved)
            return {};
        std::ifstream in(name, std::ios::binary);
        return TBytes(std::istreambuf_iterator<char>(in), {});
    }

    std::string Write(const std::string& leaf, const TBytes& bytes) const {
        const std::string name = dir_ + "/" + leaf;
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return name;
    }

    static std::vector<TLoadFromCResult> LoadEveryWay(const std::string& name) {
        std::vector<TLoadFromCResult> results(static_cast<size_t>(LoadFromCLoaderCount()));
        const std::u16string wide = Utf8ToUtf16(name);
        LoadFromC(name.c_str(), wide.c_str(), results.data());
        return results;
    }

    int32_t savedVer_ = 2;
    std::string dir_;
    TBytes good_;
    TLayout layout_;
    TErrorMessageHandler savedHandler_;
    std::vector<std::string> boxes_;
};

const char* const kNotDov = "DOVファイルではありません";
const char* const kUnknownVersion = "このバージョンDOVファイルは読めません：未知のバージョン";
const char* const kBetaVersion = "このバージョンDOVファイルは読めません：開発中 βバージョン";

} // namespace

TEST_F(DamagedDrawing, TheGoodFileLoadsThroughEveryLoader) {
    const std::string name = Write("copy.dov", good_);
    for (const TLoadFromCResult& r : LoadEveryWay(name)) {
        SCOPED_TRACE(r.Loader);
        EXPECT_TRUE(r.Ok);
        EXPECT_TRUE(r.MessageNotNull);
        EXPECT_STREQ(r.Message, "");
    }
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(brelGetDovVersion(name.c_str()), 0x30001);
    EXPECT_STREQ(brelGetLastErrorMessage(), "");
}

// Each damage of the good file, a text the message must hold (empty: any
// message), and whether the info-only reads see it: they skip each figure's
// framed body without reading it, so damage inside a body's content does not
// concern them.
TEST_F(DamagedDrawing, EveryLoaderGivesFalseAndAMessage) {
    const TLayout& l = layout_;
    const size_t size = good_.size();
    struct TCase {
        const char* Name;
        std::function<void(TBytes&)> Damage;
        const char* Expect;
        bool InfoSeesIt = true;
    };
    const auto cut = [](size_t at) { return [at](TBytes& b) { b.resize(at); }; };
    const TCase cases[] = {
        {"empty file", cut(0), ""},
        {"cut inside the header", cut(100), ""},
        {"header only, no extension block", cut(128), ""},
        {"cut inside the extension block's length", cut(130), ""},
        {"cut inside the first record header", cut(l.FirstRecord + 10), ""},
        {"cut inside the polyline's points", cut(l.PolyBodyFrame + 8 + 30), ""},
        {"last byte missing", cut(size - 1), ""},
        {"bad magic", [](TBytes& b) { b[0] = 'X'; }, kNotDov},
        {"version text without a point", [](TBytes& b) { PutText(b, 32, 16, "Ver 301"); }, kNotDov},
        {"newer version", [](TBytes& b) { PutText(b, 32, 16, "Ver 3.02"); }, kUnknownVersion},
        {"version below 1.01", [](TBytes& b) { PutText(b, 32, 16, "Ver 1.00"); }, kBetaVersion},
        {"extension block longer than the file", [](TBytes& b) { PutU32(b, 128, 0x7FFFFFF0u); }, ""},
        {"polyline body frame longer than the file",
         [&](TBytes& b) { PutU32(b, l.PolyBodyFrame, 0x7FFFFFF0u); }, ""},
        {"polyline point count beyond its body",
         [&](TBytes& b) { PutU32(b, l.PolyBodyFrame + 4, 0x7FFFFFFFu); }, "", false},
        {"negative polyline point count", [&](TBytes& b) { PutU32(b, l.PolyBodyFrame + 4, 0xFFFFFFFFu); }, "",
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBytes bytes = good_;
        c.Damage(bytes);
        const std::string name = Write("damaged.dov", bytes);
        boxes_.clear();
        for (const TLoadFromCResult& r : LoadEveryWay(name)) {
            SCOPED_TRACE(r.Loader);
            EXPECT_TRUE(r.MessageNotNull);
            if (!c.InfoSeesIt && std::strncmp(r.Loader, "brelInfoRead", 12) == 0) {
                EXPECT_TRUE(r.Ok);
                EXPECT_STREQ(r.Message, "");
                continue;
            }
            EXPECT_FALSE(r.Ok);
            EXPECT_STRNE(r.Message, "");
            EXPECT_NE(std::string(r.Message).find(c.Expect), std::string::npos) << r.Message;
        }
        // brelInfoRead also shows the failure, naming the file.
        if (c.InfoSeesIt) {
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0], "[" + name + "]を展開できません。");
        } else {
            EXPECT_TRUE(boxes_.empty());
        }
    }
}

TEST_F(DamagedDrawing, AFailedLoadLeavesTheDrawingEmpty) {
    TBytes bytes = good_;
    PutU32(bytes, layout_.PolyBodyFrame + 4, 0x7FFFFFFFu);
    const std::string name = Write("damaged.dov", bytes);
    TPlotCtl* p = NewPlotCtl();
    EXPECT_FALSE(brelFileToMem(name.c_str(), p));
    const TBlock* top = p->lpTopBlock;
    EXPECT_EQ(top, nullptr);
    EXPECT_TRUE(brelFileToMem(Write("copy.dov", good_).c_str(), p));
    top = p->lpTopBlock;
    EXPECT_NE(top, nullptr);
    DeletePlotCtl(p);
}

TEST_F(DamagedDrawing, MissingFilesAndArgumentsAreNamed) {
    const std::string missing = dir_ + "/missing.dov";
    TPlotCtl* p = NewPlotCtl();
    EXPECT_FALSE(brelFileToMem_NoUpdate(missing.c_str(), p));
    EXPECT_EQ(std::string(brelGetLastErrorMessage()), "ファイルが見つかりません : " + missing);
    EXPECT_FALSE(brelFileToMem_NoUpdate(Write("copy.dov", good_).c_str(), nullptr));
    EXPECT_STREQ(brelGetLastErrorMessage(), "No drawing given");
    EXPECT_FALSE(brelFileToMemH(nullptr, p));
    EXPECT_STREQ(brelGetLastErrorMessage(), "No file given");
    DeletePlotCtl(p);
}

// Entries beyond the loaders: what their C++ work raises becomes the entry's
// failure value and the thread's last error, and the next entry that
// succeeds clears it.
TEST_F(DamagedDrawing, ErrorsOfOtherEntriesBecomeTheirFailureValue) {
    TBytes notDov = good_;
    notDov[0] = 'X';
    const std::string bad = Write("bad.dov", notDov);
    const std::string cutFile = Write("cut.dov", TBytes(good_.begin(), good_.begin() + 10));
    const std::string missing = dir_ + "/missing.dov";
    const std::u16string missingWide = Utf8ToUtf16(missing);

    EXPECT_EQ(brelGetDovVersion(bad.c_str()), -1);
    EXPECT_STREQ(brelGetLastErrorMessage(), kNotDov);
    EXPECT_EQ(brelGetDovVersion(missing.c_str()), -1);
    EXPECT_STRNE(brelGetLastErrorMessage(), "");

    std::int32_t size = 100;
    char title[100] = {};
    EXPECT_FALSE(brelGetDovComment(cutFile.c_str(), &size, title));
    EXPECT_STRNE(brelGetLastErrorMessage(), "");

    EXPECT_FALSE(brelIncludeSxfShape(missing.c_str()));
    EXPECT_STRNE(brelGetLastErrorMessage(), "");
    EXPECT_EQ(dwaGetDovShapeFlagsW(missingWide.c_str()), 0);
    EXPECT_STRNE(brelGetLastErrorMessage(), "");

    // A text embedding longer than a record can hold.
    const std::string longText(32727, 'a');
    std::int32_t len = -7;
    char* buf = nullptr;
    brelMakeTextEmbedData(longText.c_str(), nullptr, &len, &buf);
    EXPECT_STREQ(brelGetLastErrorMessage(), "文字列が長すぎます");
    EXPECT_EQ(len, -7);
    EXPECT_EQ(buf, nullptr);

    // The metafile output of a drawing file that does not load.
    double left = 1, top = 1, scale = 1;
    EXPECT_FALSE(brelSaveWmf_WantNumber2_File(nullptr, (dir_ + "/out.wmf").c_str(), bad.c_str(), "", &left,
                                              &top, &scale, true));
    EXPECT_STREQ(brelGetLastErrorMessage(), kNotDov);

    EXPECT_EQ(brelGetDovVersion(Write("copy.dov", good_).c_str()), 0x30001);
    EXPECT_STREQ(brelGetLastErrorMessage(), "");
}
