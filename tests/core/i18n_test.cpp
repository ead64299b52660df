#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/EventMgr.h"
#include "core/I18NMgr.h"
#include "core/Log.h"
#include "engine/app/Resources.h"
#include "engine/app/Xml.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Template.h"

namespace {

using LanguageInfo = I18NMgr::LanguageInfo;

// The second entry has a different tag on purpose: an entry counts by its attributes, whatever its
// element is called.
const char* kList =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<languages>\n"
    "  <language name=\"cn\" title=\"简体中文\" file_name=\"cn_texts\"/>\n"
    "  <!-- comments and text between languages are skipped -->\n"
    "  <other name=\"en\" title=\"English\" file_name=\"en_texts\"/>\n"
    "</languages>";

// Language resources in memory under a folder of the test's own, the log forwarded, and a listener
// counting ChangeLangEvent and remembering its payload.
class I18NTest : public ::testing::Test {
protected:
    void SetUp() override {
        I18NMgr::ResetForTests();
        I18NMgr::LanguageFolder = "I18NTest";
        Log::ResetForTests();
        Log::EnabledInfo(true);
        Log::LogCallback(true);
        Log::RegisterLogCallback([this](const std::string& line, const std::string&, engine::LogType) {
            // Drop the "[hh:mm:ss] [Info] " head.
            lines_.push_back(line.substr(line.find("] [Info] ") + 9));
        });
        listener_ = EventListener([this](const Payload& p) {
            ++changes_;
            payload_ = p;
        });
        EventMgr::Instance()->Add(EventList::ChangeLangEvent, listener_);
    }
    void TearDown() override {
        EventMgr::Instance()->Remove(EventList::ChangeLangEvent, listener_);
        engine::Resources::ClearMemoryAssets();
        Log::ResetForTests();
        I18NMgr::ResetForTests();
    }
    static void Put(const std::string& name, const std::string& text) {
        engine::Resources::AddMemoryAsset("I18NTest/" + name, std::vector<uint8_t>(text.begin(), text.end()),
                                          ".xml");
    }
    static LanguageInfo Find(const std::string& name) {
        for (auto& li : I18NMgr::LanguageListInfo())
            if (li.Name == name) return li;
        ADD_FAILURE() << "no language " << name;
        return {};
    }
    void PutTwoLanguages() {
        Put("LanguageSetting", kList);
        Put("cn_texts",
            "<t><i key=\"both\" text=\"两者\"/><i key=\"cn_only\" text=\"中文\"/><i key=\"en_blank\"/></t>");
        Put("en_texts",
            "<t><i key=\"both\" text=\"both in English\"/><i key=\"en_only\" text=\"English only\"/>"
            "<i key=\"en_blank\" text=\"filled by en\"/></t>");
    }

