#include "engine/landxml/ui/LandXMLOptionsForm.h"

#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/GroupBox.h"
#include "engine/controls/ui/LabeledControls.h"
#include "engine/landxml/LandXMLSave.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

using namespace kel;

namespace {

void EnsureApp() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "kel_landxml_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

struct RecordingDialogs : IMessageDialogs {
    std::vector<TMessageRequest> shown;
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest& r) override {
        shown.push_back(r);
        return mrOk;
    }
};

struct OptionsFormTest : ::testing::Test {
    RecordingDialogs dialogs;
    IMessageDialogs* previous = nullptr;
    int32_t oldVersion = 0;
    void SetUp() override {
        EnsureApp();
        previous = SetMessageDialogs(&dialogs);
        oldVersion = JLXMLVersion();
        SetJLXMLVersion(0x10800);
    }
    void TearDown() override {
        SetMessageDialogs(previous);
        SetJLXMLVersion(oldVersion);
    }
    static QPushButton* Button(TLandXML01Form& f, const char* name) {
        return f.findChild<QPushButton*>(name);
    }
    static void ClickItem(TKelRadioGroup* g, int i) {
        QTest::mouseClick(g->GetButtons(i), Qt::LeftButton, {}, QPoint(8, g->GetButtons(i)->height() / 2));
    }
};

} // namespace

TEST_F(OptionsFormTest, Jgd2024RefusedBeforeCriterionSeven) {
    TLandXMLInfo r;
    r.applicationCriterion = "MlitLandXmlVer.1.6";
    r.horizontalDatum = "JGD2024";
    TLandXML01Form f;
    f.LoadLandXMLInfo(r);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.RgApplicationCriterion1->ButtonCount(), 9);
    EXPECT_EQ(f.RgApplicationCriterion1->Columns(), 3);
    EXPECT_FALSE(f.GbOption1->isHidden());
    EXPECT_EQ(f.RgHorizontalDatum->ItemIndex(), 0);
    QTest::mouseClick(Button(f, "BtnOK"), Qt::LeftButton);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].Msg, landxml::kJGD2024Refused);
    EXPECT_TRUE(f.isVisible());
    // 1.7 is the second entry (1.8 first).
    ClickItem(f.RgApplicationCriterion1, 1);
    EXPECT_EQ(f.RgApplicationCriterion1->ItemIndex(), 1);
    QTest::mouseClick(Button(f, "BtnOK"), Qt::LeftButton);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_TRUE(f.StoreLandXMLInfo(r));
    EXPECT_EQ(r.applicationCriterion, "MlitLandXmlVer.1.7");
    EXPECT_EQ(r.horizontalDatum, "JGD2024");
}

TEST_F(OptionsFormTest, CriterionEnablesAreaPointsAndNoDatumDisablesZones) {
    TLandXMLInfo r;
    r.applicationCriterion = "MlitLandXmlVer.1.5";
    TLandXML01Form f;
    f.LoadLandXMLInfo(r);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_FALSE(f.cbxAreaPnts1->isEnabled());
    ClickItem(f.RgApplicationCriterion1, 2); // 1.6
    EXPECT_EQ(f.RgApplicationCriterion1->ItemIndex(), 2);
    EXPECT_TRUE(f.cbxAreaPnts1->isEnabled());
    // No datum in the record: "なし", zones and vertical datum disabled.
    EXPECT_EQ(f.RgHorizontalDatum->ItemIndex(), 4);
    EXPECT_FALSE(f.LcbHcSystemName1->isEnabled());
    ClickItem(f.RgHorizontalDatum, 1);
    EXPECT_EQ(f.RgHorizontalDatum->ItemIndex(), 1);
    EXPECT_TRUE(f.LcbHcSystemName1->isEnabled());
    EXPECT_EQ(f.SelectedEpsgCode(), 6677); // JGD2011, zone 9
    QTest::mouseClick(Button(f, "BtnCancel"), Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

TEST_F(OptionsFormTest, OkWithoutChangeIsNoModification) {
    TLandXMLInfo r;
    r.projectName = "P";
    r.projectPhase = "施工";
    r.applicationCriterion = "MlitLandXmlVer.1.7";
    r.createdBy = "a";
    r.company = "b";
    r.horizontalDatum = "JGD2011";
    r.horizontalCoordinateSystemName = "5(X,Y)";
    r.verticalDatum = "A.P";
    r.differTP = "-0.8333";
    r.EpsgCodeNo = 6673;
    TLandXML01Form f;
    f.LoadLandXMLInfo(r);
    EXPECT_EQ(f.LcbVerticalDatum1->currentIndex(), 6);
    EXPECT_EQ(f.LcbHcSystemName1->currentIndex(), 4);
    EXPECT_FALSE(f.StoreLandXMLInfo(r));
    f.cbProjectPhase1->setCurrentIndex(10); // ITS
    EXPECT_TRUE(f.StoreLandXMLInfo(r));
    EXPECT_EQ(r.projectPhase, "");
}
