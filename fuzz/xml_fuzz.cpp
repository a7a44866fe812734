// The XML document layer (core/base/XMLDocument.h). Any bytes: a load
// either succeeds or raises one of the system's errors; a loaded document
// saves as valid UTF-8 no larger than a bounded multiple of the input, and
// what it saved loads again and saves to the very same bytes. A document
// built through the node calls from the input's texts saves, loads again
// and gives back every text and attribute value it was given.
#include "core/base/XMLDocument.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <algorithm>

namespace {

using namespace kel;

void CheckLoaded(const std::string& bytes) {
    IXMLDocumentPtr doc;
    try {
        doc = LoadXMLData(bytes);
    } catch (const EKelError&) {
        return;
    }
    std::string out;
    doc->SaveToXML(out);
    KEL_FUZZ_CHECK(fuzz::IsValidUtf8(out));
    // Text may grow by escaping (a byte of "<" becomes "&lt;"), by
    // conversion of one-byte code pages to UTF-8 and by line ends; never more.
    KEL_FUZZ_CHECK(out.size() <= 8 * bytes.size() + 256);
    if (out.empty())
        return;
    IXMLDocumentPtr again = LoadXMLData(out); // our own output always loads
    std::string out2;
    again->SaveToXML(out2);
    KEL_FUZZ_CHECK(out2 == out);
}

// Text as XML 1.0 can carry it in content and attributes: valid UTF-8, no
// control characters but tab and line feed (a carriage return is folded
// into line feeds by every reader), and not only white space.
std::string CarriableText(std::string s) {
    if (!fuzz::IsValidUtf8(s))
        return "x";
    std::string t;
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 || c == '\t' || c == '\n')
            t += c;
    }
    // U+FFFE and U+FFFF are not characters of XML.
    for (std::size_t p; (p = t.find("\xEF\xBF\xBE")) != std::string::npos ||
                        (p = t.find("\xEF\xBF\xBF")) != std::string::npos;)
        t.erase(p, 3);
    return t + "x";
}

void CheckBuilt(fuzz::Input& in) {
    auto doc = CreateEmptyXMLDocument("1.0");
    auto root = doc->AddChild("root");
    std::vector<std::pair<std::string, std::string>> given; // text, attribute value
    const int n = static_cast<int>(in.Range(1, 8));
    for (int i = 0; i < n && !in.Empty(); ++i) {
        auto e = root->AddChild("item");
        const std::string text = CarriableText(in.Bytes(200));
        const std::string attr = CarriableText(in.Bytes(200));
        e->SetText(text);
        e->PutAttribute("v", XmlVar(attr));
        given.emplace_back(text, attr);
    }
    std::string out;
    doc->SaveToXML(out);
    auto again = LoadXMLData(out);
    auto items = again->DocumentElement()->ChildNodes();
    KEL_FUZZ_CHECK(items->Count() == static_cast<int>(given.size()));
    for (int i = 0; i < items->Count(); ++i) {
        auto e = items->Get(i);
        KEL_FUZZ_CHECK(e->Text() == given[static_cast<std::size_t>(i)].first);
        const XmlVar v = e->AttributeValue("v");
        KEL_FUZZ_CHECK(std::holds_alternative<std::string>(v));
        KEL_FUZZ_CHECK(std::get<std::string>(v) == given[static_cast<std::size_t>(i)].second);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] == 0) {
        fuzz::Input in(data + 1, size - 1);
        CheckBuilt(in);
        return 0;
    }
    CheckLoaded(bytes);
    return 0;
}

namespace kel::fuzz {

void Seeds(std::vector<std::string>& out) {
    // Documents written by the layer itself.
    auto doc = CreateEmptyXMLDocument("1.0");
    auto root = doc->AddChild("LandXML", "urn:landxml");
    auto s = root->AddChild("Surface");
    s->PutAttribute("name", XmlVar(std::string("面 <1> & \"2\"")));
    s->AddChild("P")->SetText("1.5 2.5 3");
    s->AddChild("F")->SetText("a\tb\nc & d < e");
    root->AddChild("p:Extra", "urn:p", true)->PutAttribute("k", XmlVar(std::int64_t{-5}));
    std::string utf8;
    doc->SaveToXML(utf8);
    out.push_back("\x01" + utf8);
    // The same document in other encodings the layer reads.
    std::string sjisDecl = utf8;
    if (auto p = sjisDecl.find("UTF-8"); p != std::string::npos)
        sjisDecl.replace(p, 5, "Shift_JIS");
    out.push_back("\x01" + ConvertEncoding(sjisDecl, "UTF-8", "CP932"));
    std::u16string wide;
    doc->SaveToXML(wide);
    out.push_back("\x01" + std::string("\xFF\xFE", 2) +
                  ConvertEncoding(Utf16ToUtf8(wide), "UTF-8", "UTF-16LE"));
    out.push_back(
        "\x01<?xml version=\"1.0\" standalone=\"yes\"?><!-- c --><a><![CDATA[x]]>&amp;&#x41;<?pi d?></a>");
    // A node program.
    SeedWriter w;
    w.Byte(0)
        .Put<std::uint32_t>(2)
        .Bytes("測点 <&> \"'", 200)
        .Bytes("a\tb\nc", 200)
        .Bytes("", 200)
        .Bytes("]]>", 200);
    out.push_back(w.Str());
}

} // namespace kel::fuzz
