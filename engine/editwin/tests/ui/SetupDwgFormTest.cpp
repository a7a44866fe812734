// The DWG/DXF save settings form driven off-screen: the stored version
// chosen (27 for an unknown one), the fill choice, OK storing the clicked
// choice and Cancel storing nothing.
#include "engine/editwin/ui/SetupDwgForm.h"
#include "engine/editwin/EditSettings.h"
#include "engine/editwin/tests/ui/FormFixture.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace kel {
namespace {

QRadioButton* Checked(const TLuSetupDWGForm& f) {
    for (QRadioButton* b : f.rgDwgVer)
        if (b->isChecked())
            return b;
    return nullptr;
}

TEST(SetupDwgForm, StoredValuesChosenAndOkStores) {
    formtest::App();
    struct Case {
        int32_t Stored;
        const char* Caption;
    } cases[] = {{25, "2004形式"}, {21, "R14形式"}, {99, "2007形式"}, {24, "2007形式"}};
    for (const Case& c : cases) {
        WriteRegInteger("DWGOUT", "DwgFileVer", c.Stored);
        TLuSetupDWGForm f;
        f.SetSettings(ReadDwgSaveSettings());
        ASSERT_NE(Checked(f), nullptr);
        EXPECT_EQ(Checked(f)->text().toStdString(), c.Caption) << c.Stored;
    }
    WriteRegBool("DWGOUT", "DwgConvTriCir", true);
    auto drive = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            auto* f = dynamic_cast<TLuSetupDWGForm*>(QApplication::activeModalWidget());
            if (!f)
                return;
            EXPECT_TRUE(f->rbTriCir->isChecked());
            QTest::mouseClick(f->rgDwgVer[5], Qt::LeftButton, {}, QPoint(6, f->rgDwgVer[5]->height() / 2));
            QTest::mouseClick(f->rbFill, Qt::LeftButton, {}, QPoint(6, f->rbFill->height() / 2));
            QTest::mouseClick(ok ? f->btnOK : f->btnCancel, Qt::LeftButton);
        });
    };
    drive(false);
    EXPECT_FALSE(SetupDwgCommand(nullptr));
    EXPECT_EQ(ReadDwgSaveSettings().DwgVer, 27);
    EXPECT_TRUE(ReadDwgSaveSettings().ConvTriCir);
    drive(true);
    EXPECT_TRUE(SetupDwgCommand(nullptr));
    EXPECT_EQ(ReadDwgSaveSettings().DwgVer, 31);
    EXPECT_FALSE(ReadDwgSaveSettings().ConvTriCir);
}

} // namespace
} // namespace kel
