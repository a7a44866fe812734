// Zip archives: names by flag and code page, the Unicode Path field, safe
// extraction, size and CRC checks, and archives exchanged with Debian's
// python3 zipfile, zip and unzip.
#include "engine/gis/ZipFile.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kel;
namespace fs = std::filesystem;

namespace {

// Shift-JIS bytes of "表示" and "表" (0x95 0x5C: the second byte is "\").
const std::string kSjisHyouji = "\x95\x5C\x8E\xA6";
const std::string kSjisHyou = "\x95\x5C";

class ZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("kel_zip_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "out");
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(root, fs::perms::all, ec);
        fs::remove_all(root, ec);
    }
    std::string P(const std::string& n) const { return (root / n).string(); }
    static std::string Slurp(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), {});
    }
    static void Spit(const fs::path& p, const std::string& s) {
        std::ofstream f(p, std::ios::binary);
        f << s;
    }
    static std::string Run(const std::string& cmd, int* rc = nullptr) {
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[4096];
        size_t n;
        while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        const int r = p ? pclose(p) : -1;
        if (rc)
            *rc = r;
        return out;
    }
    // Everything under root except the out folder and the named archives.
    std::vector<std::string> Outside() const {
        std::vector<std::string> r;
        for (const auto& e : fs::directory_iterator(root))
            if (e.path().filename() != "out" && e.path().extension() != ".zip")
                r.push_back(e.path().filename().string());
        return r;
    }
    fs::path root;
};

void Put16(std::string& o, unsigned v) {
    o.push_back(static_cast<char>(v & 0xFF));
    o.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& o, unsigned v) {
    Put16(o, v & 0xFFFF);
    Put16(o, v >> 16);
}

struct RawEntry {
    std::string name;
    std::string data;
    unsigned flag = 0;
    std::string extra;
    long declaredSize = -1; // -1: the data's size
    long crc = -1;          // -1: the data's CRC
    bool deflate = false;
};

// A zip written field by field after the APPNOTE, independently of the
// archive class.
std::string MakeZip(const std::vector<RawEntry>& entries) {
    std::string out, cd;
    for (const RawEntry& e : entries) {
        std::string packed = e.data;
        if (e.deflate) {
            z_stream z{};
            deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
            packed.assign(e.data.size() + 100, '\0');
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(e.data.data()));
            z.avail_in = static_cast<uInt>(e.data.size());
            z.next_out = reinterpret_cast<Bytef*>(packed.data());
            z.avail_out = static_cast<uInt>(packed.size());
            deflate(&z, Z_FINISH);
            packed.resize(z.total_out);
            deflateEnd(&z);
        }
        const unsigned crc =
            e.crc >= 0 ? static_cast<unsigned>(e.crc)
                       : static_cast<unsigned>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                     static_cast<uInt>(e.data.size())));
        const unsigned size = e.declaredSize >= 0 ? static_cast<unsigned>(e.declaredSize)
                                                  : static_cast<unsigned>(e.data.size());
        const unsigned offset = static_cast<unsigned>(out.size());
        std::string common;
        Put16(common, e.flag);
        Put16(common, e.deflate ? 8 : 0);
        Put32(common, (45u << 25) | (1u << 21) | (1u << 16)); // 2025-01-01 00:00
        Put32(common, crc);
        Put32(common, static_cast<unsigned>(packed.size()));
        Put32(common, size);
        Put16(common, static_cast<unsigned>(e.name.size()));
        Put16(common, static_cast<unsigned>(e.extra.size()));
        Put32(out, 0x04034B50);
        Put16(out, 20);
        out += common + e.name + e.extra + packed;
        Put32(cd, 0x02014B50);
        Put16(cd, 20);
        Put16(cd, 20);
        cd += common;
        Put16(cd, 0);
        Put16(cd, 0);
        Put16(cd, 0);
        Put32(cd, 0);
        Put32(cd, offset);
        cd += e.name + e.extra;
    }
    const unsigned cdOffset = static_cast<unsigned>(out.size());
    out += cd;
    Put32(out, 0x06054B50);
    Put32(out, 0);
    Put16(out, static_cast<unsigned>(entries.size()));
    Put16(out, static_cast<unsigned>(entries.size()));
    Put32(out, static_cast<unsigned>(cd.size()));
    Put32(out, cdOffset);
    Put16(out, 0);
    return out;
}

