#include "core/base/XMLDocument.h"

#include "core/base/Stream.h"
#include "platform/sys/Codec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

using namespace kel;

namespace {

std::string TempPath(const std::string& name) {
    auto dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "xml";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::u16string U16(std::string_view s) {
    return Utf8ToUtf16(s);
}

} // namespace

TEST(XMLDocument, EmptyDocumentGainsDeclaration) {
    auto doc = CreateEmptyXMLDocument("1.0");
    EXPECT_TRUE(doc->Active());
    ASSERT_EQ(doc->ChildNodes()->Count(), 1);
    EXPECT_EQ(doc->ChildNodes()->Get(0)->NodeType(), ntProcessingInstr);
    EXPECT_EQ(doc->Version(), "1.0");
    EXPECT_EQ(doc->Encoding(), "");
    doc->SetEncoding("UTF-8");
    EXPECT_EQ(doc->ChildNodes()->Get(0)->Text(), "version=\"1.0\" encoding=\"UTF-8\"");
    EXPECT_FALSE(doc->DocumentElement()); // only a declaration
    doc->AddChild("Root");
    std::string bytes;
    doc->SaveToXML(bytes);
    EXPECT_EQ(bytes, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root/>\r\n");
}

TEST(XMLDocument, DeclarationAddedToABuiltListHasTheDocumentNodeAsParent) {
    auto doc = CreateEmptyXMLDocument();
    auto root = doc->AddChild("Root"); // builds the document node's child list
    doc->SetVersion("1.0");
    ASSERT_EQ(doc->ChildNodes()->Count(), 2);
    auto decl = doc->ChildNodes()->Get(0);
    EXPECT_EQ(decl->NodeName(), "xml");
    ASSERT_TRUE(decl->ParentNode());
    EXPECT_EQ(decl->ParentNode().get(), doc->Node().get());
    EXPECT_EQ(decl->NextSibling().get(), root.get());
    EXPECT_EQ(root->PreviousSibling().get(), decl.get());
}

TEST(XMLDocument, DocumentElementAfterLeadingComment) {
    auto doc = LoadXMLData("<?xml version=\"1.0\"?><!-- made by hand --><Root a=\"1\"/><!-- tail -->");
    auto root = doc->DocumentElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->NodeName(), "Root");
    EXPECT_EQ(doc->ChildNodes()->Count(), 4);
    doc->SetDocumentElement(doc->CreateElement("Other", ""));
    EXPECT_EQ(doc->DocumentElement()->NodeName(), "Other");
    EXPECT_EQ(doc->ChildNodes()->Count(), 4);
}

TEST(XMLDocument, ParseErrorCarriesLineColumnAndSource) {
    auto doc = TXMLDocument::Create();
    std::string bad = "<?xml version=\"1.0\"?>\n<root>\n  <a>text</b>\n</root>";
    try {
        doc->LoadFromXML(std::string_view(bad));
        FAIL();
    } catch (const EDOMParseError& e) {
        EXPECT_EQ(e.Line, 3);
        EXPECT_EQ(e.SrcText, "  <a>text</b>");
        EXPECT_GT(e.LinePos, 1);
        std::string msg = e.what();
        EXPECT_EQ(msg, e.Reason + "\r\n行: 3\r\n  <a>text</b>");
        EXPECT_NE(e.Reason.find("列 " + std::to_string(e.LinePos)), std::string::npos);
    }
    EXPECT_FALSE(doc->Active());
    // The source line is cut at 40 characters (characters, not bytes).
    std::string longLine = "<r>" + std::string(20, 'x');
    for (int i = 0; i < 30; ++i)
        longLine += "あ";
    longLine += "</q>";
    try {
        doc->LoadFromXML(std::string_view(longLine));
        FAIL();
    } catch (const EDOMParseError& e) {
        EXPECT_EQ(
            e.SrcText, "<r>" + std::string(20, 'x') + [] {
                std::string s;
                for (int i = 0; i < 17; ++i)
                    s += "あ";
                return s;
            }());
    }
    EXPECT_THROW(doc->LoadFromXML(std::string_view("")), EDOMParseError);
}

TEST(XMLDocument, ShiftJisDocumentLoadsAndSavesAsUtf8) {
    std::string utf8 = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><路線 名前=\"本線\">測点</路線>";
    std::string sjis = ConvertEncoding(utf8, "UTF-8", "CP932");
    ASSERT_NE(sjis, utf8);
    auto path = TempPath("sjis.xml");
    WriteFile(path, sjis);
    auto doc = CreateXMLDocumentFromFile(path);
    EXPECT_EQ(doc->Encoding(), "Shift_JIS");
    auto root = doc->DocumentElement();
    EXPECT_EQ(root->NodeName(), "路線");
    EXPECT_EQ(std::get<std::string>(root->AttributeValue("名前")), "本線");
    EXPECT_EQ(root->Text(), "測点");
    auto out = TempPath("sjis-out.xml");
    doc->SaveToFile(out);
    EXPECT_EQ(ReadFile(out),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<路線 名前=\"本線\">測点</路線>\r\n");
    EXPECT_FALSE(doc->Modified());
    // Other code pages iconv knows.
    std::string euc =
        ConvertEncoding("<?xml version='1.0' encoding='EUC-JP'?><a>日本</a>", "UTF-8", "EUC-JP");
    EXPECT_EQ(LoadXMLData(euc)->DocumentElement()->Text(), "日本");
    EXPECT_THROW(LoadXMLData("<?xml version='1.0' encoding='no-such-code-page'?><a/>"), EXMLDocError);
}

TEST(XMLDocument, BytesThatAreNotUtf8AreAParseError) {
    // Code-page bytes in a document that declares no other encoding never
    // reach the tree, so nothing saved from it can be other than UTF-8.
    struct Case {
        std::string xml;
        int line, column;
    } cases[] = {
        {ConvertEncoding("<?xml version=\"1.0\"?>\n<r a=\"本線\"/>", "UTF-8", "CP932"), 2, 7},
        {"<r>\n<t>ok \xE6\xB8\xAC \xE6\xB8</t></r>", 2, 9}, // cut-off sequence
        {"<r>\xED\xA0\x80</r>", 1, 4},                      // a surrogate
        {"<r>\xC0\xAF</r>", 1, 4},                          // overlong "/"
        // Behind long runs of ASCII, and behind a character that follows one.
        {"<r>" + std::string(100, 'a') + "\xFF</r>", 1, 104},
        {"<r>\n" + std::string(70, 'b') + "\xE6\xB8\xAC" + std::string(40, 'c') + "\x80</r>", 2, 112},
        {"<r>" + std::string(61, 'd') + "\xE6\xB8\xAC\xED\xA0\x80</r>", 1, 66},
    };
    for (const auto& c : cases) {
        try {
            LoadXMLData(c.xml);
            ADD_FAILURE() << c.xml;
        } catch (const EDOMParseError& e) {
            EXPECT_EQ(e.Line, c.line) << c.xml;
            EXPECT_EQ(e.LinePos, c.column) << c.xml;
        }
    }
    // The message: the reason with its column, the line, the line's first 40 characters.
    try {
        LoadXMLData("<r>" + std::string(100, 'a') + "\xFF</r>");
        ADD_FAILURE();
    } catch (const EDOMParseError& e) {
        EXPECT_STREQ(
            e.what(),
            ("UTF-8 として無効なバイトがあります (列 104)\r\n行: 1\r\n<r>" + std::string(37, 'a')).c_str());
    }
    // U+FFFD itself is a character like any other.
    EXPECT_EQ(LoadXMLData("<r>\xEF\xBF\xBD</r>")->DocumentElement()->Text(), "\xEF\xBF\xBD");
}

TEST(XMLDocument, UnicodeTextDropsOnlyTheEncodingItem) {
    struct Case {
        const char* in;
        const char* declAfter;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a/>", "version=\"1.0\""},
        {"<?xml version='1.0' encoding = 'x-sjis' standalone='yes'?><a/>",
         "version=\"1.0\" standalone=\"yes\""},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", "version=\"1.0\" encoding=\"UTF-16\""},
        // A short value must not eat the items after it.
        {"<?xml version=\"1.0\" encoding=\"A\" standalone=\"no\"?><a/>", "version=\"1.0\" standalone=\"no\""},
    };
    for (const auto& c : cases) {
        auto doc = TXMLDocument::Create();
        doc->LoadFromXML(std::u16string_view(U16(c.in)));
        EXPECT_EQ(doc->ChildNodes()->Get(0)->Text(), c.declAfter) << c.in;
    }
    // "encoding" in content is left alone.
    auto doc = TXMLDocument::Create();
    doc->LoadFromXML(std::u16string_view(U16("<?xml version=\"1.0\"?><a encoding=\"Shift_JIS\">x</a>")));
    EXPECT_EQ(std::get<std::string>(doc->DocumentElement()->AttributeValue("encoding")), "Shift_JIS");
    EXPECT_THROW(doc->Refresh(), EXMLDocError);
    EXPECT_FALSE(doc->Active());
}

