#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/EnumTraits.h"
#include "engine/core/Types.h"
#include "engine/scene/GameObject.h"

struct GlobalThing {};
// The text in braces becomes the entry's marks, which the tests read back.
BINGO_REGISTER_TYPE(GlobalThing, {"Saved"});

namespace shop::items {
struct Potion {
    int size = 1;
};
}  // namespace shop::items
BINGO_REGISTER_TYPE(shop::items::Potion);

namespace enginex {
// The namespace starts with the letters of engine but is another one, so a module check that
// compares the prefix without the colons would sort this type wrongly.
struct LooksLikeEngine {};
}  // namespace enginex
BINGO_REGISTER_TYPE(enginex::LooksLikeEngine);

namespace engine::testkit {
// Lives in a namespace nested in engine, which still counts as the engine module.
class EngineSidePart : public Component {};
}  // namespace engine::testkit
BINGO_REGISTER_COMPONENT(engine::testkit::EngineSidePart, {"Part"});

// The gap between 0 and 3 shows that names follow the values and not the position in the list.
enum class Suit : uint8_t { Hearts = 0, Spades = 3 };
BINGO_ENUM_NAMES(Suit, {"Hearts", Suit::Hearts}, {"Spades", Suit::Spades});
// A signed type with a negative value, for the sign handling and the lower range limit.
enum class Offset : int8_t { Low = -2, High = 5 };
BINGO_ENUM_NAMES(Offset, {"Low", Offset::Low}, {"High", Offset::High});

