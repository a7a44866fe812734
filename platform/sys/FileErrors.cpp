#include "platform/sys/FileErrors.h"

#include <cerrno>
#include <cstring>

namespace kel {

std::string OsErrorText(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EISDIR:
        return "アクセスが拒否されました。";
    case ENOENT:
        return "指定されたパスが見つかりません。";
    case ENOTDIR:
        return "ディレクトリ名が無効です。";
    case ENOSPC:
    case EDQUOT:
        return "ディスクに十分な空き領域がありません。";
    case EFBIG:
        return "ファイルのサイズが大きすぎるため、操作を完了できません。";
    case EROFS:
        return "メディアは書き込み禁止になっています。";
    case EEXIST:
        return "既に存在するファイルを作成することはできません。";
    case ENAMETOOLONG:
        return "ファイル名または拡張子が長すぎます。";
    case EMFILE:
    case ENFILE:
        return "開いているファイルが多すぎます。";
    case EAGAIN:
        return "プロセスはファイルにアクセスできません。別のプロセスが使用中です。";
    case EIO:
        return "I/O デバイス エラーが発生しました。";
    case ELOOP:
        return "シンボリック リンクの階層が深すぎます。";
    default:
        break;
    }
    return "システム エラー " + std::to_string(err) + " (" + std::strerror(err) + ")";
}

namespace {

std::string FileText(const std::string& name, const char* what, int err) {
    std::string s = "ファイル \"" + name + "\" " + what;
    if (err != 0)
        s += OsErrorText(err);
    return s;
}

} // namespace

std::string CannotCreateFileText(const std::string& name, int err) {
    return FileText(name, "を作成できません。", err);
}

std::string CannotOpenFileText(const std::string& name, int err) {
    return FileText(name, "を開けません。", err);
}

std::string CannotReadFileText(const std::string& name, int err) {
    return FileText(name, "を読み取れません。", err);
}

std::string CannotWriteFileText(const std::string& name, int err) {
    return FileText(name, "に書き込めません。", err);
}

} // namespace kel
