#pragma once
// The edit window's command history: the last three named commands at the
// top of the submenu "コマンド履歴(&H)" (newest first, no duplicates), and
// the repeat item "繰り返し(&R) " followed by the last command's name. A
// history item, or the repeat item, clicks the speed button registered for
// its command, which starts the command as the user's click would. The
// menus and buttons belong to the window; the history lives as long as
// the window and is not saved.
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <map>

class QAbstractButton;
class QAction;
class QMenu;

namespace kel {

// The history's name of a command id (tool flag or command number); null
// for an id without one.
const char* CmdHistoryName(int32_t id) noexcept;

class TLuCmdHistory : public QObject {
public:
    // The window routes its repeat item to ExeCmdHistory (its menu command
    // and the space bar); the history's own items are wired here.
    TLuCmdHistory(QMenu* AHistoryMenu, QAction* ARepetitionMenu, QObject* parent);

    // The button of a command id (an earlier one is replaced).
    void RegCmdButton(int32_t ACmd, QAbstractButton* AButton);
    // A command was run: its name goes to the top of the history.
    void SetCmdHistory(int32_t AToolFlg);
    // The button registered for the command named ACmd, or null.
    QAbstractButton* GetCmdHistory(const QString& ACmd) const;
    // Runs the command of a menu item: the caption's text after its first
    // blank (all of it without a blank); nothing for an empty text or an
    // unknown command.
    void ExeCmdHistory(QAction* Sender);

    QMenu* HistoryMenu() const noexcept { return FHistoryMenu; }
    QAction* RepetitionMenu() const noexcept { return FRepetitionMenu; }

private:
    QPointer<QMenu> FHistoryMenu;
    QPointer<QAction> FRepetitionMenu;
    std::map<QString, int32_t> FCmdDic;
    std::map<int32_t, QPointer<QAbstractButton>> FBtnDic;
};

} // namespace kel