namespace {

using engine::TypeRegistry;

TEST(Types, FullAndShortNames) {
    EXPECT_EQ(engine::TypeFullName<GlobalThing>(), "GlobalThing");
    EXPECT_EQ(engine::TypeShortName<GlobalThing>(), "GlobalThing");
    EXPECT_EQ(engine::TypeFullName<shop::items::Potion>(), "shop::items::Potion");
    EXPECT_EQ(engine::TypeShortName<shop::items::Potion>(), "Potion");
    EXPECT_EQ(engine::TypeFullName<engine::GameObject>(), "engine::GameObject");
    EXPECT_EQ(engine::TypeShortName<engine::GameObject>(), "GameObject");
    static_assert(engine::TypeShortName<shop::items::Potion>() == "Potion");  // usable at compile time
}

TEST(Types, RegistryFindsByNameAndSortsIntoModules) {
    struct Case {
        const char* name;
        bool ignoreCase;
        // Null here also means that module is not looked at.
        const char* fullName;  // null: not found
        const char* module;
    };
    // Covers exact case, ignored case, a partial name and an empty one; the last two must find
    // nothing, even with case ignored.
    for (auto c : std::vector<Case>{
             {"GlobalThing", false, "GlobalThing", "game"},
             {"globalthing", true, "GlobalThing", "game"},
             {"globalthing", false, nullptr, nullptr},
             {"POTION", true, "shop::items::Potion", "game"},
             {"LooksLikeEngine", false, "enginex::LooksLikeEngine", "game"},
             {"enginesidepart", true, "engine::testkit::EngineSidePart", "engine"},
             {"Potio", true, nullptr, nullptr},
             {"", true, nullptr, nullptr},
         }) {
        SCOPED_TRACE(c.name);
        auto* t = TypeRegistry::FindByName(c.name, c.ignoreCase);
        if (!c.fullName) {
            EXPECT_EQ(t, nullptr);
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->fullName, c.fullName);
        EXPECT_EQ(t->module, c.module);
        // Both lookups must give the same entry, not merely an equal one, so the pointers are
        // compared.
        EXPECT_EQ(TypeRegistry::FindByFullName(c.fullName), t);
    }
    EXPECT_EQ(TypeRegistry::FindByFullName("SHOP::ITEMS::POTION", true), TypeRegistry::FindByName("Potion"));
    EXPECT_EQ(TypeRegistry::Find(typeid(shop::items::Potion)), TypeRegistry::FindByName("Potion"));

    auto inEngine = TypeRegistry::InModule("engine");
    EXPECT_NE(std::find(inEngine.begin(), inEngine.end(), TypeRegistry::FindByName("EngineSidePart")),
              inEngine.end());
    // With a start position of 0, rfind can match only at the front, which makes this a prefix
    // test.
    for (auto* t : inEngine) EXPECT_EQ(t->fullName.rfind("engine::", 0), 0u) << t->fullName;
}

TEST(Types, RegisteredTypesCreateInstances) {
    auto* potion = TypeRegistry::FindByName("Potion");
    ASSERT_NE(potion, nullptr);
    ASSERT_TRUE(potion->create);
    EXPECT_FALSE(potion->isComponent());
    // The static cast checks nothing at run time, so the type named here must be the one the entry
    // creates.
    auto made = std::static_pointer_cast<shop::items::Potion>(potion->create({}));
    EXPECT_EQ(made->size, 1);

    auto* part = TypeRegistry::FindByName("EngineSidePart");
    ASSERT_TRUE(part->isComponent());
    auto go = engine::GameObject::CreateDetached("Holder");
    // Only the registry entry is passed, so the component's class is chosen at run time; the
    // dynamic_cast below proves which one was made.
    auto* c = go->AddComponent(*part);
    EXPECT_NE(dynamic_cast<engine::testkit::EngineSidePart*>(c), nullptr);
    EXPECT_EQ(part->marks, std::vector<std::string>{"Part"});
    EXPECT_EQ(TypeRegistry::FindByName("GlobalThing")->marks, std::vector<std::string>{"Saved"});
}

TEST(Types, ARepeatedRegistrationKeepsTheFirst) {
    // A second registration returns the existing entry and adds its marks to it. The new mark
    // stays for the rest of the process, so this test belongs after
    // RegisteredTypesCreateInstances, which expects "Saved" alone.
    auto& again = engine::RegisterType<GlobalThing>({"Extra"});
    EXPECT_EQ(&again, TypeRegistry::FindByName("GlobalThing"));
    EXPECT_EQ(again.marks, (std::vector<std::string>{"Saved", "Extra"}));
    size_t count = 0;
    // The comparison adds 1 for each match, so a duplicate entry would give 2.
    for (auto* t : TypeRegistry::All()) count += t->name == "GlobalThing";
    EXPECT_EQ(count, 1u);
}

TEST(EnumTraits, NamesAndNumbers) {
    EXPECT_EQ(engine::EnumToString(Suit::Spades), "Spades");
    // A value without a name is written as its number, and not as a character although the
    // underlying type is one byte wide.
    EXPECT_EQ(engine::EnumToString(static_cast<Suit>(7)), "7");
    EXPECT_EQ(engine::EnumToString(Offset::Low), "Low");
    EXPECT_EQ(engine::EnumToString(static_cast<Offset>(-9)), "-9");
    struct Case {
        const char* text;
        std::optional<int> suit;    // as Suit (uint8_t)
        std::optional<int> offset;  // as Offset (int8_t)
    };
    // Text is tried as an exact name or as a whole number with at most one sign. A number needs no
    // named value, only to fit the underlying type: 255 fits uint8_t but not int8_t, and -128 the
    // other way round.
    for (auto c : std::vector<Case>{
             {"Hearts", 0, std::nullopt},
             {"Spades", 3, std::nullopt},
             {"High", std::nullopt, 5},
             {"3", 3, 3},
             {"+3", 3, 3},
             {"255", 255, std::nullopt},  // out of range for int8_t
             {"256", std::nullopt, std::nullopt},
             {"-1", std::nullopt, -1},
             {"-128", std::nullopt, -128},
             {"-129", std::nullopt, std::nullopt},
             {"+-1", std::nullopt, std::nullopt},
             {"spades", std::nullopt, std::nullopt},  // names are exact
             {"3x", std::nullopt, std::nullopt},
             {"", std::nullopt, std::nullopt},
             {"+", std::nullopt, std::nullopt},
         }) {
        SCOPED_TRACE(c.text);
        auto s = engine::EnumParse<Suit>(c.text);
        auto o = engine::EnumParse<Offset>(c.text);
        // Widened to int so that both enums compare with the table and a failure prints as a
        // number.
        EXPECT_EQ(s ? std::optional<int>(static_cast<int>(*s)) : std::nullopt, c.suit);
        EXPECT_EQ(o ? std::optional<int>(static_cast<int>(*o)) : std::nullopt, c.offset);
    }
}

}  // namespace