std::string UnicodePathField(const std::string& rawName, const std::string& utf8, bool goodCrc = true) {
    std::string f;
    Put16(f, 0x7075);
    Put16(f, static_cast<unsigned>(5 + utf8.size()));
    f.push_back(1);
    unsigned crc = static_cast<unsigned>(
        crc32(0, reinterpret_cast<const Bytef*>(rawName.data()), static_cast<uInt>(rawName.size())));
    Put32(f, goodCrc ? crc : crc ^ 1u);
    return f + utf8;
}

bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

TEST_F(ZipTest, OursReadByPythonAndUnzipInShiftJis) {
    {
        TZipFile_SJIS z;
        z.Open(P("a.zip"), zmWrite);
        z.Add("hello hello hello hello", "表示/表.txt");
        z.Add("stored", "readme.TXT", 0);
        z.SetComment("コメント");
        z.Close();
    }
    if (HaveTool("python3")) {
        const std::string out =
            Run("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1], metadata_encoding='cp932');"
                "print([(i.filename, i.flag_bits & 0x800, z.read(i).decode()) for i in z.infolist()])\" " +
                P("a.zip"));
        EXPECT_EQ(out, "[('表示/表.txt', 0, 'hello hello hello hello'), ('readme.TXT', 0, 'stored')]\n");
    }
    if (HaveTool("unzip")) {
        int rc = -1;
        const std::string out = Run("unzip -t " + P("a.zip") + " 2>&1", &rc);
        EXPECT_EQ(rc, 0) << out;
        EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
    }
    TZipFile_SJIS r;
    r.Open(P("a.zip"), zmRead);
    ASSERT_EQ(r.FileCount(), 2);
    EXPECT_EQ(r.FileInfo(0).FileName, kSjisHyouji + "/" + kSjisHyou + ".txt");
    EXPECT_EQ(r.FileName(0), "表示/表.txt");
    EXPECT_EQ(r.GetComment(), "コメント");
    EXPECT_EQ(r.Read(1), "stored");
    // "表" ends in 0x5C: separators are sought in the decoded name, so the
    // entry is one folder and one file.
    r.ExtractAll(P("out"));
    EXPECT_EQ(Slurp(root / "out" / "表示" / "表.txt"), "hello hello hello hello");
    EXPECT_EQ(Slurp(root / "out" / "readme.TXT"), "stored");
}

TEST_F(ZipTest, NamesByFlagAndCodePage) {
    if (!HaveTool("python3"))
        GTEST_SKIP();
    // Python flags non-ASCII names as UTF-8.
    Run("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); "
        "z.writestr('データ/点.xml','<a/>');"
        "z.writestr('plain.txt','p'); z.close()\" " +
        P("py.zip"));
    TZipFile_SJIS s;
    s.Open(P("py.zip"), zmRead);
    ASSERT_EQ(s.FileCount(), 2);
    EXPECT_TRUE(s.FileInfo(0).GetUTF8Support());
    EXPECT_EQ(s.FileName(0), "データ/点.xml");
    EXPECT_EQ(s.Read("データ/点.xml"), "<a/>");
    s.Close();
    // Without flag: Shift-JIS in TZipFile_SJIS, code page 437 in the base class.
    const std::string zip = MakeZip({{kSjisHyou + ".txt", "x"}, {"\x80\x81.txt", "y"}});
    TZipFile_SJIS j;
    j.OpenBytes(zip);
    EXPECT_EQ(j.FileName(0), "表.txt");
    TZipFile b;
    b.OpenBytes(zip);
    EXPECT_EQ(b.FileName(1), "Çü.txt");
    EXPECT_EQ(b.FileName(0), "ò\\.txt");
}

