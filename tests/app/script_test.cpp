#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Script.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/ScratchMask.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

// Collects what a script prints.
class Capture {
public:
    Capture() : file_(open_memstream(&buf_, &size_)) {}
    ~Capture() {
        // Closing comes first because fclose still flushes into the buffer; open_memstream leaves
        // freeing that buffer to its caller.
        std::fclose(file_);
        std::free(buf_);
    }
    std::FILE* file() { return file_; }
    std::string text() {
        // buf_ and size_ are only up to date after a flush or close, so reading them without this
        // could give null or a stale length.
        std::fflush(file_);
        return std::string(buf_, size_);
    }

private:
    // Keep these two above file_: members are initialized in declaration order, and open_memstream
    // writes to both. Declared after it, their initializers would wipe what it stored.
    char* buf_ = nullptr;
    size_t size_ = 0;
    std::FILE* file_;
};

// A canvas with a title and a play button whose click retitles the screen; a panel inside holds an
// inactive hint.
class ScriptTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Build();
    }

public:
    // May be called again within a test: it empties the scene, resets the event state and the
    // click count, and points titleText and play at the new objects. Pointers taken from the
    // earlier scene must not be used afterwards.
    void Build() {
        Scene::Active().Clear();
        EventSystem::Reset();
        clicks = 0;
        auto* canvas = MakeCanvas();
        auto* title = GameObject::Create("Title", canvas);
        title->transform().anchoredPosition({0, 600});
        titleText = title->AddComponent<Text>();
        titleText->text("Hello");
        auto* panel = GameObject::Create("Panel", canvas);
        Stretch(*panel);
        play = MakeButton("Play", panel, {0, 0}, {300, 150}, &clicks);
        play->onClick += [this] { titleText->text("Good luck"); };
        auto* label = GameObject::Create("Label", play->gameObject());
        label->AddComponent<Text>()->text("Play now");
        GameObject::Create("Hint", panel)->SetActive(false);
    }

    int Run(const std::string& script) {
        // New captures for each run, so out and err hold the last script's output only. The driver
        // is not reset here, so its frame count carries on from one Run to the next in the same
        // test.
        Capture o, e;
        int rc = script::Run(script, driver, o.file(), e.file());
        out = o.text();
        err = e.text();
        return rc;
    }

    // Public because the captureless setup lambdas in the click test reach play through a
    // ScriptTest&, which C++ does not let a derived test class do with protected members.
    Text* titleText = nullptr;
    Button* play = nullptr;
    int clicks = 0;
    std::string out, err;
};

}  // namespace

// Also covers what the parser tolerates: comment and blank lines, leading spaces, a carriage
// return at the end, and expected text with spaces and no quotes. In the frame sum, "frames 3"
// gives 3, "wait 0.5" gives 30 at 60 frames a second and the click 1; expectations take none.
TEST_F(ScriptTest, PassingScriptExitsZero) {
    int rc =
        Run("# a round trip\n"
            "\n"
            "expect-text Canvas/Title Hello\n"
            "  frames 3\r\n"
            "wait 0.5\n"
            "click Canvas/Panel/Play\n"
            "expect-text Canvas/Title Good luck\n"
            "expect-text Play/Label Play now\n"  // a path may start below the roots
            "expect-active Canvas/Panel/Play true\n"
            "expect-active Panel/Hint false\n");
    EXPECT_EQ(rc, script::kPassed) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(driver.frames(), 3 + 30 + 1);  // a click runs one frame after the tap
}

// All five lines run although the first four fail, and the last one passes without a message. An
// object that does not exist fails even "expect-active ... false": absent is not the same as
// inactive.
TEST_F(ScriptTest, FailedExpectationsExitOneWithWhatWasExpectedAndFound) {
    int rc =
        Run("expect-text Canvas/Title Goodbye\n"
            "expect-active Canvas/Panel/Hint true\n"
            "expect-text Canvas/Panel Anything\n"
            "expect-active Canvas/Nowhere false\n"
            "expect-text Canvas/Title Hello\n");
    EXPECT_EQ(rc, script::kFailed);
    EXPECT_EQ(err,
              "line 1: expect-text Canvas/Title: expected \"Goodbye\", found \"Hello\"\n"
              "line 2: expect-active Canvas/Panel/Hint: expected true, found false\n"
              "line 3: expect-text Canvas/Panel: expected \"Anything\", found no Text on it\n"
              "line 4: expect-active Canvas/Nowhere: expected false, found no object at that path\n");
}

