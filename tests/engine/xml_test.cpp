#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Resources.h"
#include "engine/app/Xml.h"

namespace {

using engine::XmlDocument;
using engine::XmlElement;
using engine::XmlError;

// Joins the names with commas, so one comparison covers which elements there are, their number and
// their order.
std::string Names(const std::vector<XmlElement>& elements) {
    std::string out;
    for (auto& e : elements) out += (out.empty() ? "" : ",") + e.Name();
    return out;
}

TEST(Xml, ElementsAttributesAndTextAsWritten) {
    auto doc = XmlDocument::Parse(
        "<?xml version=\"1.0\"?>\n"
        "<root a=\"x &amp; y &#x4E2D;\" empty=\"\">\n"
        "  <!-- not an element -->\n"
        "  <one/>text<![CDATA[<raw>]]><?pi skipped?>\n"
        "  <two k='v'><nested/></two>\n"
        "</root>");
    XmlElement root = doc.Root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.Name(), "root");
    // Both the named entity and the numeric character reference are resolved.
    EXPECT_EQ(root.Attribute("a"), "x & y 中");
    // Present but empty differs from absent.
    EXPECT_EQ(root.Attribute("empty"), "");
    EXPECT_TRUE(root.HasAttribute("empty"));
    EXPECT_EQ(root.Attribute("missing"), std::nullopt);
    EXPECT_EQ(root.AttributeOr("missing", "dflt"), "dflt");
    // Direct children only: the comment, the processing instruction and the nested element do not
    // appear.
    EXPECT_EQ(Names(root.ChildElements()), "one,two");
    // Plain text and CDATA are joined, the CDATA without any unescaping, and the indentation
    // between elements is left out.
    EXPECT_EQ(root.Text(), "text<raw>");
    EXPECT_EQ(Names(root.ChildElements()[1].ChildElements()), "nested");
    EXPECT_EQ(root.ChildElements()[1].AttributeOr("k"), "v");
    // An attribute name with a NUL byte in it matches nothing rather than a shorter name.
    EXPECT_EQ(root.Attribute(std::string_view("a\0b", 3)), std::nullopt);
}

TEST(Xml, AnEmptyElementViewReadsAsNothing) {
    // A view made without a document; each query gives its empty answer instead of failing, so
    // lookups can be chained without a check at each step.
    XmlElement none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.Name(), "");
    EXPECT_EQ(none.Attribute("a"), std::nullopt);
    EXPECT_TRUE(none.ChildElements().empty());
    EXPECT_EQ(none.Text(), "");
}

TEST(Xml, ADocumentWithoutAnyElementHasNoRoot) {
    // Having no element is not an error: parsing succeeds and the root tests false. A lone "<"
    // throws in the next test.
    for (const char* text : {"", "   \n", "<!-- only a comment -->", "<?xml version=\"1.0\"?>"}) {
        SCOPED_TRACE(text);
        XmlDocument doc = XmlDocument::Parse(text);
        EXPECT_FALSE(doc.Root());
    }
}

TEST(Xml, MalformedTextThrowsNamingTheSourceAndPlace) {
    struct Case {
        const char* text;
        const char* expect;  // part of the message
    };
    const Case cases[] = {
        {"<a>", "lang.xml: malformed XML: "},
        {"<a>\n  <b></c>\n</a>", "at line 2, column "},
        {"<a x=1/>", "lang.xml: malformed XML: "},
        {"<", "lang.xml: malformed XML: "},
        {"<a/><b/>", "more than one root element"},
        {"stray<a/>", "text outside the root element"},
        {"<a/>stray", "text outside the root element"},
        {"<a><b k=\"1\" k=\"2\"/></a>", "element <b> repeats the attribute \"k\""},
    };
    // Each row must throw. ADD_FAILURE runs only when it did not, and lets the remaining rows go
    // on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            XmlDocument::Parse(c.text, "lang.xml");
            ADD_FAILURE() << "parsed";
        } catch (const XmlError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
    }
}