TEST_F(ZipTest, InfoZipUnderCLocaleStoresRawShiftJis) {
    if (!HaveTool("zip"))
        GTEST_SKIP();
    fs::create_directories(root / "src");
    Spit(root / "src" / (kSjisHyou + ".xml"), "<gml/>");
    int rc = -1;
    Run("cd " + P("src") + " && LANG=C LC_ALL=C zip -q " + P("iz.zip") + " '" + kSjisHyou + ".xml'", &rc);
    ASSERT_EQ(rc, 0);
    TZipFile_SJIS z;
    z.Open(P("iz.zip"), zmRead);
    ASSERT_EQ(z.FileCount(), 1);
    EXPECT_EQ(z.FileName(0), "表.xml");
    z.Extract("表.xml", P("out"), false);
    EXPECT_EQ(Slurp(root / "out" / "表.xml"), "<gml/>");
}

TEST_F(ZipTest, UnicodePathFieldWithMatchingCrcNamesTheFile) {
    const std::string raw = "old.txt";
    const std::string zip =
        MakeZip({{raw, "1", 0, std::string("\x01\x00\x00\x00", 4) + UnicodePathField(raw, "新.txt")},
                 {"keep.txt", "2", 0, UnicodePathField("keep.txt", "bad.txt", false)}});
    TZipFile_SJIS z;
    z.OpenBytes(zip);
    EXPECT_EQ(z.FileName(0), "old.txt");
    EXPECT_EQ(z.IndexOf("OLD.TXT"), 0);
    z.ExtractAll(P("out"));
    EXPECT_EQ(Slurp(root / "out" / "新.txt"), "1");
    EXPECT_FALSE(fs::exists(root / "out" / "old.txt"));
    EXPECT_EQ(Slurp(root / "out" / "keep.txt"), "2");
    EXPECT_FALSE(fs::exists(root / "out" / "bad.txt"));
}

TEST_F(ZipTest, IndexOfIgnoresOnlyAsciiCase) {
    TZipFile z;
    z.OpenBytes(MakeZip({{"abc.xml", "", 0x800}, {"\xEF\xBD\x81.xml", "", 0x800}}));
    EXPECT_EQ(z.IndexOf("ABC.XML"), 0);
    EXPECT_EQ(z.IndexOf("ａ.xml"), 1);
    EXPECT_EQ(z.IndexOf("Ａ.xml"), -1); // full-width capital A
    try {
        z.Extract("none.xml", P("out"), true);
        FAIL();
    } catch (const EZipException& e) {
        EXPECT_STREQ(e.what(), "指定されたファイルが見つかりません");
    }
}

TEST_F(ZipTest, SubfoldersFolderEntriesAndEmptyFiles) {
    const std::string zip = MakeZip({{"dir/sub/x.xml", "x"}, {"dir/", ""}, {"empty.txt", ""}, {"d2/", ""}});
    TZipFile z;
    z.OpenBytes(zip);
    z.Extract(0, P("out"), false);
    EXPECT_EQ(Slurp(root / "out" / "x.xml"), "x");
    EXPECT_FALSE(fs::exists(root / "out" / "dir"));
    z.Extract(0, P("out"), true);
    EXPECT_EQ(Slurp(root / "out" / "dir" / "sub" / "x.xml"), "x");
    z.Extract(3, P("out"), true);
    EXPECT_TRUE(fs::is_directory(root / "out" / "d2"));
    EXPECT_TRUE(fs::is_empty(root / "out" / "d2"));
    z.Extract(2, P("out"), true);
    EXPECT_TRUE(fs::exists(root / "out" / "empty.txt"));
    EXPECT_EQ(fs::file_size(root / "out" / "empty.txt"), 0u);
}

