// Measurement result CSV files (engine/rail MeasureCsv.h) read as result
// files: only the reader's own errors; every row handed over lies in a
// section, with a track index from -1 up counting the track headers; the
// fields of any line join to a line that splits back to them.
#include "engine/controls/MessageDlg.h"
#include "engine/rail/MeasureCsv.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/KelError.h"

namespace {

using namespace kel;

class TNoDialogs : public IMessageDialogs {
public:
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest&) override { return mrOk; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TNoDialogs dialogs;
    SetMessageDialogs(&dialogs);
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t last = -1;
    try {
        TERCsvFile::LoadERCSVText(text, "乗降場-離れ・高さ",
                                  [&](int32_t t, const std::string&, const std::string&, const std::string&,
                                      const std::string&, const std::string&, const std::string&,
                                      const std::string&) {
                                      KEL_FUZZ_CHECK(t >= last);
                                      last = t;
                                  });
    } catch (const EKelError&) {
    }
    TERCsvFile f;
    f.BeginReadText(text);
    for (int n = 0; !f.IsEof() && n < 10000; ++n) {
        const std::vector<std::string> fields = f.ReadLine();
        if (fields.empty())
            continue;
        KEL_FUZZ_CHECK(SplitCsvLine(JoinCsvLine(fields)) == fields);
    }
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    out.push_back(
        "\xEF\xBB\xBF乗降場-離れ・高さ\r\n6677\r\n**軌道,上り線\r\n,0k000.000,1.0,2.0,3.0\r\n"
        "**計測位置\r\nP1,0k120.000,1.0,2.0,3.0,0.6,0.8,縁端,1.5,0.92,,,x\r\n**ホーム縁端\r\nE,1\r\n");
    out.push_back("乗降場-離れ・高さ\n6670\n\"a,\"\"b\",c\n");
}

} // namespace kel::fuzz
