#include "engine/rail/MeasureCsv.h"

#include "engine/controls/MessageDlg.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include <unistd.h>

namespace kel {
namespace {

// Records the messages shown instead of showing them.
class TRecordedMessages : public IMessageDialogs {
public:
    TRecordedMessages() { FOld = SetMessageDialogs(this); }
    ~TRecordedMessages() override { SetMessageDialogs(FOld); }
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest& R) override {
        Shown.push_back(R.Msg);
        Types.push_back(R.DlgType);
        return mrOk;
    }
    std::vector<std::string> Shown;
    std::vector<TMsgDlgType> Types;

private:
    IMessageDialogs* FOld = nullptr;
};

struct Row {
    int32_t track;
    std::string name, f1, f9, f13;
};

std::vector<Row> Load(const std::string& text, const std::string& id, bool* read = nullptr) {
    std::vector<Row> rows;
    const bool r = TERCsvFile::LoadERCSVText(
        text, id,
        [&](int32_t t, const std::string& n, const std::string& f1, const std::string& f9, const std::string&,
            const std::string&, const std::string&, const std::string& f13) {
            rows.push_back({t, n, f1, f9, f13});
        });
    if (read)
        *read = r;
    return rows;
}

TEST(MeasureCsv, NumberTexts) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {
        {1, "1.0"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {123456.789, "123456.789"},
        {1.0 / 3, "0.333333333333333"},
        {-45678.123456789012, "-45678.123456789"},
        {1e15, "1000000000000000.0"},
        {0, "0.0"},
        {std::numeric_limits<double>::quiet_NaN(), "0.0"},
        {-std::numeric_limits<double>::infinity(), "0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvNumberText(c.v), c.text) << c.v;
}

TEST(MeasureCsv, FieldsSplitAndJoin) {
    struct Case {
        std::vector<std::string> fields;
        const char* line;
    };
    const Case cases[] = {
        {{"a", "b", ""}, "a,b,"},
        {{"x,y", "say \"hi\"", " pad"}, "\"x,y\",\"say \"\"hi\"\"\",\" pad\""},
        {{"駅構内", "12.5"}, "駅構内,12.5"},
        {{""}, "\"\""},
        {{"", ""}, ","},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JoinCsvLine(c.fields), c.line);
        if (*c.line) {
            EXPECT_EQ(SplitCsvLine(c.line), c.fields) << c.line;
        }
    }
    EXPECT_TRUE(SplitCsvLine("").empty());
}

TEST(MeasureCsv, ResultRowsBySection) {
    TRecordedMessages msgs;
    const std::string text = "\xEF\xBB\xBF"
                             "乗降場-離れ・高さ\r\n6677\r\n"
                             "\r\n"
                             "**計測位置\r\n"
                             "A,1,2,3,4,5,6,7,8,9a,10a,11a,12a,13a\r\n"
                             "**軌道,上り線\r\n"
                             ",0k000.000,1,2,3\r\n"
                             "**計測位置\r\n"
                             "B,2\r\n"
                             "**ホーム縁端\r\n"
                             "C,3,4\r\n"
                             "**軌道\r\n"
                             "**計測位置\r\n"
                             "*,4,,,,,,,,x9\r\n";
    bool read = false;
    const std::vector<Row> rows = Load(text, "乗降場-離れ・高さ", &read);
    EXPECT_TRUE(read);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].track, -1); // before any track header
    EXPECT_EQ(rows[0].name, "");
    EXPECT_EQ(rows[0].f1, "1");
    EXPECT_EQ(rows[0].f9, "9a");
    EXPECT_EQ(rows[0].f13, "13a");
    EXPECT_EQ(rows[1].track, 0);
    EXPECT_EQ(rows[1].name, "上り線");
    EXPECT_EQ(rows[1].f1, "2"); // cell 1, the station text
    EXPECT_EQ(rows[1].f9, "");  // a row of two fields
    EXPECT_EQ(rows[2].track, 1);
    EXPECT_EQ(rows[2].name, "");
    EXPECT_EQ(rows[2].f1, "4"); // a single "*" is no header
    EXPECT_EQ(rows[2].f9, "x9");
    EXPECT_TRUE(msgs.Shown.empty());
}

TEST(MeasureCsv, HeadsTitlesAndStructure) {
    TRecordedMessages msgs;
    // The title compares without case.
    bool read = false;
    EXPECT_EQ(Load("Platform-H\n6670\n**計測位置\nP,1,,,,,,,5\n", "platform-h", &read).size(), 1u);
    EXPECT_TRUE(read);
    // Another title: the message, nothing read.
    EXPECT_TRUE(Load("他の計測\n6670\n**計測位置\nP,1\n", "乗降場-離れ・高さ", &read).empty());
    EXPECT_FALSE(read);
    ASSERT_EQ(msgs.Shown.size(), 1u);
    EXPECT_EQ(msgs.Shown[0], "他の計測の計測結果は読み込めません");
    EXPECT_EQ(msgs.Types[0], mtError);
    // Without its two head lines: passed over silently.
    EXPECT_TRUE(Load("only one line\n", "x", &read).empty());
    EXPECT_FALSE(read);
    EXPECT_TRUE(Load("", "x", &read).empty());
    EXPECT_EQ(msgs.Shown.size(), 1u);
    // A body that does not open with a header.
    try {
        Load("T\n6670\n*,1,2\n", "T");
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "計測結果CSV構造エラー");
    }
    TERCsvFile f;
    try {
        f.IsEof();
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "Readモード中のみ使用可能");
    }
}

TEST(MeasureCsv, WrittenFileIsUtf8WithBomAndCrLf) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ercsv-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string name = (dir / "計測.csv").string();
    {
        TERCsvFile w;
        w.BeginWrite(name);
        w.WriteCsvHead("乗降場-離れ・高さ", 9);
        w.WriteLine({"**計測位置"});
        w.WriteLine({"P1", "0k120.000", CsvNumberText(-12345.678), CsvNumberText(0.25), "a,b", "say \"x\""});
        w.EndWrite();
    }
    std::ifstream in(name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0);
    EXPECT_NE(bytes.find("乗降場-離れ・高さ\r\n6677\r\n**計測位置\r\n"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    TERCsvFile r;
    r.BeginRead(name);
    std::string id;
    int32_t axis = 0;
    ASSERT_TRUE(r.ReadCsvHead(id, axis));
    EXPECT_EQ(id, "乗降場-離れ・高さ");
    EXPECT_EQ(axis, 6677);
    EXPECT_EQ(r.ReadLine(), std::vector<std::string>{"**計測位置"});
    EXPECT_EQ(r.ReadLine(),
              (std::vector<std::string>{"P1", "0k120.000", "-12345.678", "0.25", "a,b", "say \"x\""}));
    EXPECT_TRUE(r.IsEof());
    r.EndRead();
    // Python's csv module reads the same cells.
    if (std::system("python3 -c 'import csv' >/dev/null 2>&1") == 0) {
        const std::string cmd = "python3 -c \"import csv,sys; "
                                "r=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline='')));"
                                "sys.exit(0 if r[1]==['6677'] and "
                                "r[3]==['P1','0k120.000','-12345.678','0.25','a,b','say \\\"x\\\"'] "
                                "else 1)\" '" +
                                name + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kel