// The first line matches and so leaves no message; the title has a Text but no Image, which is
// reported apart from a wrong picture.
TEST_F(ScriptTest, ExpectSpriteComparesTheImagesPicture) {
    play->GetComponent<Image>()->spritePath("Texture/ui/star");
    int rc =
        Run("expect-sprite Canvas/Panel/Play Texture/ui/star\n"
            "expect-sprite Canvas/Panel/Play Texture/ui/heart\n"
            "expect-sprite Canvas/Title Texture/ui/star\n");
    EXPECT_EQ(rc, script::kFailed);
    EXPECT_EQ(
        err,
        "line 2: expect-sprite Canvas/Panel/Play: expected \"Texture/ui/heart\", found \"Texture/ui/star\"\n"
        "line 3: expect-sprite Canvas/Title: expected \"Texture/ui/star\", found no Image on it\n");
}

// A tap goes through hit testing: a covered or inert button does not take it, and the script stops
// there, since what follows was written for the screen the tap would have opened.
TEST_F(ScriptTest, ClickThatDoesNotReachTheButtonFailsAndStops) {
    // The setups take the fixture as an argument because play is a new button after each Build.
    // Cover is added to the canvas after Panel, so it lies in front, and its 500 by 500 box hides
    // the whole 300 by 150 button.
    struct Case {
        const char* name;
        void (*setup)(ScriptTest&);
        const char* found;
    } cases[] = {
        {"covered",
         [](ScriptTest&) {
             MakeBox("Cover", GameObject::FindByName("Canvas"), {0, 0}, {500, 500});
         },
         "'Canvas/Panel/Play' is covered by 'Canvas/Cover'"},
        {"not interactable", [](ScriptTest& t) { t.play->interactable(false); },
         "'Canvas/Panel/Play' is not interactable"},
        {"inactive", [](ScriptTest& t) { t.play->gameObject()->SetActive(false); },
         "'Play' is not active in the scene"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        c.setup(*this);
        // The title still reads "Hello", so the second line would add its own message if it ran;
        // the exact match on err shows that the script stopped at the click.
        int rc = Run("click Canvas/Panel/Play\nexpect-text Canvas/Title Good luck\n");
        EXPECT_EQ(rc, script::kFailed);
        EXPECT_EQ(err, std::string("line 1: click Canvas/Panel/Play: expected the tap to reach it, found ") +
                           c.found + "\n");
        EXPECT_EQ(clicks, 0);
    }
}

// A malformed script runs nothing, not even the lines before the bad one.
TEST_F(ScriptTest, MalformedScriptsExitTwoAndRunNothing) {
    const char* cases[][2] = {
        {"jump Canvas", "line 2: unknown command 'jump'"},
        {"wait soon", "line 2: wait needs a number of seconds, not 'soon'"},
        {"wait -1", "line 2: wait needs a number of seconds, not '-1'"},
        {"wait 1e9", "line 2: wait takes at most 86400 seconds at a time"},
        {"frames 2.5", "line 2: frames needs a number of frames, not '2.5'"},
        {"click", "line 2: click needs an object path"},
        {"click A B", "line 2: click takes one object path"},
        {"expect-active Canvas maybe",
         "line 2: expect-active needs true or false after the path, not 'maybe'"},
        {"expect-text \"Canvas/Title Hello", "line 2: expect-text needs an object path"},
        {"drag", "line 2: drag needs an object path"},
        {"drag Canvas 0 0 1", "line 2: drag needs X1 Y1 X2 Y2 and, if wanted, SECONDS after the path"},
        {"drag Canvas 0 0 1.5 1", "line 2: drag points are fractions of the object from 0 to 1, not '1.5'"},
        {"drag Canvas 0 0 1 1 soon", "line 2: drag needs a number of seconds, not 'soon'"},
        {"drag Canvas 0 0 1 1 61", "line 2: drag takes at most 60 seconds"},
        {"screenshot", "line 2: screenshot needs a file name"},
        {"tree now", "line 2: tree takes nothing after it"},
        {"key F13",
         "line 2: key needs Escape, Return, Tab, Shift+Tab, Backspace, Left, Right, Up, Down or Space, not "
         "'F13'"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c[0]);
        int rc = Run(std::string("click Canvas/Panel/Play\n") + c[0] + "\n");
        EXPECT_EQ(rc, script::kMalformed);
        EXPECT_EQ(err, std::string(c[1]) + "\n");
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(driver.frames(), 0);
    }
}

TEST_F(ScriptTest, TreeShowsNamesInactiveMarksAndTextsAndQuitStops) {
    // The quotes and the line break must come out escaped, so that each object keeps to one line
    // of the tree.
    titleText->text("Say \"hi\"\nnow");
    // The last line would fail if it were reached, so a pass shows that quit ended the script.
    int rc = Run("tree\nquit\nexpect-text Canvas/Title never checked\n");
    EXPECT_EQ(rc, script::kPassed) << err;
    EXPECT_EQ(out,
              "Canvas\n"
              "  Title text=\"Say \\\"hi\\\"\\nnow\"\n"
              "  Panel\n"
              "    Play\n"
              "      Label text=\"Play now\"\n"
              "    Hint (inactive)\n");
}

// Same-named objects: the path picks the one that is showing; a quoted path may hold spaces.
TEST_F(ScriptTest, PathsPreferTheShowingObjectAndMayBeQuoted) {
    auto* panel = GameObject::FindByName("Canvas/Panel");
    auto* spaced = GameObject::Create("Top Bar", panel);
    spaced->AddComponent<Text>()->text("Coins 5");
    // The fixture's inactive Hint was created first, so taking the first match by name would
    // return the wrong object.
    auto* shown = GameObject::Create("Hint", panel);
    EXPECT_EQ(script::Resolve("Canvas/Panel/Hint"), shown);
    // A leading slash is accepted, and Resolve takes the space as it is. In a script the path
    // needs quotes, since a space otherwise ends it and starts the expected text.
    EXPECT_EQ(script::Resolve("/Canvas/Panel/Top Bar"), spaced);
    EXPECT_EQ(script::Resolve("Canvas/Panel/Nope"), nullptr);
    EXPECT_EQ(Run("expect-text \"Canvas/Panel/Top Bar\" Coins 5\nexpect-active Canvas/Panel/Hint true\n"),
              script::kPassed)
        << err;
}

// Siblings sharing a name (the cards of a game) are told apart by name[N], the Nth of that name from
// 1; past the last one, or with a count that is no number, nothing is found.
TEST_F(ScriptTest, AnIndexPicksOneOfSameNamedSiblings) {
    auto* panel = GameObject::FindByName("Canvas/Panel");
    std::vector<GameObject*> cards;
    for (int i = 0; i < 3; ++i) {
        cards.push_back(GameObject::Create("card", panel));
        GameObject::Create("Cell", cards.back());
    }
    struct Case {
        const char* path;
        GameObject* want;
    } cases[] = {{"Canvas/Panel/card[1]/Cell", cards[0]->GetChild(0)},
                 {"Canvas/Panel/card[3]/Cell", cards[2]->GetChild(0)},
                 {"Panel/card[2]", cards[1]},
                 {"Canvas/Panel/card/Cell", cards[0]->GetChild(0)},
                 {"Canvas/Panel/card[4]", nullptr},
                 {"Canvas/Panel/card[0]", nullptr},
                 {"Canvas/Panel/card[x]", nullptr}};
    for (auto& c : cases) EXPECT_EQ(script::Resolve(c.path), c.want) << c.path;
}

// key-to walks the shown ring to an object by arrow keys only, one a frame, the longer way first: on a
// 3 x 3 grid from the top-left corner to the bottom-right one in four. A hidden ring, or an object
// the arrows cannot reach, fails the line and stops the script.
TEST_F(ScriptTest, KeyToMovesTheRingByArrowKeys) {
    auto* canvas = GameObject::FindByName("Canvas");
    play->gameObject()->SetActive(false);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            MakeButton("C" + std::to_string(r * 3 + c), canvas, {-300.f + 300 * c, 300.f - 300 * r},
                       {200, 200}, nullptr);
    MakeButton("Covered", canvas, {0, -700}, {200, 200}, nullptr);
    MakeBox("Lid", canvas, {0, -700}, {300, 300});
    EXPECT_EQ(Run("key-to Canvas/C8\n"), script::kFailed);
    EXPECT_EQ(err, "line 1: key-to Canvas/C8: expected the focus ring on it, found no focus ring to move\n");
    long start = driver.frames();
    EXPECT_EQ(Run("key Tab\nexpect-focus Canvas/C0\nkey-to Canvas/C8\nexpect-focus Canvas/C8\n"),
              script::kPassed)
        << err;
    EXPECT_EQ(driver.frames() - start, 1 + 4);
    EXPECT_EQ(Run("key-to Canvas/Covered\nexpect-text Canvas/Title Nothing\n"), script::kFailed);
    EXPECT_EQ(
        err, "line 1: key-to Canvas/Covered: expected the focus ring on it, found it stuck on 'Canvas/C7'\n");
}

// A drag presses where hit testing sends the finger, moves one step a frame over its time and lifts:
// a cover under it is wiped along the line, top-left corner first; a covered object is not reached.
TEST_F(ScriptTest, DragMovesAFingerAlongTheObject) {
    auto* go = GameObject::Create("Cover", GameObject::FindByName("Canvas"));
    go->transform().anchoredPosition({0, -500});
    go->transform().sizeDelta({400, 400});
    auto* mask = go->AddComponent<ScratchMask>();
    mask->brushRadius(30);
    // Points are fractions measured from the top-left corner: on the 400-unit cover the finger
    // goes from 20 to 380 units across, 20 below the top edge. At 60 frames a second, 0.25 s makes
    // 15 moves of about 24 units, less than the brush radius of 30, so the wiped strip has no
    // gaps. It reaches about 50 units down, far from the bottom row.
    EXPECT_EQ(Run("drag Canvas/Cover 0.05 0.05 0.95 0.05 0.25\n"), script::kPassed) << err;
    EXPECT_EQ(driver.frames(), 1 + 15 + 1);  // the press, a move a frame, the release
    EXPECT_TRUE(mask->CellErased(0, 0));
    EXPECT_TRUE(mask->CellErased(mask->gridColumns() / 2, 0));
    EXPECT_TRUE(mask->CellErased(mask->gridColumns() - 1, 0));
    EXPECT_FALSE(mask->CellErased(0, mask->gridRows() - 1));
    // Equal points and zero seconds make a plain press, which still wipes the spot under it; the
    // first drag did not reach the middle.
    EXPECT_EQ(Run("drag Cover 0.5 0.5 0.5 0.5 0\n"), script::kPassed) << err;
    EXPECT_TRUE(mask->CellErased(mask->gridColumns() / 2, mask->gridRows() / 2));

    // Lid sits on the middle of the cover, exactly where the next drag presses. The rest of the
    // cover stays open, so it is the press point that decides whether the drag reaches it.
    MakeBox("Lid", GameObject::FindByName("Canvas"), {0, -500}, {100, 100});
    float before = mask->progress();
    EXPECT_EQ(Run("drag Canvas/Cover 0.5 0.5 0.9 0.9\nexpect-text Canvas/Title Hello\n"), script::kFailed);
    EXPECT_EQ(err,
              "line 1: drag Canvas/Cover: expected the press to reach it, found 'Canvas/Cover' is covered by "
              "'Canvas/Lid'\n");
    EXPECT_EQ(mask->progress(), before);
}

// A pressed key reaches the screen's shortcut listeners, with its name for keys that have no code.
TEST_F(ScriptTest, KeysReachTheShortcutListeners) {
    std::vector<std::pair<KeyCode, std::string>> keys;
    uint64_t id =
        EventSystem::AddKeyListener([&](KeyCode k, const std::string& name) { keys.emplace_back(k, name); });
    EXPECT_EQ(Run("key Space\nkey Escape\n"), script::kPassed);
    // The listener writes to the local keys vector by reference, so it has to be removed before
    // the test returns.
    EventSystem::RemoveKeyListener(id);
    ASSERT_EQ(keys.size(), 2u);
    // Space has no code of its own and arrives as Other, told apart by its name alone.
    EXPECT_EQ(keys[0].first, KeyCode::Other);
    EXPECT_EQ(keys[0].second, "Space");
    EXPECT_EQ(keys[1].first, KeyCode::Escape);
    EXPECT_EQ(driver.frames(), 2);
}

// What a tap changes in the store is saved with the frame that handles it, in one commit, as in the
// window: a kill can never keep half of it. Taps, keys and drags alike.
TEST_F(ScriptTest, ATapsStoreChangesAreCommittedTogetherWithItsFrame) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("bingo-script-prefs-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(PlayerPrefs::Open(dir.string()));
    int taps = 0;
    auto pay = [&taps] {
        ++taps;
        PlayerPrefs::SetInt("Item_2", taps);
        PlayerPrefs::SetInt("gold", 100 - taps);
    };
    play->onClick += pay;
    uint64_t id = EventSystem::AddKeyListener([&](KeyCode k, const std::string&) {
        if (k == KeyCode::Escape) pay();
    });
    for (const char* line :
         {"click Canvas/Panel/Play\n", "key Escape\n", "drag Canvas/Panel/Play 0.5 0.5 0.5 0.5 0\n"}) {
        SCOPED_TRACE(line);
        int before = taps;
        long commits = PlayerPrefs::commitCount();
        EXPECT_EQ(Run(line), script::kPassed) << err;
        EXPECT_EQ(taps, before + 1);
        EXPECT_EQ(PlayerPrefs::commitCount() - commits, 1);
    }
    EventSystem::RemoveKeyListener(id);
    PlayerPrefs::Close();
    std::filesystem::remove_all(dir);
}
