#include "engine/tools/ui/LuCmdHistory.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

#include <array>
#include <utility>

namespace kel {

const char* CmdHistoryName(int32_t id) noexcept {
    static constexpr std::array<std::pair<int16_t, const char*>, 40> kNames{{
        {22, "計測ツール"},
        {48, "図形削除"},
        {80, "原点移動(任意点)"},
        {81, "原点移動(任意領域中心)"},
        {82, "回転角調整"},
        {96, "グリッド登録"},
        {98, "標高値調整"},
        {101, "文字列編集"},
        {102, "文字列移動"},
        {103, "文字列削除"},
        {104, "文字列出力角の反転"},
        {105, "文字作成"},
        {111, "文字サイズの一括変更"},
        {112, "高さ入力"},
        {113, "等高線高さ入力"},
        {114, "図形接続"},
        {115, "高さ計算抑制"},
        {117, "図形の自動接続"},
        {118, "条件指定による図形選択"},
        {119, "閉ループ図形の面積計算"},
        {120, "面データから高さ取得"},
        {121, "Z値9999/0/-9999[m]の頂点を高さ補間計算"},
        {128, "折れ線の頂点整理"},
        {144, "折れ線作成/編集"},
        {145, "折れ線切断"},
        {146, "地盤高確認機能"},
        {147, "折れ線のオフセット"},
        {148, "交点挿入"},
        {208, "土層面データ作成"},
        {209, "面データ作成"},
        {210, "面データ削除"},
        {211, "等高線データ作成"},
        {212, "等高線データ削除"},
        {213, "円作成"},
        {214, "現況図切り抜き"},
        {215, "切り抜き領域作成"},
        {216, "円弧作成"},
        {217, "図形延長"},
        {218, "図形トリム"},
        {219, "重複図形削除"},
    }};
    for (const auto& [i, name] : kNames)
        if (i == id)
            return name;
    return nullptr;
}

TLuCmdHistory::TLuCmdHistory(QMenu* AHistoryMenu, QAction* ARepetitionMenu, QObject* parent)
    : QObject(parent), FHistoryMenu(AHistoryMenu), FRepetitionMenu(ARepetitionMenu) {
    setObjectName(QStringLiteral("FCmdHistory"));
}

void TLuCmdHistory::RegCmdButton(int32_t ACmd, QAbstractButton* AButton) {
    FBtnDic[ACmd] = AButton;
}

void TLuCmdHistory::SetCmdHistory(int32_t AToolFlg) {
    const char* n = CmdHistoryName(AToolFlg);
    if (!n || !FHistoryMenu)
        return;
    const QString name = QString::fromUtf8(n);
    const QList<QAction*> items = FHistoryMenu->actions();
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        if (items[i]->text() == name) {
            // Later: the item may be the one being clicked.
            FHistoryMenu->removeAction(items[i]);
            items[i]->deleteLater();
            break;
        }
    auto* item = new QAction(name, FHistoryMenu);
    connect(item, &QAction::triggered, this, [this, item] { ExeCmdHistory(item); });
    const QList<QAction*> now = FHistoryMenu->actions();
    FHistoryMenu->insertAction(now.isEmpty() ? nullptr : now.front(), item);
    while (FHistoryMenu->actions().size() > 3) {
        QAction* last = FHistoryMenu->actions().back();
        FHistoryMenu->removeAction(last);
        last->deleteLater();
    }
    if (FRepetitionMenu) {
        const QString caption = FRepetitionMenu->text();
        const qsizetype blank = caption.indexOf(QLatin1Char(' '));
        FRepetitionMenu->setText((blank < 0 ? caption : caption.left(blank)) + QLatin1Char(' ') + name);
        FRepetitionMenu->setEnabled(true);
    }
    FCmdDic.try_emplace(name, AToolFlg);
    FHistoryMenu->menuAction()->setEnabled(true);
    FHistoryMenu->setEnabled(true);
}

QAbstractButton* TLuCmdHistory::GetCmdHistory(const QString& ACmd) const {
    const auto c = FCmdDic.find(ACmd);
    if (c == FCmdDic.end())
        return nullptr;
    const auto b = FBtnDic.find(c->second);
    return b == FBtnDic.end() ? nullptr : b->second.data();
}

void TLuCmdHistory::ExeCmdHistory(QAction* Sender) {
    if (!Sender)
        return;
    QString text = Sender->text();
    if (const qsizetype blank = text.indexOf(QLatin1Char(' ')); blank >= 0)
        text = text.mid(blank + 1);
    if (text.isEmpty())
        return;
    if (QAbstractButton* b = GetCmdHistory(text))
        b->click();
}

} // namespace kel
