#pragma once
// The XML document: one parsed tree, where its content came from, its
// options, the XML declaration values, change events and the modified state.
//
// Parsing is safe for outside files: of the document type declaration only
// the internal entities of the internal subset are used (expanded within
// bounds on nesting and size); external entities are never read and a
// reference to one, or to an undeclared entity, is a parse error; nothing is
// fetched from disk or network beyond the one file asked for. Documents in a code page other than UTF-8/16/32
// (Shift_JIS, EUC-JP, ...) are converted to UTF-8 before parsing; every
// byte output is UTF-8, with the declaration's encoding rewritten to match.
#include "core/base/XMLNode.h"
#include "core/base/XMLNodeCollection.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

class TStream;

enum TXMLDocOption : unsigned {
    doNodeAutoCreate = 1u << 0,
    doNodeAutoIndent = 1u << 1,
    doAttrNull = 1u << 2,
    doAutoPrefix = 1u << 3,
    doNamespaceDecl = 1u << 4,
    doAutoSave = 1u << 5,
};
using TXMLDocOptions = unsigned;
inline constexpr TXMLDocOptions DefaultXMLDocOptions =
    doNodeAutoCreate | doAttrNull | doAutoPrefix | doNamespaceDecl;

enum TParseOption : unsigned {
    poResolveExternals = 1u << 0,
    poValidateOnParse = 1u << 1,
    poPreserveWhiteSpace = 1u << 2,
    poAsyncLoad = 1u << 3,
};
using TParseOptions = unsigned;

enum TXMLDocumentSource { xdsNone, xdsXMLProperty, xdsXMLData, xdsFile, xdsStream };

enum TXMLEncodingType {
    xetUnknown,
    xetUCS_4BE,
    xetUCS_4LE,
    xetUCS_4Order2134,
    xetUCS_4Order3412,
    xetUTF_16BE,
    xetUTF_16LE,
    xetUTF_8,
    xetUCS_4Like,
    xetUTF_16BELike,
    xetUTF_16LELike,
    xetUTF_8Like,
    xetEBCDICLike
};

// A parse failure. The message is the reason, CR LF, "行", ": ", the line
// number, CR LF and at most 40 characters of the offending line.
class EDOMParseError : public EXMLDocError {
public:
    EDOMParseError(const std::string& message, std::string reason, int line, int linePos, std::string srcText,
                   std::int64_t filePos)
        : EXMLDocError(message), Reason(std::move(reason)), Line(line), LinePos(linePos),
          SrcText(std::move(srcText)), FilePos(filePos) {}
    std::string Reason;
    int Line;    // 1-based
    int LinePos; // 1-based, in characters
    std::string SrcText;
    std::int64_t FilePos; // byte offset in the UTF-8 text parsed
};

// Encoding of a byte stream by its first bytes; position kept.
TXMLEncodingType DetectEncoding(std::string_view bytes);

using TNotifyEvent = std::function<void(TXMLDocument& sender)>;
using TNodeChangeEvent = std::function<void(const IXMLNodePtr& node, TNodeChange changeType)>;

