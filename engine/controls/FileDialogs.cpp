#include "engine/controls/FileDialogs.h"

#include "engine/controls/MessageDlg.h"
#include "platform/sys/Codec.h"

namespace kel {

const char* const kAnsiUnsafeFileNameMessage =
    "ファイル名、フォルダー名に環境依存文字が含まれています。選択をやり直して下さい。";

bool IsAnsiSafeFileName(const std::string& Name) {
    bool lossy = false;
    AnsiString a = ToAnsi(Name, &lossy);
    return !lossy && FromAnsi(a) == Name;
}

bool ExecuteDlgAnsiSafe(const std::function<bool(std::string& FileName)>& Run) {
    for (;;) {
        std::string name;
        if (!Run(name))
            return false;
        if (IsAnsiSafeFileName(name))
            return true;
        dwaMessageDlg(kAnsiUnsafeFileNameMessage, mtError, {mbOK}, 0);
    }
}

void MergeInitialDir(std::string& InitialDir, std::string& FileName) {
    if (InitialDir.empty() || FileName.empty() || FileName.find_first_of("/\\") != std::string::npos)
        return;
    FileName = InitialDir + (InitialDir.back() == '/' ? "" : "/") + FileName;
    InitialDir.clear();
}

} // namespace kel