TEST(XMLDocument, Utf16DocumentSavesAsUtf8) {
    std::u16string text = U16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>ü</a>");
    std::string bytes("\xFF\xFE", 2);
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    auto doc = LoadXMLData(bytes);
    EXPECT_EQ(doc->Encoding(), "UTF-16");
    std::string out;
    doc->SaveToXML(out);
    EXPECT_EQ(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>ü</a>\r\n");
    EXPECT_EQ(DetectEncoding(out), xetUTF_8Like);
    // Without a byte-order mark as well.
    EXPECT_EQ(LoadXMLData(bytes.substr(2))->DocumentElement()->Text(), "ü");
}

TEST(XMLDocument, EncodingDetectionTable) {
    struct Case {
        std::string bytes;
        TXMLEncodingType type;
    } cases[] = {
        {std::string("\x00\x00\xFE\xFF", 4), xetUCS_4BE},
        {std::string("\xFF\xFE\x00\x00", 4), xetUCS_4LE},
        {std::string("\x00\x3C\x00\x3F", 4), xetUTF_16BELike},
        {std::string("\x3C\x00\x3F\x00", 4), xetUTF_16LELike},
        {"<?xml", xetUTF_8Like},
        {std::string("\xEF\xBB\xBF<a>", 6), xetUTF_8},
        {std::string("ab\xFE\xFF\x00\x00", 6), xetUCS_4Order3412}, // table first
        {"<a/>", xetUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetectEncoding(c.bytes), c.type);
}

// A reference to an external entity is refused: nothing is read from
// outside, and nothing is silently left as literal text either.
TEST(XMLDocument, ExternalEntitiesAreNeverRead) {
    auto secret = TempPath("secret.txt");
    WriteFile(secret, "TOP-SECRET-CONTENT");
    std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file://" + secret +
                      "\">]>\n<r><v>&xxe;</v><w a=\"&xxe;\"/></r>";
    for (TParseOptions options : {TParseOptions(0), TParseOptions(poResolveExternals)}) {
        auto doc = TXMLDocument::Create();
        doc->SetParseOptions(options);
        try {
            doc->LoadFromXML(std::string_view(xml));
            ADD_FAILURE() << "loaded";
        } catch (const EDOMParseError& e) {
            EXPECT_NE(e.Reason.find("&xxe;"), std::string::npos) << e.Reason;
            EXPECT_EQ(std::string(e.what()).find("TOP-SECRET"), std::string::npos);
            EXPECT_EQ(e.Line, 3);
        }
        EXPECT_FALSE(doc->Active());
    }
    // Declared but never used, it does no harm.
    auto unused = LoadXMLData("<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file://" + secret + "\">]><r>x</r>");
    EXPECT_EQ(unused->DocumentElement()->Text(), "x");
}

// Exponential entities are refused once their expansion passes the bound,
// long before it would fill memory.
TEST(XMLDocument, EntityBombIsRefusedQuickly) {
    struct Case {
        const char* what;
        const char* value; // the innermost entity's text
    } cases[] = {{"laughs", "lol"}, {"empty", ""}};
    for (const Case& c : cases) {
        std::string xml =
            std::string("<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"") + c.value + "\">\n";
        for (int i = 1; i <= 9; ++i) {
            xml += "<!ENTITY lol" + std::to_string(i) + " \"";
            for (int k = 0; k < 10; ++k)
                xml += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
            xml += "\">\n";
        }
        xml += "]>\n<lolz a=\"&lol9;\">&lol9;</lolz>";
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_THROW(LoadXMLData(xml), EDOMParseError) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5)) << c.what;
    }
}

// Internal entities of the internal subset are expanded as an XML processor
// expands them, in content and in attribute values; the saved document
// holds the expanded text and loads again to the same values.
TEST(XMLDocument, InternalEntitiesAreExpanded) {
    const std::string xml =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE r [\n"
        "  <!ENTITY co \"Kel &amp; Co\">\n"
        "  <!ENTITY full \"&co; Ltd\">\n"
        "  <!ENTITY el \"<b>x</b>\">\n"
        "  <!ENTITY q 'say \"hi\"'>\n"
        "  <!ENTITY amp2 \"&#38;#38;\">\n"
        "  <!ENTITY co \"second declarations are ignored\">\n"
        "  <!-- <!ENTITY co \"nor comments\"> -->\n"
        "]>\n"
        "<r a=\"&full;\" b=\"&q;\" c='&q;'>&co;|&el;|&amp2;<!-- &co; --><![CDATA[&co;]]><?pi &co;?></r>";
    auto check = [](const IXMLDocumentPtr& doc) {
        IXMLNodePtr r = doc->DocumentElement();
        ASSERT_TRUE(r);
        EXPECT_EQ(XmlVarToText(r->AttributeValue("a")), "Kel & Co Ltd");
        EXPECT_EQ(XmlVarToText(r->AttributeValue("b")), "say \"hi\"");
        EXPECT_EQ(XmlVarToText(r->AttributeValue("c")), "say \"hi\"");
        IXMLNodeListPtr k = r->ChildNodes();
        ASSERT_EQ(k->Count(), 6);
        EXPECT_EQ(k->Get(0)->Text(), "Kel & Co|");
        EXPECT_EQ(k->Get(1)->NodeName(), "b");
        EXPECT_EQ(k->Get(1)->Text(), "x");
        EXPECT_EQ(k->Get(2)->Text(), "|&");
        EXPECT_EQ(k->Get(3)->Text(), " &co; ");
        EXPECT_EQ(k->Get(4)->Text(), "&co;");
        EXPECT_EQ(k->Get(5)->NodeType(), ntProcessingInstr);
    };
    auto doc = LoadXMLData(xml);
    check(doc);
    std::string saved;
    doc->SaveToXML(saved);
    EXPECT_EQ(saved.find("&amp;co;"), std::string::npos);
    check(LoadXMLData(saved));
    // The same from Unicode text.
    auto wide = TXMLDocument::Create();
    wide->LoadFromXML(Utf8ToUtf16(xml));
    check(wide);
}

// What cannot be expanded safely is refused with the reason and the line of
// the reference, never kept as literal text.
TEST(XMLDocument, EntitiesThatCannotBeExpandedAreRefused) {
    struct Case {
        const char* what;
        const char* xml;
        const char* inReason;
    } cases[] = {
        {"undeclared", "<r>\n&nope;</r>", "&nope;"},
        {"undeclared in an attribute", "<r a='&nope;'/>", "&nope;"},
        {"recursive", "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"x&a;\">]><r>&a;</r>", "&a;"},
        {"markup in an attribute", "<!DOCTYPE r [<!ENTITY e \"<b/>\">]><r a=\"&e;\"/>", "<"},
        {"parameter entity in a value", "<!DOCTYPE r [<!ENTITY e \"%p;\">]><r>&e;</r>", ""},
        {"declared after an unread parameter entity", "<!DOCTYPE r [%p;<!ENTITY e \"x\">]><r>&e;</r>", "&e;"},
    };
    for (const Case& c : cases) {
        try {
            LoadXMLData(c.xml);
            ADD_FAILURE() << c.what;
        } catch (const EDOMParseError& e) {
            EXPECT_NE(e.Reason.find(c.inReason), std::string::npos) << c.what << ": " << e.Reason;
        }
    }
    try {
        LoadXMLData("<r>\n&nope;</r>");
    } catch (const EDOMParseError& e) {
        EXPECT_EQ(e.Line, 2);
        EXPECT_EQ(e.LinePos, 1);
    }
    // Predefined entities, character references and a bare ampersand are the parser's.
    auto doc = LoadXMLData("<r a='&lt;&#x41;'>&amp;&gt;&#66;</r>");
    EXPECT_EQ(XmlVarToText(doc->DocumentElement()->AttributeValue("a")), "<A");
    EXPECT_EQ(doc->DocumentElement()->Text(), "&>B");
}

// A character reference beyond U+10FFFF, to a surrogate or to NUL names no
// character: refused where it stands, in text and in attributes, so nothing
// saved is other than UTF-8. Those of comments and CDATA are no references.
TEST(XMLDocument, CharacterReferencesOutsideUnicodeAreRefused) {
    const struct {
        const char* xml;
        int column;
    } bad[] = {
        {"<r>&#x46666661;</r>", 4},
        {"<r>ab&#x110000;</r>", 6},
        {"<r a='&#xD800;'/>", 7},
        {"<r>&#57343;</r>", 4}, // U+DFFF
        {"<r>&#0;</r>", 4},
        {"<r>&#99999999999999999999;</r>", 4},
        // A comment's opener inside an attribute value opens no comment.
        {"<r a=\"&#x<!--;\">&#x110000;</r>", 17},
    };
    for (const auto& c : bad) {
        try {
            LoadXMLData(c.xml);
            ADD_FAILURE() << c.xml;
        } catch (const EDOMParseError& e) {
            EXPECT_EQ(e.LinePos, c.column) << c.xml;
            EXPECT_NE(e.Reason.find("文字参照"), std::string::npos) << e.Reason;
        }
    }
    // The edges of the range, and look-alikes in comments and CDATA.
    auto doc = LoadXMLData("<r a='&#x10FFFF;'><!-- &#x110000; --><t>&#xFFFD;&#xE000;</t>"
                           "<c><![CDATA[&#xD800;]]></c></r>");
    EXPECT_EQ(XmlVarToText(doc->DocumentElement()->AttributeValue("a")), "\xF4\x8F\xBF\xBF");
    EXPECT_EQ(doc->DocumentElement()->ChildNodes()->Get(1)->Text(), "\xEF\xBF\xBD\xEE\x80\x80");
    EXPECT_EQ(doc->DocumentElement()->ChildNodes()->Get(2)->Text(), "&#xD800;");
    // What loads saves to a document that loads again.
    std::string saved;
    doc->SaveToXML(saved);
    EXPECT_NO_THROW(LoadXMLData(saved));
}

// A text of white space only written as character references (or set by
// the node calls) is written back as references: raw, the next load drops
// it. Load, save, load, save keeps the text and the bytes.
TEST(XMLDocument, WhiteSpaceTextComesBackAfterASave) {
    const struct {
        const char* xml;
        const char* text;
        const char* saved;
    } cases[] = {
        {"<r>&#9;</r>", "\t", "<r>&#9;</r>\r\n"},
        {"<r a=\"1\"><b>&#32;&#10;</b><c>x</c></r>", " \n", "<r a=\"1\"><b>&#32;&#10;</b><c>x</c></r>\r\n"},
        {"<r>\n  <b>t</b>\n</r>", nullptr, "<r><b>t</b></r>\r\n"}, // raw blanks stay dropped
        {"<r><b>a&#13;&lt;b</b></r>", "a\r<b",
         "<r><b>a&#13;&lt;b</b></r>\r\n"},                              // a carriage return in a text
        {"<r><r>&#9;</r>&#9;</r>", "\t", "<r><r>&#9;</r>&#9;</r>\r\n"}, // beside an element too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        auto doc = LoadXMLData(c.xml);
        std::string saved, again;
        doc->SaveToXML(saved);
        EXPECT_EQ(saved, c.saved);
        auto doc2 = LoadXMLData(saved);
        doc2->SaveToXML(again);
        EXPECT_EQ(again, saved);
        if (c.text) {
            auto first = doc2->DocumentElement()->ChildNodes()->Get(0);
            EXPECT_EQ(first->Text(), c.text);
        }
    }
    // Built through the node calls.
    auto built = CreateEmptyXMLDocument("1.0");
    built->AddChild("root")->AddChild("v")->SetText("\t \t");
    std::string saved;
    built->SaveToXML(saved);
    EXPECT_EQ(LoadXMLData(saved)->DocumentElement()->ChildNodes()->Get(0)->Text(), "\t \t");
}

// The declaration's pseudo-attributes are matched by whole names: a longer
// attribute name holding "encoding" is not the encoding, so what the layer
// saved loads again.
TEST(XMLDocument, DeclarationItemsAreWholeNames) {
    for (const char* decl :
         {"<?xml version=\"1.0\" encodingT=\"bogus\"?>", "<?xml version=\"1.0\" xencoding=\"bogus\"?>"}) {
        const std::string xml = std::string(decl) + "<r>\xE8\xB7\xAF</r>";
        auto doc = LoadXMLData(xml);
        EXPECT_EQ(doc->DocumentElement()->Text(), "\xE8\xB7\xAF") << decl;
        EXPECT_EQ(doc->Encoding(), "") << decl;
        auto wide = TXMLDocument::Create();
        wide->LoadFromXML(Utf8ToUtf16(xml));
        std::string saved;
        wide->SaveToXML(saved);
        EXPECT_EQ(LoadXMLData(saved)->DocumentElement()->Text(), "\xE8\xB7\xAF") << decl;
    }
    // Blanks around '=' still name the encoding.
    const std::string sjis = "<?xml version=\"1.0\" encoding = 'Shift_JIS'?><r>\x98\x48</r>";
    EXPECT_EQ(LoadXMLData(sjis)->DocumentElement()->Text(), "\xE8\xB7\xAF");
}

// The layer's failures speak the system's words: parse errors give their
// reason in Japanese, validation asked of this DOM and node kinds it cannot
// hold raise the system's messages.
TEST(XMLDocument, MessagesAreTheSystems) {
    struct Case {
        const char* xml;
        const char* reason;
    } cases[] = {
        {"<r><a></b></r>", "終了タグが開始タグと一致しません"},
        {"<r a=1/>", "属性が正しくありません"},
        {"<r><!-- x </r>", "コメントが正しくありません"},
        {"", "文書要素がありません"},
        {"<a/><b/>", "文書要素が二つ以上あります"},
    };
    for (const Case& c : cases) {
        try {
            LoadXMLData(c.xml);
            ADD_FAILURE() << c.xml;
        } catch (const EDOMParseError& e) {
            EXPECT_EQ(e.Reason.rfind(c.reason, 0), 0u) << c.xml << ": " << e.Reason;
        }
    }
    auto doc = TXMLDocument::Create();
    doc->SetParseOptions(poValidateOnParse);
    try {
        doc->LoadFromXML(std::string_view("<r/>"));
        ADD_FAILURE();
    } catch (const EXMLDocError& e) {
        EXPECT_STREQ(e.what(), "DOM 実装は IDOMParseOptions をサポートしていません");
    }
    auto empty = CreateEmptyXMLDocument();
    for (TNodeType t : {ntEntityRef, ntDocFragment}) {
        try {
            empty->CreateNode("x", t);
            ADD_FAILURE() << t;
        } catch (const EXMLDocError& e) {
            EXPECT_STREQ(e.what(), "無効なノードタイプ");
        }
    }
    try {
        LoadXMLData("<?xml version=\"1.0\" encoding=\"no-such-code\"?><r/>");
        ADD_FAILURE();
    } catch (const EXMLDocError& e) {
        EXPECT_NE(std::string(e.what()).find("サポートされていません"), std::string::npos) << e.what();
    }
}

TEST(XMLDocument, FilesLoadAsTheirBytesFromMemory) {
    // A file is parsed where it is read; bytes from memory are copied
    // first. Both give the same tree, or the same error where the file's
    // failed parse has changed the bytes (line ends, references) before
    // the place of the error.
    const std::string cases[] = {
        "<r><a>1</a></r>",
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<r a=\"&amp;\">x&lt;y\r\n</r>",
        "<r>\r\n<a>&amp;&amp;&#x41;\r\n</a>\r\n<b>x</c></r>",
        "\xEF\xBB\xBF<r>\r\n\r\n<a>&lt;\r\n</a><b></r>",
        "<r>&amp;</r>\r\ntext",
        "<r/>\r\n<s/>",
        "<r>\r\n\xE6\xB8</r>",
        "<!DOCTYPE r [<!ENTITY e \"v&#x42;\">]>\r\n<r>&e;&e;</r>",
        "<!DOCTYPE r [<!ENTITY e \"v\">]>\r\n<r>&e;&f;</r>",
        ConvertEncoding("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<r a=\"本線\">測点</r>", "UTF-8",
                        "CP932"),
        ConvertEncoding("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<r>測点</q>", "UTF-8", "CP932"),
        std::string("\xFF\xFE<\0r\0/\0>\0", 10),
        "",
        " \r\n",
        "\xEF\xBB\xBF",
    };
    const auto path = TempPath("same-bytes.xml");
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        WriteFile(path, bytes);
        auto outcome = [](auto load) {
            std::string out;
            try {
                auto doc = TXMLDocument::Create();
                load(*doc);
                doc->SaveToXML(out);
                return "tree " + out;
            } catch (const EDOMParseError& e) {
                return "parse error " + std::string(e.what()) + " " + e.Reason + " " +
                       std::to_string(e.Line) + " " + std::to_string(e.LinePos) + " " + e.SrcText + " " +
                       std::to_string(e.FilePos);
            } catch (const std::exception& e) {
                return "error " + std::string(e.what());
            }
        };
        const std::string fromFile = outcome([&](TXMLDocument& d) { d.LoadFromFile(path); });
        const std::string fromMemory =
            outcome([&](TXMLDocument& d) { d.LoadFromXML(std::string_view(bytes)); });
        EXPECT_EQ(fromFile, fromMemory);
    }
}

TEST(XMLDocument, FileStreamAndLinesRoundTrip) {
    auto path = TempPath("round.xml");
    WriteFile(path, "<r><a>1</a></r>");
    auto doc = TXMLDocument::Create();
    doc->LoadFromFile(path);
    EXPECT_EQ(doc->DocSource(), xdsFile);
    doc->DocumentElement()->AddChild("b")->SetText("2");
    EXPECT_TRUE(doc->Modified());
    doc->Refresh(); // reloads the file: the change is gone
    EXPECT_EQ(doc->DocumentElement()->ChildNodes()->Count(), 1);
    doc->DocumentElement()->AddChild("b");
    doc->SaveToFile();
    EXPECT_EQ(ReadFile(path), "<r><a>1</a><b/></r>\r\n");
    EXPECT_FALSE(doc->Modified());

    auto lines = doc->XML();
    ASSERT_EQ(lines.size(), 1u);
    doc->SetXML({"<x>", "<y/>", "</x>"});
    EXPECT_FALSE(doc->Active());
    EXPECT_EQ(doc->FileName(), "");
    doc->SetActive(true);
    EXPECT_EQ(doc->DocSource(), xdsXMLProperty);
    EXPECT_EQ(doc->DocumentElement()->NodeName(), "x");
    doc->Refresh();
    EXPECT_TRUE(doc->Active());

    TMemoryStream ms;
    doc->SaveToStream(ms);
    auto doc2 = TXMLDocument::Create();
    doc2->LoadFromStream(ms);
    EXPECT_EQ(doc2->DocSource(), xdsStream);
    EXPECT_EQ(doc2->DocumentElement()->XML(), "<x><y/></x>");
    EXPECT_THROW(doc2->Refresh(), EXMLDocError);
    EXPECT_THROW(doc2->Node(), EXMLDocError); // inactive after the failed refresh
    EXPECT_THROW(CreateXMLDocumentFromFile(TempPath("missing.xml")), EFOpenError);
    auto noName = TXMLDocument::Create();
    try {
        noName->LoadFromFile();
        FAIL();
    } catch (const EXMLDocError& e) {
        EXPECT_EQ(std::string(e.what()), "FileName は空白にできません");
    }
}

TEST(XMLDocument, AutoSaveOnCloseAndSchemaRef) {
    auto path = TempPath("autosave.xml");
    WriteFile(path, "<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                    "xsi:schemaLocation=\"urn:land  land.xsd\"/>");
    auto doc = TXMLDocument::Create(path);
    EXPECT_EQ(doc->SchemaRef(), "land.xsd");
    doc->SetOptions(doc->Options() | doAutoSave);
    doc->DocumentElement()->PutAttribute("k", "v");
    doc->SetActive(false);
    EXPECT_NE(ReadFile(path).find("k=\"v\""), std::string::npos);
    EXPECT_EQ(LoadXMLData("<!DOCTYPE r SYSTEM \"r.dtd\"><r/>")->SchemaRef(), "r.dtd");
    EXPECT_THROW(doc->CreateNode("x"), EXMLDocError); // inactive
    try {
        doc->Node();
    } catch (const EXMLDocError& e) {
        EXPECT_EQ(std::string(e.what()), "アクティブドキュメントがありません");
    }
}

TEST(XMLDocument, CreateNodeKinds) {
    auto doc = CreateEmptyXMLDocument();
    EXPECT_EQ(doc->CreateNode("t", ntText)->NodeType(), ntText);
    EXPECT_EQ(doc->CreateNode("c", ntComment)->XML(), "<!--c-->");
    EXPECT_EQ(doc->CreateNode("d", ntCData)->XML(), "<![CDATA[d]]>");
    EXPECT_EQ(doc->CreateNode("pi", ntProcessingInstr, "data")->XML(), "<?pi data?>");
    EXPECT_EQ(doc->CreateNode("a", ntAttribute)->NodeType(), ntAttribute);
    for (TNodeType t : {ntReserved, ntEntity, ntDocument, ntDocType}) {
        try {
            doc->CreateNode("x", t);
            ADD_FAILURE();
        } catch (const EXMLDocError& e) {
            EXPECT_EQ(std::string(e.what()), "無効なノードタイプ");
        }
    }
    EXPECT_THROW(doc->CreateNode("x", ntNotation), EXMLDocError);
}

// Bytes handed to LoadFromXML stay pending when the activation fails before
// they are parsed; they must not refer to the caller's buffer afterwards.
TEST(XMLDocument, PendingBytesSurviveAFailedActivation) {
    struct Case {
        const char* what;
        bool validate;
        bool failingBeforeOpen;
    } cases[] = {{"validation asked", true, false}, {"before-open handler raises", false, true}};
    for (const auto& c : cases) {
        auto doc = TXMLDocument::Create();
        if (c.validate)
            doc->SetParseOptions(poValidateOnParse);
        bool fail = c.failingBeforeOpen;
        doc->BeforeOpen = [&fail](TXMLDocument&) {
            if (fail)
                throw EXMLDocError("refused");
        };
        {
            std::string bytes = "<Root><Child>text long enough to live on the heap</Child></Root>";
            EXPECT_THROW(doc->LoadFromXML(std::string_view(bytes)), EKelError) << c.what;
            bytes.assign(bytes.size(), '#');
        }
        EXPECT_FALSE(doc->Active()) << c.what;
        doc->SetParseOptions(0);
        fail = false;
        doc->SetActive(true);
        ASSERT_TRUE(doc->DocumentElement()) << c.what;
        EXPECT_EQ(doc->DocumentElement()->NodeName(), "Root") << c.what;
        EXPECT_EQ(doc->DocSource(), xdsStream) << c.what;
    }
}

// The document node holds at most one element and no text, as a DOM
// document does; so the saved bytes are always a well-formed document.
TEST(XMLDocument, DocumentNodeRefusesASecondRootAndText) {
    auto doc = LoadXMLData("<A/>");
    EXPECT_THROW(doc->AddChild("B"), EXMLDocError);
    EXPECT_THROW(doc->ChildNodes()->Add(doc->CreateNode("x", ntText)), EXMLDocError);
    EXPECT_THROW(doc->ChildNodes()->Insert(0, doc->CreateNode("y", ntCData)), EXMLDocError);
    doc->ChildNodes()->Add(doc->CreateNode("note", ntComment));
    EXPECT_EQ(doc->ChildNodes()->Count(), 2);
    std::string out;
    doc->SaveToXML(out);
    EXPECT_EQ(out, "<A/>\r\n<!--note-->\r\n");
    EXPECT_EQ(LoadXMLData(out)->DocumentElement()->NodeName(), "A");
    // Replacing the element is still allowed.
    doc->SetDocumentElement(doc->CreateElement("C", ""));
    doc->SaveToXML(out);
    EXPECT_EQ(out, "<C/>\r\n<!--note-->\r\n");
    // Such content is malformed when read as well: the line is that of the intruder.
    struct Case {
        const char* xml;
        int line;
    } bad[] = {{"<?xml version=\"1.0\"?>\n<A/>\n<B/>", 3}, {"<A/><![CDATA[x]]>", 1}};
    for (const auto& c : bad) {
        auto d = TXMLDocument::Create();
        try {
            d->LoadFromXML(std::string_view(c.xml));
            ADD_FAILURE() << c.xml;
        } catch (const EDOMParseError& e) {
            EXPECT_EQ(e.Line, c.line) << c.xml;
        }
        EXPECT_FALSE(d->Active());
    }
}

// Truncation at every offset and seeded mutations of a small document:
// each load either succeeds or raises a clean error.
TEST(XMLDocumentFuzz, TruncationAndMutation) {
    const std::string base =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c --><LandXML xmlns=\"urn:l\" xmlns:p=\"urn:p\">"
        "<p:Surface name=\"面\"><Pnts><P id=\"1\">1.5 2.5 3</P></Pnts><Faces><F>1 2 3</F></Faces>"
        "<![CDATA[x]]>&amp;&#x41;</p:Surface></LandXML>";
    auto exercise = [](const std::string& bytes) {
        try {
            auto doc = LoadXMLData(bytes);
            std::string out;
            doc->SaveToXML(out);
            if (auto root = doc->DocumentElement()) {
                for (int i = 0; i < root->ChildNodes()->Count(); ++i)
                    (void)root->ChildNodes()->Get(i)->NodeName();
                (void)root->NamespaceURI();
            }
            LoadXMLData(out); // our own output always reads back
        } catch (const EKelError&) {
        }
    };
    for (size_t n = 0; n <= base.size(); ++n)
        exercise(base.substr(0, n));
    std::mt19937 rng(20240607);
    for (int iter = 0; iter < 3000; ++iter) {
        std::string m = base;
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t pos = rng() % m.size();
            switch (rng() % 3) {
            case 0:
                m[pos] = static_cast<char>(rng() & 0xFF);
                break;
            case 1:
                m.erase(pos, 1);
                break;
            default:
                m.insert(pos, 1, "<>&\"'=/!?:;\xE3\x81"[rng() % 14]);
                break;
            }
        }
        exercise(m);
    }
}

