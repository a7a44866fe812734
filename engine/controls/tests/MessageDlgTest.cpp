/*
 * Checks the message functions without opening a window. A recording implementation of the dialog
 * interface stores every request and returns a preset answer, so a test can inspect both what
 * would be shown and how the answer is translated for the caller. Flag decoding and result mapping
 * are tested as plain functions, and the last test runs with no implementation installed.
 */
#include "engine/controls/MessageDlg.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kel;

namespace {
// Set answer before the call under test, as it is returned for every request. The address of
// ownerToken serves as a unique owner handle and is only compared.
struct RecordingDialogs : IMessageDialogs {
    std::vector<TMessageRequest> shown;
    int answer = mrOk;
    int paints = 0;
    int ownerToken = 0;
    TMessageOwner MessageOwner() override { return &ownerToken; }
    int ShowMessage(const TMessageRequest& r) override {
        shown.push_back(r);
        return answer;
    }
    void ProcessPaint() override { ++paints; }
};

// The installed pointer refers to a member of the fixture, so TearDown must restore the former one
// before the fixture is destroyed.
struct DialogsFixture : ::testing::Test {
    RecordingDialogs dialogs;
    IMessageDialogs* previous = nullptr;
    void SetUp() override { previous = SetMessageDialogs(&dialogs); }
    void TearDown() override { SetMessageDialogs(previous); }
};
} // namespace

TEST(MessageBoxFlags, IconAndButtonBits) {
    // The low hex digit selects the buttons and the next one the icon: 0x31 is a warning with OK
    // and Cancel. Values outside the known sets, such as 0x06 and 0x50, fall back to a custom
    // dialog with OK. Bit 0x4000 adds a Help button to the others.
    struct Case {
        uint32_t flags;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
    } cases[] = {
        {0x00, mtCustom, {mbOK}},
        {0x24, mtCustom, {mbYes, mbNo}}, // question icon: no icon, not confirmation
        {0x10, mtError, {mbOK}},
        {0x31, mtWarning, {mbOK, mbCancel}},
        {0x42, mtInformation, {mbAbort, mbRetry, mbIgnore}},
        {0x23, mtCustom, {mbYes, mbNo, mbCancel}},
        {0x05, mtCustom, {mbRetry, mbCancel}},
        {0x06, mtCustom, {mbOK}},
        {0x4001, mtCustom, {mbOK, mbCancel, mbHelp}},
        {0x50, mtCustom, {mbOK}},
    };
    for (const Case& c : cases) {
        TMsgDlgType t;
        TMsgDlgButtons b;
        MessageBoxFlagsToDialog(c.flags, t, b);
        EXPECT_EQ(t, c.type) << std::hex << c.flags;
        EXPECT_EQ(b, c.buttons) << std::hex << c.flags;
    }
}

TEST(MessageBoxFlags, ResultsOutsideOneToSevenBecomeZero) {
    EXPECT_EQ(MessageBoxResult(mrNo), 7);
    EXPECT_EQ(MessageBoxResult(mrOk), 1);
    EXPECT_EQ(MessageBoxResult(mrNone), 0);
    EXPECT_EQ(MessageBoxResult(mrYesToAll), 0);
    EXPECT_EQ(MessageBoxResult(mrClose), 0);
}

TEST_F(DialogsFixture, MessageBoxShowsWithoutCancelButtonAndCaption) {
    dialogs.answer = mrNo;
    EXPECT_EQ(dwaMessageBox("続けますか", "確認", 0x23, 5), 7);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const TMessageRequest& r = dialogs.shown[0];
    // The flag is set although Cancel is among the buttons requested by 0x23.
    EXPECT_TRUE(r.NoCancelButton);
    EXPECT_EQ(r.Caption, "確認");
    EXPECT_EQ(r.Owner, &dialogs.ownerToken);
    EXPECT_EQ(r.HelpCtx, 5);
    EXPECT_EQ(r.DlgType, mtCustom);
    dialogs.answer = mrYesToAll;
    EXPECT_EQ(dwaMessageBox("x", "", 0, 0), 0);
}

TEST_F(DialogsFixture, ShowMessageIsCustomWithOkOnly) {
    int other = 0;
    dwaShowMessageOwned(&other, "done");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].Owner, &other);
    EXPECT_EQ(dialogs.shown[0].DlgType, mtCustom);
    EXPECT_EQ(dialogs.shown[0].Buttons, (TMsgDlgButtons{mbOK}));
    EXPECT_EQ(dialogs.shown[0].HelpCtx, 0);
}

TEST_F(DialogsFixture, CentredDialogChoosesDefaultButtonAndPaintsFirst) {
    EXPECT_EQ(CenteredDefaultButton({mbYes, mbNo, mbCancel}), mbYes);
    // The default isn't simply the first button: with Abort, Retry and Ignore it is Retry.
    EXPECT_EQ(CenteredDefaultButton({mbAbort, mbRetry, mbIgnore}), mbRetry);
    EXPECT_EQ(CenteredDefaultButton({mbOK, mbCancel}), mbOK);
    MessageDlgCentered("m", mtWarning, {mbYes, mbNo}, 0);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.paints, 1);
    EXPECT_EQ(dialogs.shown[0].DefaultButton, mbYes);
    EXPECT_EQ(dialogs.shown[0].Placement, TMessagePlacement::OwnerWorkArea);
    EXPECT_FALSE(dialogs.shown[0].UseWindowCaption);
}

// The answer No must give false, so that the irreversible step is not carried out.
TEST_F(DialogsFixture, ConfirmIrreversibleIsTrueOnlyForYes) {
    dialogs.answer = mrYes;
    EXPECT_TRUE(ConfirmIrreversible(nullptr));
    EXPECT_EQ(dialogs.shown[0].DlgType, mtConfirmation);
    EXPECT_EQ(dialogs.shown[0].Buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_NE(dialogs.shown[0].Msg.find("\"元に戻す\""), std::string::npos);
    EXPECT_NE(dialogs.shown[0].Msg.find("\r\n\r\n実行してよろしいですか?"), std::string::npos);
    dialogs.answer = mrNo;
    EXPECT_FALSE(ConfirmIrreversible(nullptr));
}

TEST(MessageDialogs, WithoutUserInterfaceNothingIsConfirmed) {
    // This test has no fixture, so it keeps the former implementation and restores it itself.
    IMessageDialogs* previous = SetMessageDialogs(nullptr);
    EXPECT_FALSE(ConfirmIrreversible(nullptr));
    // With nobody to ask, the result is mrNone and not one of the offered buttons, so a caller
    // testing for mrYes doesn't go ahead.
    EXPECT_EQ(dwaMessageDlg("x", mtConfirmation, {mbYes, mbNo}, 0), mrNone);
    EXPECT_EQ(GetMessageOwnerWnd(), nullptr);
    DebugWndAddString("no debug window"); // nothing to reach, nothing raised
    SetMessageDialogs(previous);
}