class IXMLDocument {
public:
    virtual ~IXMLDocument() = default;
    virtual bool Active() const = 0;
    virtual int AsyncLoadState() const = 0;
    virtual IXMLNodeListPtr ChildNodes() = 0;
    virtual IXMLNodePtr DocumentElement() = 0;
    virtual IXMLNodePtr Node() = 0;
    virtual std::shared_ptr<TDomHolder> DOMDocument() const = 0;
    virtual std::string Encoding() = 0;
    virtual std::string FileName() const = 0;
    virtual bool Modified() const = 0;
    virtual std::string NodeIndentStr() const = 0;
    virtual TXMLDocOptions Options() const = 0;
    virtual TParseOptions ParseOptions() const = 0;
    virtual std::string SchemaRef() = 0;
    virtual std::string StandAlone() = 0;
    virtual std::string Version() = 0;
    virtual std::vector<std::string> XML() = 0;
    virtual void SetActive(bool value) = 0;
    virtual void SetDocumentElement(const IXMLNodePtr& value) = 0;
    virtual void SetDOMDocument(std::shared_ptr<TDomHolder> value) = 0;
    virtual void SetEncoding(std::string_view value) = 0;
    virtual void SetFileName(std::string_view value) = 0;
    virtual void SetNodeIndentStr(std::string_view value) = 0;
    virtual void SetOptions(TXMLDocOptions value) = 0;
    virtual void SetParseOptions(TParseOptions value) = 0;
    virtual void SetStandAlone(std::string_view value) = 0;
    virtual void SetVersion(std::string_view value) = 0;
    virtual void SetXML(const std::vector<std::string>& lines) = 0;
    virtual IXMLNodePtr AddChild(std::string_view tagName) = 0;
    virtual IXMLNodePtr AddChild(std::string_view tagName, std::string_view namespaceURI) = 0;
    virtual IXMLNodePtr CreateElement(std::string_view tagOrData, std::string_view namespaceURI) = 0;
    virtual IXMLNodePtr CreateNode(std::string_view nameOrData, TNodeType nodeType = ntElement,
                                   std::string_view addlData = {}) = 0;
    virtual std::string GeneratePrefix(const IXMLNodePtr& node) = 0;
    virtual IXMLNodePtr GetDocBinding(std::string_view tagName, const TXMLNodeClass& docNodeClass,
                                      std::string_view namespaceURI = {}) = 0;
    virtual bool IsEmptyDoc() const = 0;
    virtual void LoadFromFile(std::string_view fileName = {}) = 0;
    virtual void LoadFromStream(TStream& stream, TXMLEncodingType encodingType = xetUTF_8) = 0;
    // Bytes in any encoding the document declares (or UTF-8/16 by BOM).
    virtual void LoadFromXML(std::string_view xmlBytes) = 0;
    // Unicode text; an encoding item naming a byte encoding is dropped.
    virtual void LoadFromXML(std::u16string_view xmlText) = 0;
    virtual void Refresh() = 0;
    virtual void RegisterDocBinding(std::string_view tagName, const TXMLNodeClass& docNodeClass,
                                    std::string_view namespaceURI = {}) = 0;
    virtual void Resync() = 0;
    virtual void SaveToFile(std::string_view fileName = {}) = 0;
    virtual void SaveToStream(TStream& stream) = 0;
    // The serialisation as Unicode text, declaration as it stands.
    virtual void SaveToXML(std::u16string& xmlText) = 0;
    // UTF-8 bytes, the declaration's encoding rewritten to UTF-8.
    virtual void SaveToXML(std::string& xmlBytes) = 0;
};

class TXMLDocument : public IXMLDocument, public std::enable_shared_from_this<TXMLDocument> {
public:
    // Use Create / CreateXMLDocumentFromFile / CreateEmptyXMLDocument.
    struct Token {};
    explicit TXMLDocument(Token) {}
    ~TXMLDocument() override;

    static std::shared_ptr<TXMLDocument> Create();
    // FileName set and the file loaded.
    static std::shared_ptr<TXMLDocument> Create(std::string_view fileName);

    bool Active() const override { return static_cast<bool>(FDOMDocument); }
    int AsyncLoadState() const override { return FDOMDocument ? 4 : 0; }
    IXMLNodeListPtr ChildNodes() override;
    IXMLNodePtr DocumentElement() override;
    IXMLNodePtr Node() override;
    std::shared_ptr<TDomHolder> DOMDocument() const override { return FDOMDocument; }
    std::string Encoding() override { return DeclItem("encoding"); }
    std::string FileName() const override { return FFileName; }
    bool Modified() const override { return FModified != 0; }
    std::string NodeIndentStr() const override { return FNodeIndentStr; }
    TXMLDocOptions Options() const override { return FOptions; }
    TParseOptions ParseOptions() const override { return FParseOptions; }
    std::string SchemaRef() override;
    std::string StandAlone() override { return DeclItem("standalone"); }
    std::string Version() override { return DeclItem("version"); }
    std::vector<std::string> XML() override;
    void SetActive(bool value) override;
    void SetDocumentElement(const IXMLNodePtr& value) override;
    void SetDOMDocument(std::shared_ptr<TDomHolder> value) override;
    void SetEncoding(std::string_view value) override { SetDeclItem("encoding", value); }
    void SetFileName(std::string_view value) override;
    void SetNodeIndentStr(std::string_view value) override { FNodeIndentStr = value; }
    void SetOptions(TXMLDocOptions value) override { FOptions = value; }
    void SetParseOptions(TParseOptions value) override;
    void SetStandAlone(std::string_view value) override { SetDeclItem("standalone", value); }
    void SetVersion(std::string_view value) override { SetDeclItem("version", value); }
    void SetXML(const std::vector<std::string>& lines) override;
    IXMLNodePtr AddChild(std::string_view tagName) override;
    IXMLNodePtr AddChild(std::string_view tagName, std::string_view namespaceURI) override;
    IXMLNodePtr CreateElement(std::string_view tagOrData, std::string_view namespaceURI) override;
    IXMLNodePtr CreateNode(std::string_view nameOrData, TNodeType nodeType = ntElement,
                           std::string_view addlData = {}) override;
    std::string GeneratePrefix(const IXMLNodePtr& node) override;
    IXMLNodePtr GetDocBinding(std::string_view tagName, const TXMLNodeClass& docNodeClass,
                              std::string_view namespaceURI = {}) override;
    bool IsEmptyDoc() const override;
    void LoadFromFile(std::string_view fileName = {}) override;
    void LoadFromStream(TStream& stream, TXMLEncodingType encodingType = xetUTF_8) override;
    void LoadFromXML(std::string_view xmlBytes) override;
    void LoadFromXML(std::u16string_view xmlText) override;
    void Refresh() override;
    void RegisterDocBinding(std::string_view tagName, const TXMLNodeClass& docNodeClass,
                            std::string_view namespaceURI = {}) override;
    void Resync() override;
    void SaveToFile(std::string_view fileName = {}) override;
    void SaveToStream(TStream& stream) override;
    void SaveToXML(std::u16string& xmlText) override;
    void SaveToXML(std::string& xmlBytes) override;