    EventListener listener_;
    int changes_ = 0;
    Payload payload_;
    std::vector<std::string> lines_;
};

TEST_F(I18NTest, TheListGivesEveryLanguageInOrderAndLogsIt) {
    Put("LanguageSetting",
        "<l><a name=\"cn\" title=\"简体中文\" file_name=\"cn_texts\"/>text<b title=\"No name\"/>"
        "<c name=\"en\" file_name=\"en_texts\"><nested name=\"ignored\"/></c></l>");
    I18NMgr::RefreshLanguageListInfo();
    // A missing attribute becomes an empty string instead of dropping the entry. Loose text
    // between entries and elements nested inside an entry add nothing.
    std::vector<LanguageInfo> want = {
        {"cn", "简体中文", "cn_texts"}, {"", "No name", ""}, {"en", "", "en_texts"}};
    EXPECT_EQ(I18NMgr::LanguageListInfo(), want);
    // A logged line holds the title, a bar and then the name, and either side may be empty.
    EXPECT_EQ(lines_,
              (std::vector<std::string>{"加载语言:简体中文|cn", "加载语言:No name|", "加载语言:|en"}));
    // Read again, the list is replaced, not appended to.
    I18NMgr::RefreshLanguageListInfo();
    EXPECT_EQ(I18NMgr::LanguageListInfo(), want);
}

TEST_F(I18NTest, WithinAFileTheFirstTextOfAKeyWins) {
    Put("LanguageSetting", kList);
    Put("cn_texts",
        "<t>"
        "<i key=\"dup\" text=\"first\"/><i key=\"dup\" text=\"second\"/>"
        "<i text=\"no key\"/>"
        "<i key=\"late\"/><i key=\"late\" text=\"late text\"/>"  // no text adds nothing, so a later one may
        "<i key=\"\" text=\"empty key\"/><i key=\"&lt;esc&gt;\" text=\"a &amp; b\"/>"
        "</t>");
    I18NMgr::Initialize();
    struct Case {
        const char* key;
        const char* text;
    };
    // The last two cases have no stored text and get their key back. The item without a key
    // attribute is skipped, which is not the same as an item whose key is empty: that one is
    // stored under "".
    for (const Case& c : {Case{"dup", "first"}, Case{"late", "late text"}, Case{"", "empty key"},
                          Case{"<esc>", "a & b"}, Case{"no key", "no key"}, Case{"absent", "absent"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(I18NMgr::GetStr(c.key), c.text);
    }
    EXPECT_EQ(I18NMgr::CurrentLanguage(), (LanguageInfo{"cn", "简体中文", "cn_texts"}));
}

TEST_F(I18NTest, AChangeOfLanguageReplacesTextsAndKeysItLacksKeepTheirs) {
    PutTwoLanguages();
    I18NMgr::Initialize();
    EXPECT_EQ(I18NMgr::GetStr("both"), "两者");
    EXPECT_EQ(I18NMgr::GetStr("en_only"), "en_only");
    EXPECT_EQ(changes_, 0);  // Initialize announces nothing

    I18NMgr::ChangeLanguage(Find("en"));
    EXPECT_EQ(I18NMgr::CurrentLanguage().Name, "en");
    EXPECT_EQ(I18NMgr::GetStr("both"), "both in English");
    EXPECT_EQ(I18NMgr::GetStr("cn_only"), "中文");  // kept: shows a text, not its key
    EXPECT_EQ(I18NMgr::GetStr("en_only"), "English only");
    EXPECT_EQ(I18NMgr::GetStr("en_blank"), "filled by en");
    EXPECT_EQ(changes_, 1);
    ASSERT_TRUE(payload_.has_value());  // empty, not absent
    EXPECT_TRUE(payload_->empty());

    // Back to cn: its texts return; a key only English has keeps the English text.
    I18NMgr::ChangeLanguage(Find("cn"));
    EXPECT_EQ(I18NMgr::GetStr("both"), "两者");
    EXPECT_EQ(I18NMgr::GetStr("en_only"), "English only");
    EXPECT_EQ(changes_, 2);
}

TEST_F(I18NTest, FormatFillsNamedPlaceholdersAndLeavesUnknownOnesShowing) {
    Put("LanguageSetting", kList);
    Put("cn_texts",
        "<t><i key=\"played\" text=\"{count} Cards Played\"/>"
        "<i key=\"two\" text=\"{a}+{b}={a}{b}\"/><i key=\"odd\" text=\"{ x {missing} }{\"/></t>");
    I18NMgr::Initialize();
    struct Case {
        const char* key;
        std::string expected;
    };
    for (const Case& c : {Case{"played", "4 Cards Played"}, Case{"two", "1+2=12"},
                          Case{"odd", "{ x {missing} }{"}, Case{"absent {a}", "absent 1"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(I18NMgr::Format(c.key, {{"count", "4"}, {"a", "1"}, {"b", "2"}}), c.expected);
    }
}

TEST_F(I18NTest, KeyedLabelsFollowTheLanguageAndAHandSetTextEndsTheTie) {
    PutTwoLanguages();
    I18NMgr::Initialize();
    // A template's label, copied into the scene as a panel is.
    auto tpl = engine::TemplateLoader::Parse(
        R"({"components": [{"type": "Text", "text": "template text", "key": "both"}]})", "test");
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->GetComponent<engine::Text>()->text(), "两者");
    auto* keyed = engine::Instantiate(*tpl)->GetComponent<engine::Text>();
    EXPECT_EQ(keyed->text(), "两者");
    auto* unknown = engine::GameObject::Create("unknown")->AddComponent<engine::Text>();
    unknown->text("kept");
    unknown->key("not in any file");
    EXPECT_EQ(unknown->text(), "kept");
    auto* hidden = engine::GameObject::Create("hidden")->AddComponent<engine::Text>();
    hidden->key("both");
    hidden->gameObject()->SetActive(false);
    auto* byHand = engine::GameObject::Create("byHand")->AddComponent<engine::Text>();
    byHand->key("both");
    byHand->text("3 coins");

    std::string seenByListener;
    EventListener l([&](const Payload&) { seenByListener = keyed->text(); });
    EventMgr::Instance()->Add(EventList::ChangeLangEvent, l);
    I18NMgr::ChangeLanguage(Find("en"));
    EventMgr::Instance()->Remove(EventList::ChangeLangEvent, l);
    EXPECT_EQ(seenByListener, "both in English");  // labels first, then the screens hear of it
    EXPECT_EQ(keyed->text(), "both in English");
    EXPECT_EQ(hidden->text(), "both in English");
    EXPECT_EQ(unknown->text(), "kept");
    EXPECT_EQ(byHand->text(), "3 coins");
    // A panel made from the template after the change reads the new language, though the template
    // itself (outside the scene) still holds the text of its loading.
    EXPECT_EQ(engine::Instantiate(*tpl)->GetComponent<engine::Text>()->text(), "both in English");
    engine::Scene::Active().Clear();
}

TEST_F(I18NTest, AnEmptyListLoadsNothing) {
    // An empty root, a root with only a comment and a document without a root all count as an
    // empty list, not as an error.
    for (const char* list :
         {"<languages/>", "<languages><!-- none yet --> </languages>", "<!-- no root -->"}) {
        SCOPED_TRACE(list);
        I18NMgr::ResetForTests();
        I18NMgr::LanguageFolder = "I18NTest";
        Put("LanguageSetting", list);
        Put("cn", "<t><i key=\"k\" text=\"v\"/></t>");  // would be found if the name were guessed
        I18NMgr::Initialize();
        EXPECT_TRUE(I18NMgr::LanguageListInfo().empty());
        EXPECT_EQ(I18NMgr::CurrentLanguage(), LanguageInfo{});
        EXPECT_EQ(I18NMgr::GetStr("k"), "k");
        EXPECT_EQ(I18NMgr::GetStr(""), "");
    }
    // A line is logged per language read, so empty lists leave no trace in the log.
    EXPECT_TRUE(lines_.empty());
}

TEST_F(I18NTest, TheDefaultLanguageIsTheLastOfItsNameAndMayBeAbsent) {
    Put("LanguageSetting",
        "<l><a name=\"cn\" file_name=\"one\"/><a name=\"cn\" file_name=\"two\"/><a name=\"en\" "
        "file_name=\"en\"/></l>");
    Put("one", "<t><i key=\"k\" text=\"one\"/></t>");
    Put("two", "<t><i key=\"k\" text=\"two\"/></t>");
    Put("en", "<t><i key=\"k\" text=\"en\"/></t>");
    I18NMgr::Initialize();
    // Two entries are named cn, the default. The later one is chosen, so file "two" is loaded and
    // "one" plays no part.
    EXPECT_EQ(I18NMgr::GetStr("k"), "two");
    EXPECT_EQ(I18NMgr::CurrentLanguage().FileName, "two");

    I18NMgr::ResetForTests();
    I18NMgr::LanguageFolder = "I18NTest";
    // No entry is named fr. The list is still read in full, but no language becomes current and no
    // texts are loaded.
    I18NMgr::DefaultLanguageName = "fr";
    I18NMgr::Initialize();
    EXPECT_EQ(I18NMgr::LanguageListInfo().size(), 3u);
    EXPECT_EQ(I18NMgr::CurrentLanguage(), LanguageInfo{});
    EXPECT_EQ(I18NMgr::GetStr("k"), "k");
}

TEST_F(I18NTest, ABrokenOrMissingFileReachesTheCallerAndLeavesTheStateAsItWas) {
    PutTwoLanguages();
    I18NMgr::Initialize();
    const LanguageInfo cn = I18NMgr::CurrentLanguage();
    const auto list = I18NMgr::LanguageListInfo();

    struct Case {
        const char* name;
        LanguageInfo li;
        const char* file;  // its text, or null for no file at all
    };
    // The first three are malformed XML and the last two cannot be found. The climbing path would
    // lead back to the existing cn_texts if it were resolved, so its failure shows that such names
    // are refused.
    const Case cases[] = {
        {"unclosed", {"xx", "Broken", "broken"}, "<t><i key=\"x\" text=\"x\"/>"},
        {"repeated attribute", {"xx", "Broken", "broken"}, "<t><i key=\"x\" text=\"1\" text=\"2\"/></t>"},
        {"two roots", {"xx", "Broken", "broken"}, "<t><i key=\"x\" text=\"x\"/></t><t/>"},
        {"missing", {"xx", "Missing", "missing"}, nullptr},
        {"outside the folder", {"xx", "Climb", "../I18NTest/cn_texts"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file) Put(c.li.FileName, c.file);
        EXPECT_THROW(I18NMgr::ChangeLanguage(c.li), engine::XmlError);
        EXPECT_EQ(I18NMgr::CurrentLanguage(), cn);
        EXPECT_EQ(I18NMgr::GetStr("x"), "x");
        // The change event is sent only after a successful load, so listeners are not told of a
        // language that failed.
        EXPECT_EQ(changes_, 0);
    }

    // A broken or missing list keeps the languages known so far.
    Put("LanguageSetting", "<languages><language name=\"cn\"</languages>");
    EXPECT_THROW(I18NMgr::RefreshLanguageListInfo(), engine::XmlError);
    EXPECT_EQ(I18NMgr::LanguageListInfo(), list);
    // With the list gone, Initialize fails while reading it, before the known languages or the
    // loaded texts are touched.
    engine::Resources::RemoveMemoryAsset("I18NTest/LanguageSetting", ".xml");
    EXPECT_THROW(I18NMgr::Initialize(), engine::XmlError);
    EXPECT_EQ(I18NMgr::LanguageListInfo(), list);
    EXPECT_EQ(I18NMgr::GetStr("both"), "两者");
}

// The shipped list and files, as a host would find them in the build's asset folder.
TEST_F(I18NTest, TheShippedLanguagesLoadAndCarryTheSameKeys) {
    I18NMgr::LanguageFolder = "Language";
    I18NMgr::Initialize();
    auto list = I18NMgr::LanguageListInfo();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Name, "cn");
    EXPECT_EQ(list[1].Name, "en");
    EXPECT_EQ(I18NMgr::CurrentLanguage().Name, "cn");
    EXPECT_EQ(I18NMgr::GetStr("play"), "开始");

    std::set<std::string> keys[2];
    for (int i = 0; i < 2; ++i) {
        auto doc = engine::XmlDocument::LoadResource("Language/" + list[size_t(i)].FileName);
        for (auto& e : doc.Root().ChildElements()) {
            ASSERT_TRUE(e.HasAttribute("key") && e.HasAttribute("text")) << list[size_t(i)].FileName;
            EXPECT_TRUE(keys[i].insert(*e.Attribute("key")).second) << "twice: " << *e.Attribute("key");
        }
    }
    EXPECT_FALSE(keys[0].empty());
    EXPECT_EQ(keys[0], keys[1]);
    I18NMgr::ChangeLanguage(list[1]);
    EXPECT_EQ(I18NMgr::GetStr("play"), "PLAY");
    EXPECT_EQ(changes_, 1);
}

TEST(SystemLanguage, FollowsTheFirstSetLocaleVariable) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    static const Case* current = nullptr;
    for (const Case& c : {Case{nullptr, nullptr, nullptr, "en"}, Case{nullptr, nullptr, "zh_CN.UTF-8", "cn"},
                          Case{nullptr, nullptr, "zh", "cn"}, Case{nullptr, nullptr, "zh_TW.Big5", "cn"},
                          Case{nullptr, "en_GB.UTF-8", "zh_CN.UTF-8", "en"},
                          Case{"zh_CN.UTF-8", "en_US.UTF-8", "C", "cn"}, Case{"C", "zh_CN", nullptr, "en"},
                          Case{"", "zh_CN.UTF-8", nullptr, "cn"},  // set but empty counts as unset
                          Case{nullptr, nullptr, "POSIX", "en"}, Case{nullptr, nullptr, "zha_XX", "en"},
                          Case{nullptr, nullptr, "de_DE.UTF-8", "en"}}) {
        current = &c;
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcMessages ? c.lcMessages : "-") + " " +
                     (c.lang ? c.lang : "-"));
        EXPECT_EQ(I18NMgr::SystemLanguage([](const char* v) -> const char* {
                      std::string_view name(v);
                      return name == "LC_ALL"        ? current->lcAll
                             : name == "LC_MESSAGES" ? current->lcMessages
                                                     : current->lang;
                  }),
                  c.expected);
    }
}

}  // namespace
