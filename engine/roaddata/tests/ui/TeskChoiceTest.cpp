/*
 * Drives the modal selection form through OpenSentaku in its three modes: profile patterns (0),
 * papers (1) and cross-section drawing conditions (2). Each test queues a script that runs once
 * the form's own event loop is going; the script reads the form, clicks, and thereby lets
 * OpenSentaku return. The form's question and name boxes are replaced by hooks that record what
 * was asked and answer from the fixture's fields. Afterwards the tests compare the caller's record
 * and index, and what was registered in the master.
 */
#include "engine/roaddata/ui/TeskChoice.h"

// The widget-test application of the control kit (it needs GoogleTest first).
#include <gtest/gtest.h>

#include "engine/controls/tests/ui/WidgetApp.h"

#include "engine/controls/ui/KelGrid.h"
#include "engine/roaddata/RoadDataNotice.h"
#include "engine/roaddata/internal/RoadDataCommon.h"
#include "engine/roaddata/tests/MasterFolderFixture.h"
#include "platform/sys/Codec.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace kel {
namespace {

// A cross-section drawing master in memory.
class FakeSakuMst : public ISakuMstAccess {
public:
    // The data lives outside the fake because the factory makes a new fake for each request.
    // Records added through one instance remain here for the test to inspect, so the store must
    // outlive every fake made from it.
    struct Store {
        std::vector<std::vector<uint8_t>> records;
        std::vector<TCSXFSetLAYERS> tables;
        int saves = 0;
    };
    explicit FakeSakuMst(Store& s) : s_(s) {}
    void LoadSakuMst() override { loaded_ = true; }
    void SaveSakuMst() override { ++s_.saves; }
    // Before LoadSakuMst the master looks empty, so code that forgets to load finds no rows.
    int32_t Count() const override { return loaded_ ? int32_t(s_.records.size()) : 0; }
    const uint8_t* Record(int32_t i) const override { return s_.records[size_t(i)].data(); }
    const TCSXFSetLAYERS& Table(int32_t i) const override { return s_.tables[size_t(i)]; }
    int32_t IndexOfSakuMst(const uint8_t* Rec, const TCSXFSetLAYERS& T) const override {
        // A match needs both the full record bytes, comment included, and an equal layer table.
        // Changing just the name is therefore enough to make a record count as new.
        for (int32_t i = 0; i < Count(); ++i)
            if (std::memcmp(Rec, Record(i), kSakuMstDataSize) == 0 && T.CheckSXFSetLAYERS(Table(i)))
                return i;
        return -1;
    }
    // The record is copied, so the caller's buffer may change afterwards. Adding can reallocate
    // the tables, so a reference obtained from Table earlier must not be used after this call.
    void AddSakuMst(const uint8_t* Rec, const TCSXFSetLAYERS& T) override {
        s_.records.emplace_back(Rec, Rec + kSakuMstDataSize);
        s_.tables.push_back(T);
    }

private:
    Store& s_;
    bool loaded_ = false;
};

std::vector<uint8_t> SakuRecord(const char* comment, uint8_t fill) {
    // The fill byte makes records differ outside their comment. The comment field is then zeroed
    // so that the text copied into it ends in zeros; the text must be shorter than
    // kSakuMstCommentSize.
    std::vector<uint8_t> r(kSakuMstDataSize, fill);
    std::memset(r.data(), 0, kSakuMstCommentSize);
    const AnsiString a = ToAnsi(comment); // records hold code-page text
    std::memcpy(r.data(), a.view().data(), a.view().size());
    return r;
}

class ChoiceFormTest : public test::MasterFolderTest {
protected:
    void SetUp() override {
        // The application object has to exist before any widget is created.
        kel::testing::EnsureWidgetApp();
        MasterFolderTest::SetUp();
        askYesNo_ = TTeskCHOICEFORM::AskYesNo;
        askName_ = TTeskCHOICEFORM::AskName;
        // The hooks are static members shared by all forms and capture this fixture. TearDown must
        // put the saved ones back, or a later form would call into a destroyed fixture.
        TTeskCHOICEFORM::AskYesNo = [this](QWidget*, const QString& t) {
            questions_.push_back(t.toStdString());
            return answerYes_;
        };
        TTeskCHOICEFORM::AskName = [this](QWidget*, const QString&, const QString&, QString& v, int maxLen) {
            offered_.push_back(v.toStdString());
            maxLengths_.push_back(maxLen);
            // An empty queue plays the user cancelling the name box. Otherwise the first queued
            // name is consumed, so one name serves one question.
            if (names_.empty())
                return false;
            v = QString::fromStdString(names_.front());
            names_.erase(names_.begin());
            return true;
        };
        // Data notices are swallowed for the duration of the test; the handler in force before is
        // returned here and restored in TearDown.
        oldNotice_ = SetDataNoticeHandler([](TDataNoticeKind, const std::string&) {});
    }
    void TearDown() override {
        TTeskCHOICEFORM::AskYesNo = askYesNo_;
        TTeskCHOICEFORM::AskName = askName_;
        SetDataNoticeHandler(oldNotice_);
        SetSakuMstFactory(nullptr);
    }
    // Runs script on the shown form (once), inside OpenSentaku's modal loop.
    void WhenShown(std::function<void(TTeskCHOICEFORM&)> script) {
        // A zero timer fires when an event loop next runs, which is the one inside OpenSentaku.
        // WhenShown must therefore come before that call, and the script must end by closing the
        // form, or OpenSentaku does not return. Scripts may capture the test's locals by
        // reference, since they finish before the call does.
        QTimer::singleShot(0, [script] {
            auto* f = dynamic_cast<TTeskCHOICEFORM*>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            script(*f);
        });
    }
    decltype(TTeskCHOICEFORM::AskYesNo) askYesNo_;
    decltype(TTeskCHOICEFORM::AskName) askName_;
    TDataNoticeHandler oldNotice_;
    bool answerYes_ = true;
    std::vector<std::string> questions_, offered_, names_;
    std::vector<int> maxLengths_;
};

TEST_F(ChoiceFormTest, PaperModeListsThePapersAndReturnsTheChosenOne) {
    TRppData papers;
    TTeskRPP_DATA rec = *papers.Getdata2(0);
    struct Case {
        int32_t index, startRow;
    };
    // Row 0 of the grid is the heading, so index i is shown in row i + 1: index 3 starts on row 4.
    // The out-of-range indexes -1 and 99 both start on row 1.
    for (const Case c : {Case{-1, 1}, Case{99, 1}, Case{3, 4}}) {
        int32_t index = c.index;
        int startRow = -1, rows = -1;
        std::string caption, prompt;
        WhenShown([&](TTeskCHOICEFORM& f) {
            startRow = f.CurrentRow();
            rows = f.KelGrid1->RowCount();
            caption = f.windowTitle().toStdString();
            prompt = f.Panel3->text().toStdString();
            // Row 3 corresponds to index 2, the value expected back. The seven rows are the
            // heading and six papers.
            f.SetCurrentRow(3);
            f.BitBtn1->click();
        });
        EXPECT_TRUE(OpenSentaku(nullptr, 1, &rec, nullptr, &index, "help.html", 5));
        EXPECT_EQ(startRow, c.startRow) << c.index;
        EXPECT_EQ(rows, 7);
        EXPECT_EQ(caption, "用紙マスタ選択");
        EXPECT_EQ(prompt, "用紙マスタを選択して下さい");
        EXPECT_EQ(index, 2);
        EXPECT_EQ(rec.GetComment(), "Ａ３サイズ");
        EXPECT_TRUE(questions_.empty()) << "a paper of the master asks nothing";
    }
}

TEST_F(ChoiceFormTest, DoubleClickClosesWithOkAndCancelReturnsFalse) {
    TRppData papers;
    TTeskRPP_DATA rec = *papers.Getdata2(1);
    int32_t index = 1;
    WhenShown([](TTeskCHOICEFORM& f) {
        // Row 2 is the paper with index 1, the row already selected. The event goes to the
        // viewport, because that is the widget of a scroll area that receives mouse input.
        const QPoint p = f.KelGrid1->CellRect(1, 2).center();
        QMouseEvent e(QEvent::MouseButtonDblClick, p, f.KelGrid1->viewport()->mapToGlobal(p), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.KelGrid1->viewport(), &e);
    });
    EXPECT_TRUE(OpenSentaku(nullptr, 1, &rec, nullptr, &index, "", 0));
    EXPECT_EQ(index, 1);
    WhenShown([](TTeskCHOICEFORM& f) { f.BitBtn2->click(); });
    EXPECT_FALSE(OpenSentaku(nullptr, 1, &rec, nullptr, &index, "", 0));
}

TEST_F(ChoiceFormTest, NewPaperIsRegisteredAndCancelInTheNameBoxKeepsTheForm) {
    TRppData papers;
    TTeskRPP_DATA rec = *papers.Getdata2(1);
    // The changed margin makes the record differ from every paper of the master, which is what
    // triggers the question on OK.
    rec.Margin[0] = 33;
    int32_t index = 0;
    bool stillOpen = false;
    WhenShown([&](TTeskCHOICEFORM& f) {
        // No name is queued yet, so this click asks, gets a cancel and leaves the form open. The
        // second click asks again with a name ready, hence two recorded questions in all.
        f.BitBtn1->click(); // the name box is cancelled
        stillOpen = f.isVisible();
        names_.push_back("新用紙");
        f.BitBtn1->click();
    });
    EXPECT_TRUE(OpenSentaku(nullptr, 1, &rec, nullptr, &index, "", 0));
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(questions_.size(), 2u);
    EXPECT_EQ(questions_[0], "現在の用紙を\r用紙マスタに追加登録しますか？");
    EXPECT_EQ(offered_[0], "Ａ１サイズ");
    EXPECT_EQ(maxLengths_[0], 80);
    // The master is read back from its file, which proves that the new paper was saved and not
    // just added to the form's copy. It follows the six existing papers, at index 6.
    TRppData file;
    file.LoadFromFile();
    ASSERT_EQ(file.Count(), 7);
    EXPECT_EQ(file.GetComment(6), "新用紙");
    EXPECT_EQ(test::V(file.Getdata2(6)->Margin[0]), 33.0);

    answerYes_ = false;
    rec.Margin[0] = 44;
    WhenShown([](TTeskCHOICEFORM& f) { f.BitBtn1->click(); });
    EXPECT_TRUE(OpenSentaku(nullptr, 1, &rec, nullptr, &index, "", 0));
    file.LoadFromFile();
    EXPECT_EQ(file.Count(), 7) << "No closes without registering";
}

TEST_F(ChoiceFormTest, ProfilePatternModeFindsOrRegistersThePattern) {
    TJspData master;
    master.MakeDefault();
    // The defaults are written to the file first so that the form, which loads the master itself,
    // sees the same patterns as this test.
    ASSERT_EQ(master.SaveToFile(), 1);
    TTeskJSP_PAT pat = master.GetPATDATA(2);
    TCSXFSetLAYERS table;
    TJspData::SXFSetLAYERS_Copy(*master.SXFSetLAYERS(2), table);
    int32_t index = 2;
    std::string caption;
    WhenShown([&](TTeskCHOICEFORM& f) {
        caption = f.windowTitle().toStdString();
        f.BitBtn1->click();
    });
    EXPECT_TRUE(OpenSentaku(nullptr, 0, &pat, &table, &index, "", 0));
    EXPECT_EQ(caption, "縦断図マスタ選択");
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(questions_.empty()) << "a pattern of the master closes at once";

    // One changed height is enough for the pattern to match nothing in the master. It is then
    // offered for registration under its present name and appended as the fifth pattern, index 4.
    pat.OBI[0].H = 12.5;
    names_.push_back("登録パターン");
    WhenShown([](TTeskCHOICEFORM& f) { f.BitBtn1->click(); });
    EXPECT_TRUE(OpenSentaku(nullptr, 0, &pat, &table, &index, "", 0));
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(questions_[0], "現在の帯出力パターンを\r縦断図マスタに追加登録しますか？");
    EXPECT_EQ(offered_[0], "北海道開発局標準設定");
    EXPECT_EQ(maxLengths_[0], 40);
    TJspData file;
    file.LoadFromFile();
    ASSERT_EQ(file.nn(), 5);
    EXPECT_EQ(file.GetName(4), "登録パターン");
    EXPECT_EQ(test::V(file.Pattern(4)->OBI[0].H), 12.5);
    EXPECT_EQ(roaddata::FieldText(pat.head.Name, 40), "登録パターン")
        << "the caller's pattern takes the name";
}

TEST_F(ChoiceFormTest, DrawingMasterModeThroughTheNarrowInterface) {
    FakeSakuMst::Store store;
    store.records = {SakuRecord("標準", 1), SakuRecord("橋梁部", 2)};
    store.tables.resize(2);
    // The count of 3 marks the second table, so the check at the end can tell that the table was
    // copied together with its record.
    store.tables[1].SetCount(3);
    SetSakuMstFactory([&store] { return std::make_unique<FakeSakuMst>(store); });
    std::vector<uint8_t> rec = SakuRecord("mine", 9);
    TCSXFSetLAYERS table;
    int32_t index = 0;
    std::string row2;
    WhenShown([&](TTeskCHOICEFORM& f) {
        row2 = f.KelGrid1->GetCells(1, 2);
        // Choosing a row and registering are independent: the caller's conditions are stored as a
        // third record under the new name, while row 2, index 1, is what the caller gets back. The
        // registration has to read rec before the chosen record overwrites it.
        f.SetCurrentRow(2);
        names_.push_back("新条件");
        f.BitBtn1->click();
    });
    EXPECT_TRUE(OpenSentaku(nullptr, 2, rec.data(), &table, &index, "", 0));
    EXPECT_EQ(row2, "橋梁部");
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(questions_[0], "現在の作図条件を\r横断図マスタに追加登録しますか？");
    EXPECT_EQ(offered_[0], "mine");
    ASSERT_EQ(store.records.size(), 3u);
    EXPECT_EQ(roaddata::FieldText(reinterpret_cast<const char*>(store.records[2].data()), 80), "新条件");
    EXPECT_EQ(store.saves, 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(rec, store.records[1]) << "OK copies the chosen record";
    EXPECT_EQ(table.Count(), 3);
}

TEST_F(ChoiceFormTest, HeightIsKeptBetweenCalls) {
    TRppData papers;
    TTeskRPP_DATA rec = *papers.Getdata2(0);
    int32_t index = 0;
    WhenShown([](TTeskCHOICEFORM& f) {
        f.resize(f.width(), 400);
        // The form is left by Cancel, so the height must be remembered on that way out too and not
        // just after OK.
        f.BitBtn2->click();
    });
    OpenSentaku(nullptr, 1, &rec, nullptr, &index, "", 0);
    int h = 0;
    WhenShown([&](TTeskCHOICEFORM& f) {
        h = f.height();
        f.BitBtn2->click();
    });
    OpenSentaku(nullptr, 1, &rec, nullptr, &index, "", 0);
    EXPECT_EQ(h, 400);
}

TEST_F(ChoiceFormTest, ButtonsAreCentredInTheirPanel) {
    TTeskCHOICEFORM f(nullptr);
    f.resize(500, 300);
    f.show();
    // Pending events are processed so that the resize has reached the panel before positions are
    // read.
    QApplication::processEvents();
    const int w = f.Panel2->width();
    // The buttons are 85 wide with a gap of 30, so the pair takes 200. In a panel 500 wide the
    // first would start at 250 - 100 = 150 and the second at 150 + 115 = 265.
    EXPECT_EQ(f.BitBtn1->x(), w / 2 - (2 * 85 + 30) / 2);
    EXPECT_EQ(f.BitBtn2->x(), f.BitBtn1->x() + 85 + 30);
    EXPECT_GE(f.minimumWidth(), 272);
}

} // namespace
} // namespace kel