    // Events.
    TNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TNodeChangeEvent BeforeNodeChange, AfterNodeChange;

    // A filter of the text a load parses (UTF-8, after any conversion of its
    // encoding): it may give a shorter text to parse instead, with parts it
    // has read itself left out, and says whether it did. A shorter text that
    // does not parse is dropped and the whole text parsed, so that a bad
    // document fails with its own error; TextFiltered tells which of the two
    // the loaded document holds.
    using TTextFilter = std::function<bool(std::string_view Text, std::string& Shorter)>;
    void SetTextFilter(TTextFilter Filter) { FTextFilter = std::move(Filter); }
    bool TextFiltered() const { return FTextFiltered; }

    std::string NSPrefixBase() const { return FNSPrefixBase; }
    void SetNSPrefixBase(std::string_view value) { FNSPrefixBase = value; }
    TXMLDocumentSource DocSource() const { return FDocSource; }

    // Inside the layer: a change notification of a node.
    void DoNodeChange(TXMLNode& node, TNodeChange changeType, bool beforeOperation);
    // The class for a DOM node before the registered classes are asked (none here).
    virtual TXMLNodeClass GetChildNodeClass(const TDomRef&) { return {}; }
    // The document's serialisation as UTF-8 bytes (declaration rewritten to
    // UTF-8 when it names another encoding).
    std::string SerializeUtf8();

private:
    void CheckActive() const;
    void LoadData();
    // With own set, text (bytes) starts a block of the parser's allocation
    // function with a byte of room after it, which the call takes over and
    // has parsed in place; a failed parse has then changed it.
    void ParseUtf8(std::string_view text, std::shared_ptr<TDomHolder>& holder, char* own = nullptr);
    void ParseBytes(std::string_view bytes, std::shared_ptr<TDomHolder>& holder, char* own = nullptr);
    void ReleaseDoc(bool autoSave);
    std::string DeclItem(std::string_view name);
    void SetDeclItem(std::string_view name, std::string_view value);
    void RefreshXMLLines();

    std::u16string FXMLData;
    bool FHasXMLData = false;
    std::string FSrcBytes;     // a remembered stream's bytes
    std::string_view FSrcView; // the bytes to load next (FSrcBytes or the caller's, during the call)
    bool FHasSrcBytes = false;
    std::vector<std::string> FXMLStrings;
    TNodeClassArray FDocBindingInfo;
    std::shared_ptr<TDomHolder> FDOMDocument;
    TParseOptions FParseOptions = 0;
    std::shared_ptr<TXMLNode> FDocumentNode;
    std::string FFileName;
    TXMLDocOptions FOptions = DefaultXMLDocOptions;
    int FPrefixID = 0;
    std::string FNSPrefixBase = "NS";
    std::string FNodeIndentStr = "  ";
    int FModified = 0;
    int FXMLStrRead = -1;
    TXMLDocumentSource FDocSource = xdsNone;
    TTextFilter FTextFilter;
    bool FTextFiltered = false;
};

IXMLDocumentPtr CreateXMLDocumentFromFile(std::string_view fileName);
// An active, empty document; a non-empty version writes the declaration.
IXMLDocumentPtr CreateEmptyXMLDocument(std::string_view version = {});
// Loads bytes (any declared encoding) into a new document.
IXMLDocumentPtr LoadXMLData(std::string_view xmlBytes);

} // namespace kel