TEST_F(ZipTest, HostileNamesNeverLeaveTheFolder) {
    const std::vector<std::string> names = {"../evil.txt",  "a/../../evil.txt",
                                            "..\\evil.txt", "/tmp/evil.txt",
                                            "\\evil.txt",   "C:evil.txt",
                                            "c:\\evil.txt", "\\\\server\\share\\evil.txt",
                                            "a/..",         "a/.",
                                            "..",           std::string("a\0b.txt", 7),
                                            "a//",          "./"};
    for (const std::string& n : names) {
        TZipFile z;
        z.OpenBytes(MakeZip({{n, "bad"}}));
        EXPECT_THROW(z.ExtractAll(P("out/in")), EZipException) << n;
    }
    EXPECT_TRUE(Outside().empty());
    EXPECT_FALSE(fs::exists(fs::path("/tmp/evil.txt")) && Slurp("/tmp/evil.txt") == "bad");
    // A folder inside that is a link to outside is not followed.
    fs::create_directories(root / "elsewhere");
    fs::create_directory_symlink(root / "elsewhere", root / "out" / "link");
    TZipFile z;
    z.OpenBytes(MakeZip({{"link/x.txt", "bad"}}));
    EXPECT_ANY_THROW(z.ExtractAll(P("out")));
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    // Nor is a file that is a link.
    fs::create_symlink(root / "elsewhere" / "target", root / "out" / "f.txt");
    TZipFile y;
    y.OpenBytes(MakeZip({{"f.txt", "bad"}}));
    EXPECT_ANY_THROW(y.ExtractAll(P("out")));
    EXPECT_FALSE(fs::exists(root / "elsewhere" / "target"));
    // Harmless dots inside stay inside.
    TZipFile w;
    w.OpenBytes(MakeZip({{"./a/./b.txt", "ok"}}));
    w.ExtractAll(P("out"));
    EXPECT_EQ(Slurp(root / "out" / "a" / "b.txt"), "ok");
}

TEST_F(ZipTest, PythonHostileArchive) {
    if (!HaveTool("python3"))
        GTEST_SKIP();
    Run("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w');"
        "z.writestr(zipfile.ZipInfo('../../py_evil.txt'),'bad'); z.close()\" " +
        P("h.zip"));
    TZipFile z;
    z.Open(P("h.zip"), zmRead);
    ASSERT_EQ(z.FileCount(), 1);
    EXPECT_THROW(z.ExtractAll(P("out/deep")), EZipException);
    EXPECT_FALSE(fs::exists(root.parent_path() / "py_evil.txt"));
    EXPECT_TRUE(Outside().empty());
}

TEST_F(ZipTest, SizesAndCrcAreChecked) {
    const std::string big(1 << 20, 'a');
    struct {
        RawEntry e;
        const char* what;
    } const cases[] = {
        {{"bomb.txt", big, 0, "", 1000, -1, true}, "inflates past its declared size"},
        {{"short.txt", "abcdef", 0, "", 10, -1, true}, "ends before its declared size"},
        {{"crc.txt", "abcdef", 0, "", -1, 1234, true}, "wrong CRC"},
        {{"crc0.txt", "abcdef", 0, "", -1, 1234, false}, "wrong CRC, stored"},
        {{"huge.txt", "x", 0, "", 300 << 20, -1, true}, "declares more than the cap"},
        {{"enc.txt", "x", 1, "", -1, -1, false}, "encrypted"},
    };
    for (const auto& c : cases) {
        TZipFile z;
        z.OpenBytes(MakeZip({c.e}));
        EXPECT_THROW(z.Read(0), EZipException) << c.what;
        EXPECT_THROW(z.ExtractAll(P("out")), EZipException) << c.what;
        EXPECT_FALSE(fs::exists(root / "out" / c.e.name)) << c.what;
    }
    TZipFile ok;
    ok.OpenBytes(MakeZip({{"big.txt", big, 0, "", -1, -1, true}}));
    EXPECT_EQ(ok.Read(0), big);
}

TEST_F(ZipTest, TruncatedAndDamagedArchivesRaiseOnly) {
    const std::string zip = MakeZip({{"a/b.txt", "hello world hello", 0, "", -1, -1, true}, {"c.txt", "c"}});
    for (std::size_t n = 0; n < zip.size(); ++n) {
        TZipFile z;
        try {
            z.OpenBytes(zip.substr(0, n));
            for (std::int32_t i = 0; i < z.FileCount(); ++i)
                z.Read(i);
        } catch (const EKelError&) {
        }
    }
    for (std::size_t i = 0; i < zip.size(); ++i) {
        std::string d = zip;
        d[i] = static_cast<char>(d[i] ^ 0x5A);
        TZipFile z;
        try {
            z.OpenBytes(d);
            for (std::int32_t k = 0; k < z.FileCount(); ++k)
                z.Read(k);
        } catch (const EKelError&) {
        }
    }
}

