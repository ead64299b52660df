#pragma once
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
class xml_document;
}  // namespace pugi

namespace engine {

// An XML text that could not be read: a missing resource or a document that is not well formed. The
// message names the source and, for a parse failure, the line and column.
class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One element of a parsed document: a view that stays valid while its document lives. A
// default-made element is empty (false).
class XmlElement {
public:
    XmlElement() = default;
    explicit operator bool() const { return node_ != nullptr; }

    std::string Name() const;
    bool HasAttribute(std::string_view name) const;
    // The attribute's value with entities resolved; nothing when the element lacks it.
    std::optional<std::string> Attribute(std::string_view name) const;
    // The value, or `fallback` when the attribute is absent.
    std::string AttributeOr(std::string_view name, std::string_view fallback = {}) const;
    // The element's own text and CDATA children joined (not those of nested elements).
    std::string Text() const;
    // The child elements in document order; comments, text and other nodes are left out.
    std::vector<XmlElement> ChildElements() const;

private:
    friend class XmlDocument;
    explicit XmlElement(pugi::xml_node_struct* node) : node_(node) {}
    pugi::xml_node_struct* node_ = nullptr;
};

// A parsed, read-only XML document. Beyond the parser's own checks a document is refused when it has
// more than one root element, text outside its root, or an element that repeats an attribute name:
// each would leave it open which value counts. A document without any element is valid and has an
// empty Root(). Document type declarations are skipped, never expanded, and nothing outside the text
// is fetched.
class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // Parses XML text (UTF-8, or UTF-16/32 with a byte order mark). `source` names the text in the
    // error message. Throws XmlError.
    static XmlDocument Parse(std::string_view text, std::string_view source = "XML text");
    // Parses the text resource at `path` (a ".xml" or ".txt" file under the asset folder, or a memory
    // asset). A missing resource throws XmlError as a malformed one does.
    static XmlDocument LoadResource(const std::string& path);

    // The root element, empty when the document has none.
    XmlElement Root() const;

private:
    std::unique_ptr<pugi::xml_document> doc_;
};

}  // namespace engine
