// The map-sheet settings form, driven with mouse events; messages go to a
// recording dialog layer.
#include "engine/gis/ui/DMGridForm.h"

#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/GroupBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <functional>
#include <vector>

namespace kel {
namespace {

void EnsureApp() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "kel_gis_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

struct RecordingDialogs : IMessageDialogs {
    std::vector<std::string> shown;
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest& r) override {
        shown.push_back(r.Msg);
        return 1;
    }
};

void WhenShown(std::function<void(TKelDMZ01Form&)> act) {
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TKelDMZ01Form*>(w); f && f->isVisible()) {
                act(*f);
                return;
            }
        ADD_FAILURE() << "form not shown";
    });
}

TLuCSInfo Cs(TLuCSType t, int zone) {
    TLuCSInfo c;
    c.SetCSType(t);
    c.SetZone(zone);
    return c;
}

struct DMGridFormTest : ::testing::Test {
    RecordingDialogs dialogs;
    IMessageDialogs* old = nullptr;
    void SetUp() override {
        EnsureApp();
        old = SetMessageDialogs(&dialogs);
    }
    void TearDown() override {
        SetMessageDialogs(old);
        CoordSystemDialogHook() = nullptr;
        SetFgdDownloadHost("");
    }
};

} // namespace

TEST_F(DMGridFormTest, LoadsTheRecordAndOkWithSwitchesOffCloses) {
    TDMCalc_Rec rec;
    rec.DMLv = static_cast<TDMLv>(9);
    rec.ArMesh = 3;
    TLuCSInfo cs = Cs(csEPSG, 3857);
    WhenShown([](TKelDMZ01Form& f) {
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8("図郭表示設定"));
        EXPECT_EQ(f.rgpDMLevel->ItemIndex(), 2);
        EXPECT_EQ(f.rgpAreaMesh->ItemIndex(), 3);
        EXPECT_FALSE(f.CheckZukaku->isChecked());
        EXPECT_FALSE(f.rgpDMLevel->isEnabled());
        QTest::mouseClick(f.CheckZukaku, Qt::LeftButton);
        EXPECT_TRUE(f.rgpDMLevel->isEnabled());
        QTest::mouseClick(f.CheckZukaku, Qt::LeftButton);
        EXPECT_FALSE(f.rgpDMLevel->isEnabled());
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(ExecuteDMGridDialog(nullptr, rec, cs));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(rec.DMLv, DM2500);
    EXPECT_FALSE(rec.DMFlg);
    EXPECT_FALSE(rec.bSaveDMZ);
}

TEST_F(DMGridFormTest, UnsuitableSystemKeepsTheFormOpenUntilChanged) {
    CoordSystemDialogHook() = [](QWidget*, TLuCSInfo& c) {
        c.SetCSType(csJGD2011);
        return true;
    };
    TDMCalc_Rec rec;
    TLuCSInfo cs = Cs(csJGD2000, 9);
    WhenShown([this](TKelDMZ01Form& f) {
        QTest::mouseClick(f.CheckAreaMesh, Qt::LeftButton);
        QTest::mouseClick(f.rgpAreaMesh->GetButtons(2), Qt::LeftButton);
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(
            dialogs.shown[0],
            "現設定では図郭を表示できません\r\n※図面の座標系を「JGD2024」又は「JGD2011」に設定してください");
        EXPECT_TRUE(f.isVisible());
        const QString before = f.edtStateText->text();
        QTest::mouseClick(f.btnCSInfo, Qt::LeftButton);
        EXPECT_NE(f.edtStateText->text(), before);
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(ExecuteDMGridDialog(nullptr, rec, cs));
    EXPECT_EQ(cs.GetCSType(), csJGD2011);
    EXPECT_EQ(cs.GetZone(), 9);
    EXPECT_TRUE(rec.ArFlg);
    EXPECT_EQ(rec.ArMesh, 2);
}

TEST_F(DMGridFormTest, CancelLeavesTheCallersValues) {
    CoordSystemDialogHook() = [](QWidget*, TLuCSInfo& c) {
        c.SetCSType(csJGD2011);
        return true;
    };
    TDMCalc_Rec rec;
    TLuCSInfo cs = Cs(csJGD2000, 9);
    WhenShown([](TKelDMZ01Form& f) {
        QTest::mouseClick(f.btnCSInfo, Qt::LeftButton);
        QTest::mouseClick(f.CheckZukaku, Qt::LeftButton);
        QTest::mouseClick(f.BtnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(ExecuteDMGridDialog(nullptr, rec, cs));
    EXPECT_EQ(cs.GetCSType(), csJGD2000);
    EXPECT_FALSE(rec.DMFlg);
}

TEST_F(DMGridFormTest, ThirdDoubleClickRemovesTheCaution) {
    for (int clicks : {2, 3}) {
        TDMCalc_Rec rec;
        TLuCSInfo cs = Cs(csJGD2011, 9);
        WhenShown([clicks](TKelDMZ01Form& f) {
            for (int i = 0; i < clicks; ++i)
                QTest::mouseDClick(f.MemoCaution->viewport(), Qt::LeftButton);
            EXPECT_EQ(f.MemoCaution->toPlainText().isEmpty(), clicks == 3);
            QTest::mouseClick(f.BtnOK, Qt::LeftButton);
        });
        EXPECT_TRUE(ExecuteDMGridDialog(nullptr, rec, cs));
        EXPECT_EQ(rec.bSaveDMZ, clicks == 3) << clicks;
    }
    TDMCalc_Rec saved;
    saved.bSaveDMZ = true;
    TLuCSInfo cs = Cs(csJGD2011, 9);
    WhenShown([](TKelDMZ01Form& f) {
        EXPECT_TRUE(f.MemoCaution->toPlainText().isEmpty());
        QTest::mouseClick(f.BtnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(ExecuteDMGridDialog(nullptr, saved, cs));
    EXPECT_TRUE(saved.bSaveDMZ);
}

TEST_F(DMGridFormTest, DownloadPageOverHttpsOnlyWhenAHostIsSet) {
    std::vector<QUrl> opened;
    auto keep = OpenUrlHook();
    OpenUrlHook() = [&](const QUrl& u) { opened.push_back(u); };
    {
        TKelDMZ01Form f;
        EXPECT_FALSE(f.BtnFgdGsiGo->isEnabled());
    }
    SetFgdDownloadHost("maps.example.jp");
    {
        TKelDMZ01Form f;
        f.show();
        ASSERT_TRUE(f.BtnFgdGsiGo->isEnabled());
        QTest::mouseClick(f.BtnFgdGsiGo, Qt::LeftButton);
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://maps.example.jp/kiban/"));
    SetFgdDownloadHost("evil.example/x?");
    {
        TKelDMZ01Form f;
        EXPECT_FALSE(f.BtnFgdGsiGo->isEnabled());
    }
    OpenUrlHook() = keep;
}

} // namespace kel