// Truncation at every offset and seeded mutations of a document with an
// internal subset: each load succeeds or raises a clean error, and what was
// loaded saves to bytes that load again to the same document.
TEST(XMLDocumentFuzz, EntityDocumentsTruncatedAndMutated) {
    const std::string base =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY a \"x&amp;y\"><!ENTITY b '&a;<i q=\"&a;\"/>&#x42;'>"
        "<!ATTLIST r k CDATA #IMPLIED><!-- &a; -->]>\n<r k=\"&a;'\">&b;&a;<![CDATA[&b;]]></r>";
    auto exercise = [](const std::string& bytes) {
        std::string out;
        try {
            LoadXMLData(bytes)->SaveToXML(out);
        } catch (const EKelError&) {
            return;
        }
        if (out.empty())
            return;
        std::string again;
        EXPECT_NO_THROW(LoadXMLData(out)->SaveToXML(again)) << bytes;
        EXPECT_EQ(again, out) << bytes;
    };
    for (size_t n = 0; n <= base.size(); ++n)
        exercise(base.substr(0, n));
    std::mt19937 rng(20261227);
    for (int iter = 0; iter < 3000; ++iter) {
        std::string m = base;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t pos = rng() % m.size();
            switch (rng() % 3) {
            case 0:
                m[pos] = static_cast<char>(rng() & 0xFF);
                break;
            case 1:
                m.erase(pos, 1);
                break;
            default:
                m.insert(pos, 1, "<>&\"'=%;#[]!"[rng() % 12]);
                break;
            }
        }
        exercise(m);
    }
}