TEST_F(ZipTest, OpenRulesAndMessages) {
    TZipFile z;
    try {
        z.OpenBytes("");
        FAIL();
    } catch (const EZipException& e) {
        EXPECT_STREQ(e.what(), "ストリームからの読み取りエラー");
    }
    Spit(root / "junk.zip", std::string(70000, 'j'));
    try {
        z.Open(P("junk.zip"), zmRead);
        FAIL();
    } catch (const EZipException& e) {
        EXPECT_STREQ(e.what(), "zip ファイルを読み取る際にエラーが発生しました");
    }
    EXPECT_EQ(z.Mode(), zmClosed);
    EXPECT_FALSE(TZipFile::IsValid(P("junk.zip")));
    EXPECT_FALSE(TZipFile::IsValid(P("missing.zip")));
    try {
        z.FileCount();
        FAIL();
    } catch (const EZipException& e) {
        EXPECT_STREQ(e.what(), "ファイルは開いておく必要があります");
    }
    EXPECT_THROW(z.Open(P("x.zip"), zmClosed), EZipException);
    // An empty file opened for reading and writing is an empty archive to add to.
    Spit(root / "empty.zip", "");
    z.Open(P("empty.zip"), zmReadWrite);
    EXPECT_EQ(z.FileCount(), 0);
    try {
        z.Add("x", "");
        FAIL();
    } catch (const EZipException& e) {
        EXPECT_STREQ(e.what(), "ファイル名は必ず入力してください");
    }
    try {
        z.Add("x", "a.bz2", 12);
        FAIL();
    } catch (const EZipException& e) {
        EXPECT_STREQ(e.what(), "圧縮方法のサポートが登録されていません: BZIP2");
    }
    z.Add("one", "one.txt");
    z.Close();
    EXPECT_TRUE(TZipFile::IsValid(P("empty.zip")));
    // Appending keeps what was there.
    z.Open(P("empty.zip"), zmReadWrite);
    z.Add("two", "two.txt", 0);
    z.Close();
    z.Open(P("empty.zip"), zmRead);
    ASSERT_EQ(z.FileCount(), 2);
    EXPECT_EQ(z.Read("one.txt"), "one");
    EXPECT_EQ(z.Read("two.txt"), "two");
    try {
        z.Add("x", "x.txt");
        FAIL();
    } catch (const EZipException& e) {
        EXPECT_STREQ(e.what(), "ファイルは書き込み用に開いておく必要があります");
    }
}

TEST_F(ZipTest, EntryLimit) {
    TZipFile z;
    z.Open(P("many.zip"), zmWrite);
    for (int i = 0; i < 65535; ++i)
        z.Add("", "f" + std::to_string(i), 0);
    try {
        z.Add("", "last", 0);
        FAIL();
    } catch (const EZipException& e) {
        EXPECT_STREQ(e.what(), "ファイル数の上限を超えました");
    }
    EXPECT_EQ(z.FileCount(), 65535);
    z.Close();
    TZipFile r;
    r.Open(P("many.zip"), zmRead);
    EXPECT_EQ(r.FileCount(), 65535);
    EXPECT_EQ(r.FileName(65534), "f65534");
}

TEST_F(ZipTest, DirectoryRoundTripKeepsTimesAndAttributes) {
    fs::create_directories(root / "tree" / "sub");
    Spit(root / "tree" / "a.txt", "A");
    Spit(root / "tree" / "sub" / "b.txt", "B");
    const auto t = fs::file_time_type::clock::now() - std::chrono::hours(24 * 40);
    fs::last_write_time(root / "tree" / "a.txt", t);
    TZipFile::ZipDirectoryContents(P("tree.zip"), P("tree"));
    TZipFile::ExtractZipFile(P("tree.zip"), P("out"));
    EXPECT_EQ(Slurp(root / "out" / "a.txt"), "A");
    EXPECT_EQ(Slurp(root / "out" / "sub" / "b.txt"), "B");
    const auto back = fs::last_write_time(root / "out" / "a.txt");
    EXPECT_LE(std::chrono::abs(back - t), std::chrono::seconds(2));
}
