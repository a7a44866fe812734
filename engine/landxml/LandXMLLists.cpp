#include "engine/landxml/LandXMLLists.h"

#include "engine/drawing/BrelColor.h"
#include "engine/landxml/LandXMLData.h"
#include "engine/landxml/LandXMLText.h"

#include <cstring>

namespace kel::landxml {

int32_t GeoFormColorOf(std::string_view Name) {
    if (Name.size() != 8 || Name.front() != '#' || Name.back() != 'Z')
        return 256;
    uint32_t rgb = 0;
    for (size_t i = 1; i < 7; ++i) {
        char c = Name[i];
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0)
            return 256;
        rgb = rgb * 16 + uint32_t(d);
    }
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return brelRGBToColorNo(r | (g << 8) | (b << 16));
}

namespace {

// One point of its id text, name text and content, as the tree gives them.
TLXMLPointWords PointOf(std::string_view Id, std::string_view Name, const char* Text, const char* TextEnd) {
    TLXMLPointWords w;
    unsigned shortWords = 0;
    w.Words = uint8_t(ReadDoubleWords(Text, TextEnd, w.C, 3, shortWords));
    w.Short = uint8_t(shortWords);
    w.IdRead = ParseInt32(Id, w.ID);
    w.NameColor = GeoFormColorOf(Name);
    return w;
}

// One face of its mark text (null without the mark) and content; false
// for a hidden face (a mark that is no number counts as set).
bool FaceOf(const char* Mark, std::string_view MarkText, const char* Text, const char* TextEnd,
            TLXMLFaceWords& w) {
    int32_t inv = 0;
    if (Mark && (!ParseInt32(MarkText, inv) || inv != 0))
        return false;
    ReadInt32Words(Text, TextEnd, w.ID, 4);
    return true;
}

} // namespace

void ReadPntsElement(const pugi::xml_node& Pnts, std::vector<TLXMLPointWords>& Out) {
    ForEachChildNamed(Pnts, "P", [&](const pugi::xml_node& p) {
        const char* t = p.child_value();
        Out.push_back(PointOf(p.attribute("id").value(), p.attribute("name").value(), t, t + std::strlen(t)));
    });
}

void ReadFacesElement(const pugi::xml_node& Faces, TLXMLFacesRead& Out) {
    ForEachChildNamed(Faces, "F", [&](const pugi::xml_node& f) {
        ++Out.Elements;
        const pugi::xml_attribute i = f.attribute("i");
        const char* t = f.child_value();
        TLXMLFaceWords w;
        if (FaceOf(i ? "" : nullptr, i.value(), t, t + std::strlen(t), w))
            Out.Faces.push_back(w);
    });
}

// ---------------------------------------------------------------------------

