#include "engine/app/Xml.h"

#include <algorithm>
#include <cstddef>
#include <pugixml.hpp>

#include "engine/app/Resources.h"

namespace engine {

namespace {

// Line and column (both from 1) of a byte offset, for error messages.
std::string Position(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

[[noreturn]] void Fail(std::string_view source, const std::string& what) {
    throw XmlError(std::string(source) + ": malformed XML: " + what);
}

// What pugixml accepts but leaves ambiguous. The walk is iterative: a deeply nested document must
// not use up the stack.
void CheckStructure(const pugi::xml_document& doc, std::string_view source) {
    int roots = 0;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element) {
            if (++roots > 1) Fail(source, "more than one root element");
        } else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            Fail(source, "text outside the root element");
        }
    }
    std::vector<std::string_view> names;
    pugi::xml_node n = doc.first_child();
    while (n) {
        if (n.type() == pugi::node_element) {
            names.clear();
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                names.push_back(a.name());
            std::sort(names.begin(), names.end());
            auto dup = std::adjacent_find(names.begin(), names.end());
            if (dup != names.end())
                Fail(source, "element <" + std::string(n.name()) + "> repeats the attribute \"" +
                                 std::string(*dup) + "\"");
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling()) n = n.parent();
        if (n) n = n.next_sibling();
    }
}

}  // namespace

std::string XmlElement::Name() const {
    return node_ ? std::string(pugi::xml_node(node_).name()) : std::string();
}

bool XmlElement::HasAttribute(std::string_view name) const {
    return Attribute(name).has_value();
}

std::optional<std::string> XmlElement::Attribute(std::string_view name) const {
    if (!node_) return std::nullopt;
    // Compared as views: a name with a NUL byte in it simply matches nothing.
    for (pugi::xml_attribute a = pugi::xml_node(node_).first_attribute(); a; a = a.next_attribute())
        if (std::string_view(a.name()) == name) return std::string(a.value());
    return std::nullopt;
}

std::string XmlElement::AttributeOr(std::string_view name, std::string_view fallback) const {
    auto v = Attribute(name);
    return v ? *v : std::string(fallback);
}

std::string XmlElement::Text() const {
    std::string text;
    if (!node_) return text;
    for (pugi::xml_node c = pugi::xml_node(node_).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
    return text;
}

std::vector<XmlElement> XmlElement::ChildElements() const {
    std::vector<XmlElement> out;
    if (!node_) return out;
    for (pugi::xml_node c = pugi::xml_node(node_).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) out.push_back(XmlElement(c.internal_object()));
    return out;
}

XmlDocument::XmlDocument() : doc_(std::make_unique<pugi::xml_document>()) {}
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

XmlDocument XmlDocument::Parse(std::string_view text, std::string_view source) {
    XmlDocument d;
    // The default options: entities and character references resolved, CDATA kept, line ends and
    // attribute whitespace normalised as XML says; a DOCTYPE is skipped unexpanded. As a fragment, so
    // that text outside the root is kept for CheckStructure to refuse instead of being dropped, and a
    // document of only comments or white space reads as one without a root.
    pugi::xml_parse_result r = d.doc_->load_buffer(
        text.data(), text.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_auto);
    if (!r && r.status != pugi::status_no_document_element)
        Fail(source, std::string(r.description()) + " at " +
                         Position(text, size_t(std::max<ptrdiff_t>(r.offset, 0))));
    CheckStructure(*d.doc_, source);
    return d;
}

XmlDocument XmlDocument::LoadResource(const std::string& path) {
    auto bytes = Resources::LoadBytes(path, {".xml", ".txt"});
    if (!bytes) throw XmlError(path + ": no such text resource");
    return Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), path);
}

XmlElement XmlDocument::Root() const {
    pugi::xml_node root = doc_ ? doc_->document_element() : pugi::xml_node();
    return XmlElement(root.internal_object());
}

}  // namespace engine