TEST(Xml, EntitiesOfADocumentTypeAreNotExpanded) {
    // A nest of entity definitions must not grow into gigabytes, nor pull in files.
    auto doc = XmlDocument::Parse(
        "<!DOCTYPE a [<!ENTITY e \"boom\"><!ENTITY f \"&e;&e;&e;&e;\"><!ENTITY x SYSTEM \"/etc/passwd\">]>"
        "<a v=\"&f;\" w=\"&x;\"/>");
    // The document type is accepted, but references to its entities stay as written; expanding f
    // would give "boom" four times.
    EXPECT_EQ(doc.Root().Attribute("v"), "&f;");
    EXPECT_EQ(doc.Root().Attribute("w"), "&x;");
}

TEST(Xml, DeepNestingNeitherOverflowsTheStackNorFails) {
    // Code that recursed once per level, whether in parsing, checking or freeing the document,
    // would risk running out of stack at this depth.
    const int depth = 200000;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<d>";
    for (int i = 0; i < depth; ++i) text += "</d>";
    XmlDocument doc = XmlDocument::Parse(text);
    EXPECT_EQ(doc.Root().Name(), "d");
    // The duplicate check walks every element, the deepest too.
    text.insert(size_t(depth - 1) * 3 + 2, " z='1' z='2'");
    // The insertion point is 199999 * 3 + 2 = 599999: past all outer start tags of three
    // characters and the innermost "<d", just before its closing bracket.
    EXPECT_THROW(XmlDocument::Parse(text), XmlError);
}

TEST(Xml, ByteOrderMarksAndWideEncodingsReadAsUtf8) {
    std::string utf8 = "\xEF\xBB\xBF<a t=\"\xE4\xB8\xAD\"/>";
    EXPECT_EQ(XmlDocument::Parse(utf8).Root().Attribute("t"), "中");
    // The same in UTF-16 little-endian with its mark.
    std::u16string wide = u"\uFEFF<a t=\"\u4E2D\"/>";
    std::string bytes;
    // Writes the low byte first whatever the host's byte order, so U+4E2D becomes 2D 4E and the
    // mark becomes FF FE, which tells the reader the encoding.
    for (char16_t c : wide) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    EXPECT_EQ(XmlDocument::Parse(bytes).Root().Attribute("t"), "中");
}

class XmlResourceTest : public ::testing::Test {
protected:
    // Memory assets are global, so they are cleared to keep one test's files from being found by
    // the next.
    void TearDown() override { engine::Resources::ClearMemoryAssets(); }
    // The extension is passed apart from the path, because resources are looked up without one.
    static void Put(const std::string& path, const std::string& text, const std::string& ext) {
        engine::Resources::AddMemoryAsset(path, std::vector<uint8_t>(text.begin(), text.end()), ext);
    }
};

TEST_F(XmlResourceTest, TextResourcesAreFoundAsXmlOrTxt) {
    Put("XmlTest/a", "<a/>", ".xml");
    Put("XmlTest/b", "<b/>", ".txt");
    // The same kind of path finds either file, so the caller need not know which extension a
    // resource was stored with.
    EXPECT_EQ(XmlDocument::LoadResource("XmlTest/a").Root().Name(), "a");
    EXPECT_EQ(XmlDocument::LoadResource("XmlTest/b").Root().Name(), "b");
}

TEST_F(XmlResourceTest, AMissingOrBrokenResourceThrowsWithItsPath) {
    // Exists but does not parse, so its error must come from the parser and still begin with the
    // resource path.
    Put("XmlTest/broken", "<a>", ".xml");
    struct Case {
        const char* path;
        const char* expect;
    };
    for (const Case& c : {Case{"XmlTest/none", "XmlTest/none: no such text resource"},
                          Case{"../XmlTest/none", "../XmlTest/none: no such text resource"},
                          Case{"XmlTest/broken", "XmlTest/broken: malformed XML: "}}) {
        SCOPED_TRACE(c.path);
        try {
            XmlDocument::LoadResource(c.path);
            ADD_FAILURE() << "loaded";
        } catch (const XmlError& e) {
            // The message must start with the path exactly as the caller gave it, leading dots
            // included.
            EXPECT_EQ(std::string(e.what()).rfind(c.expect, 0), 0u) << e.what();
        }
    }
}

}  // namespace