namespace {

inline bool Blank(unsigned char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
inline bool NameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}
inline bool NameChar(unsigned char c) {
    return NameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
// Characters the lists' plain form allows in content: printable ASCII but
// the markup's '<' and '&', and the three blanks below ' '.
inline bool TextChar(unsigned char c) {
    return (c >= 0x20 && c < 0x7F && c != '<' && c != '&') || c == '\n' || c == '\r' || c == '\t';
}
// In an attribute value: printable ASCII but '<', '&' and the quote (the
// parser would change blanks below ' ' into spaces).
inline bool ValueChar(unsigned char c, unsigned char quote) {
    return c >= 0x20 && c < 0x7F && c != '<' && c != '&' && c != quote;
}
inline std::string_view LocalOf(std::string_view Name) {
    if (const size_t c = Name.find(':'); c != std::string_view::npos)
        Name.remove_prefix(c + 1);
    return Name;
}
inline bool IsLocal(std::string_view Name, std::string_view Local) {
    return Name == Local || LocalOf(Name) == Local;
}

// A reader of the text [B, E): null for any form it does not take.
struct TScan {
    const char* E;
    unsigned char At(const char* s) const { return s < E ? static_cast<unsigned char>(*s) : 0; }
    // The end of a name starting at S; null when none starts there.
    const char* Name(const char* s) const {
        if (!NameStart(At(s)))
            return nullptr;
        ++s;
        while (NameChar(At(s)))
            ++s;
        return s;
    }
    const char* Blanks(const char* s) const {
        while (Blank(At(s)))
            ++s;
        return s;
    }
    // The end of "</Name>" at S (blanks allowed before '>').
    const char* EndTag(const char* s, std::string_view Name) const {
        if (At(s) != '<' || At(s + 1) != '/' || size_t(E - (s + 2)) < Name.size() ||
            std::memcmp(s + 2, Name.data(), Name.size()) != 0)
            return nullptr;
        s = Blanks(s + 2 + Name.size());
        return At(s) == '>' ? s + 1 : nullptr;
    }
    // The attributes of a list element from S (past its name) to the tag's
    // end: the value of Wanted's first occurrence (Found null without it);
    // returns past '>' with Empty for "/>", null for any other form.
    const char* Attributes(const char* s, std::string_view Wanted, const char*& Found,
                           std::string_view& Value, std::string_view Also, const char*& FoundAlso,
                           std::string_view& AlsoValue, bool& Empty) const {
        Found = FoundAlso = nullptr;
        for (;;) {
            const char* t = Blanks(s);
            const unsigned char c = At(t);
            if (c == '>') {
                Empty = false;
                return t + 1;
            }
            if (c == '/') {
                if (At(t + 1) != '>')
                    return nullptr;
                Empty = true;
                return t + 2;
            }
            if (t == s)
                return nullptr;
            const char* n = Name(t);
            if (!n)
                return nullptr;
            const std::string_view name(t, size_t(n - t));
            t = Blanks(n);
            if (At(t) != '=')
                return nullptr;
            t = Blanks(t + 1);
            const unsigned char q = At(t);
            if (q != '"' && q != '\'')
                return nullptr;
            const char* v = ++t;
            while (ValueChar(At(t), q))
                ++t;
            if (At(t) != q)
                return nullptr;
            if (!Found && name == Wanted) {
                Found = v;
                Value = std::string_view(v, size_t(t - v));
            } else if (!FoundAlso && !Also.empty() && name == Also) {
                FoundAlso = v;
                AlsoValue = std::string_view(v, size_t(t - v));
            }
            s = t + 1;
        }
    }
    // The content of a list element from S: returns its end tag's '<'.
    const char* Content(const char* s, const char*& TextEnd) const {
        while (TextChar(At(s)))
            ++s;
        TextEnd = s;
        return At(s) == '<' ? s : nullptr;
    }
    // The children of a list element named Item from S up to the list's
    // end tag (named List), each handed to F(attributes..., text range);
    // returns the end tag's '<'.
    template <class F>
    const char* Items(const char* s, std::string_view List, std::string_view Item, std::string_view Wanted,
                      std::string_view Also, F&& f) const {
        for (;;) {
            s = Blanks(s);
            if (At(s) != '<')
                return nullptr;
            if (At(s + 1) == '/')
                return EndTag(s, List) ? s : nullptr;
            const char* n = Name(s + 1);
            if (!n)
                return nullptr;
            const std::string_view name(s + 1, size_t(n - s - 1));
            if (!IsLocal(name, Item))
                return nullptr;
            const char *found, *foundAlso;
            std::string_view value, alsoValue;
            bool empty = false;
            const char* t = Attributes(n, Wanted, found, value, Also, foundAlso, alsoValue, empty);
            if (!t)
                return nullptr;
            const char* textEnd = t;
            if (!empty) {
                const char* lt = Content(t, textEnd);
                if (!lt)
                    return nullptr;
                s = EndTag(lt, name);
                if (!s)
                    return nullptr;
            } else
                s = t;
            f(found, value, foundAlso, alsoValue, t, textEnd);
        }
    }
    // The end of the markup at S ('<' not starting a list) for the walk
    // outside the lists: a comment, a section, an instruction or an end tag
    // (Name set); a start tag gives its name and whether it is empty. Null
    // for a document type declaration or any form the walk does not know.
    const char* Markup(const char* s, std::string_view& Name, bool& EndTagOf, bool& Empty) const {
        auto past = [&](const char* from, const char* what) -> const char* {
            const size_t n = std::strlen(what);
            if (from > E)
                return nullptr;
            for (const char* t = from; size_t(E - t) >= n; ++t) {
                t = static_cast<const char*>(std::memchr(t, what[0], size_t(E - t)));
                if (!t || size_t(E - t) < n)
                    return nullptr;
                if (std::memcmp(t, what, n) == 0)
                    return t + n;
            }
            return nullptr;
        };
        auto starts = [&](const char* t, const char* what) {
            const size_t n = std::strlen(what);
            return size_t(E - t) >= n && std::memcmp(t, what, n) == 0;
        };
        Name = {};
        EndTagOf = Empty = false;
        const unsigned char c = At(s + 1);
        if (c == '!') {
            if (starts(s, "<!--"))
                return past(s + 4, "-->");
            if (starts(s, "<![CDATA["))
                return past(s + 9, "]]>");
            return nullptr;
        }
        if (c == '?')
            return past(s + 2, "?>");
        if (c == '/') {
            const char* n = this->Name(s + 2);
            if (!n)
                return nullptr;
            Name = std::string_view(s + 2, size_t(n - s - 2));
            EndTagOf = true;
            const char* t = Blanks(n);
            return At(t) == '>' ? t + 1 : nullptr;
        }
        const char* n = this->Name(s + 1);
        if (!n)
            return nullptr;
        Name = std::string_view(s + 1, size_t(n - s - 1));
        // Attribute values may hold '>': the quotes decide.
        for (const char* t = n;;) {
            const unsigned char a = At(t);
            if (a == 0)
                return nullptr;
            if (a == '"' || a == '\'') {
                t = static_cast<const char*>(std::memchr(t + 1, a, size_t(E - t - 1)));
                if (!t)
                    return nullptr;
                ++t;
                continue;
            }
            if (a == '>') {
                Empty = t > n && t[-1] == '/';
                return t + 1;
            }
            ++t;
        }
    }
};

} // namespace

void TLXMLListReader::Clear() {
    FRead.clear();
    FPoints.clear();
    FFaces.clear();
    FPointsOf.clear();
    FFacesOf.clear();
}

bool TLXMLListReader::Filter(std::string_view Text, std::string& Shorter) {
    Clear();
    const char* const b = Text.data();
    const TScan scan{b + Text.size()};
    // The open elements; Path marks the way to the lists the surface model
    // reads: 1 the root LandXML, 2 Surfaces, 3 Surface, 4 its first
    // Definition. Seen: the Surface has had its Definition, the Definition
    // its Pnts (the first of each is the one read).
    struct TLevel {
        std::string_view Name;
        int Path;
        bool Seen;
    };
    std::vector<TLevel> open;
    bool root = false;
    const char* copied = b;
    size_t left = 0; // bytes left out so far
    const char* p = b;
    for (;;) {
        p = static_cast<const char*>(std::memchr(p, '<', size_t(scan.E - p)));
        if (!p)
            break;
        std::string_view name;
        bool endTag = false, empty = false;
        const char* q = scan.Markup(p, name, endTag, empty);
        if (!q) {
            Clear();
            return false;
        }
        if (endTag) {
            if (open.empty() || open.back().Name != name) {
                Clear();
                return false;
            }
            open.pop_back();
            p = q;
            continue;
        }
        if (name.empty()) { // comment, section, instruction
            p = q;
            continue;
        }
        const std::string_view local = LocalOf(name);
        TLevel* parent = open.empty() ? nullptr : &open.back();
        int path = 0;
        bool points = false, faces = false;
        if (!parent) {
            if (root) {
                Clear();
                return false;
            }
            root = true;
            path = local == "LandXML" ? 1 : 0;
        } else if (parent->Path == 1 && local == "Surfaces")
            path = 2;
        else if (parent->Path == 2 && local == "Surface")
            path = 3;
        else if (parent->Path == 3 && local == "Definition") {
            path = parent->Seen ? 0 : 4;
            parent->Seen = true;
        } else if (parent->Path == 4 && local == "Pnts") {
            points = !parent->Seen && !empty;
            parent->Seen = true;
        } else if (parent->Path == 4 && local == "Faces")
            faces = !empty;
        const char* end = nullptr;
        if (points) {
            std::vector<TLXMLPointWords> list;
            end = scan.Items(q, name, "P", "id", "name",
                             [&](const char* id, std::string_view idText, const char* nm,
                                 std::string_view nmText, const char* t, const char* te) {
                                 (void)id;
                                 (void)nm;
                                 list.push_back(PointOf(idText, nmText, t, te));
                             });
            if (end) {
                FRead.push_back({ptrdiff_t(p + 1 - b) - ptrdiff_t(left), true, FPoints.size()});
                FPoints.push_back(std::move(list));
            }
        } else if (faces) {
            TLXMLFacesRead list;
            end = scan.Items(q, name, "F", "i", {},
                             [&](const char* mark, std::string_view markText, const char*, std::string_view,
                                 const char* t, const char* te) {
                                 ++list.Elements;
                                 TLXMLFaceWords w;
                                 if (FaceOf(mark, markText, t, te, w))
                                     list.Faces.push_back(w);
                             });
            if (end) {
                FRead.push_back({ptrdiff_t(p + 1 - b) - ptrdiff_t(left), false, FFaces.size()});
                FFaces.push_back(std::move(list));
            }
        }
        if (end) {
            // The list's start tag stays, its content goes: the end tag
            // closes the element as the walk goes on from it.
            if (Shorter.empty())
                Shorter.reserve(4096);
            Shorter.append(copied, q);
            left += size_t(end - q);
            copied = end;
            q = end;
        }
        if (!empty)
            open.push_back({name, path, false});
        p = q;
    }
    if (FRead.empty() || !open.empty()) {
        Clear();
        return false;
    }
    Shorter.append(copied, scan.E);
    return true;
}

bool TLXMLListReader::Attach(const pugi::xml_node& Root) {
    std::unordered_map<ptrdiff_t, const TRead*> at;
    for (const TRead& r : FRead)
        at.emplace(r.At, &r);
    size_t tied = 0;
    auto tie = [&](const pugi::xml_node& n, bool points) {
        const auto it = at.find(n.offset_debug());
        if (it == at.end() || it->second->Points != points)
            return;
        (points ? FPointsOf : FFacesOf)[n.internal_object()] = it->second->Index;
        ++tied;
    };
    ForEachChildNamed(Root, "Surfaces", [&](const pugi::xml_node& ss) {
        ForEachChildNamed(ss, "Surface", [&](const pugi::xml_node& s) {
            const pugi::xml_node def = FirstChildNamed(s, "Definition");
            if (!def)
                return;
            if (const pugi::xml_node pnts = FirstChildNamed(def, "Pnts"))
                tie(pnts, true);
            ForEachChildNamed(def, "Faces", [&](const pugi::xml_node& f) { tie(f, false); });
        });
    });
    return tied == FRead.size();
}

const std::vector<TLXMLPointWords>* TLXMLListReader::PointsOf(const pugi::xml_node& Pnts) const {
    const auto it = FPointsOf.find(Pnts.internal_object());
    return it == FPointsOf.end() ? nullptr : &FPoints[it->second];
}

const TLXMLFacesRead* TLXMLListReader::FacesOf(const pugi::xml_node& Faces) const {
    const auto it = FFacesOf.find(Faces.internal_object());
    return it == FFacesOf.end() ? nullptr : &FFaces[it->second];
}

} // namespace kel::landxml
