/*
 * Wraps two library entry points so that an error raised inside ends as a null or false result for
 * the host. The surface export passes its arguments to a local function that checks them, fills a
 * maker and has it write the files.
 */
#include "engine/subeditors/SubEditorExports.h"

#include "engine/subeditors/CreateJbdTin.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

using namespace kel;

namespace {

bool CreateJbdTin(const char16_t* FileName, const char16_t* Title, TTeskSYU* Syu, TJBDItem* JbdItem,
                  double W_L, double W_R) {
    if (!FileName || !*FileName || !JbdItem || !Syu)
        throw EKelError("ファイル名、線形またはボーリングデータがありません");
    TCreateJbdTin maker;
    maker.SetData(Syu, *JbdItem, W_L, W_R);
    std::string error;
    // Only the title may be missing; it then becomes an empty string.
    if (!maker.SaveToFile(Utf16ToUtf8(FileName), Title ? Utf16ToUtf8(Title) : std::string(), &error))
        throw EInOutError(error);
    return true;
}

} // namespace

IRvPolylineList* brelCreatePolylineList() {
    return CBoundary<IRvPolylineList*>(nullptr, [] { return TRvPolylineList::Create(); });
}

bool brelCreateJbdTin(const char16_t* FileName, const char16_t* Title, TTeskSYU* Syu, TJBDItem* JbdItem,
                      double W_L, double W_R) {
    return CBoundary(false, [&] { return CreateJbdTin(FileName, Title, Syu, JbdItem, W_L, W_R); });
}