// A text filter's shorter text is parsed when it parses; when it does not,
// the whole text is, so that a bad document fails with its own message;
// file, memory and Shift_JIS loads all hand the filter their UTF-8 text.
TEST(XMLDocument, TextFilterGivesTheShorterTextOrTheWholeOne) {
    namespace fs = std::filesystem;
    const struct Case {
        const char* what;
        std::string text;
        const char* shorter;  // the filter's text; null: it declines
        bool filtered;        // the document holds the shorter text
        const char* rootName; // of the tree held; null: the load fails
    } cases[] = {
        {"shorter text parsed", "<a><b>1 2 3</b></a>", "<a><b/></a>", true, "a"},
        {"filter declines", "<a><b>1 2 3</b></a>", nullptr, false, "a"},
        {"shorter text bad, whole text good", "<a><b>1 2 3</b></a>", "<a><b></a>", false, "a"},
        {"both bad", "<a><b>1 2 3</c></a>", "<a><b></c></a>", false, nullptr},
        {"whole text bad, shorter good", "<a><b>1 2 3</c></a>", "<a/>", true, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string seen;
        auto doc = TXMLDocument::Create();
        doc->SetTextFilter([&](std::string_view t, std::string& s) {
            seen = t;
            if (!c.shorter)
                return false;
            s = c.shorter;
            return true;
        });
        std::string message, plain;
        try {
            doc->LoadFromXML(c.text);
        } catch (const EKelError& e) {
            message = e.what();
        }
        EXPECT_EQ(seen, c.text);
        if (!c.rootName) {
            auto bare = TXMLDocument::Create();
            try {
                bare->LoadFromXML(c.text);
            } catch (const EKelError& e) {
                plain = e.what();
            }
            EXPECT_FALSE(message.empty());
            EXPECT_EQ(message, plain);
            continue;
        }
        ASSERT_TRUE(message.empty()) << message;
        EXPECT_EQ(doc->TextFiltered(), c.filtered);
        EXPECT_STREQ(doc->DOMDocument()->doc.document_element().name(), c.rootName);
        EXPECT_EQ(bool(doc->DOMDocument()->doc.document_element().first_child().first_child()), !c.filtered);
    }
    // A file and a Shift_JIS text: the filter sees UTF-8.
    const fs::path file = fs::temp_directory_path() / ("xmlfilter_" + std::to_string(::getpid()) + ".xml");
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<a><b>地盤</b></a>";
    std::ofstream(file, std::ios::binary) << ConvertEncoding(utf8, "UTF-8", "CP932");
    std::string seen;
    auto doc = TXMLDocument::Create();
    doc->SetTextFilter([&](std::string_view t, std::string& s) {
        seen = t;
        s = "<a/>";
        return true;
    });
    doc->LoadFromFile(file.string());
    EXPECT_EQ(seen, utf8);
    EXPECT_TRUE(doc->TextFiltered());
    fs::remove(file);
}
