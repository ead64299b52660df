#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/storage/AtomicFile.h"

namespace fs = std::filesystem;
using engine::AtomicFile;

namespace {

using Bytes = std::vector<uint8_t>;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the string must be writable and dir
        // is taken from it only after the call.
        std::string tmpl = (fs::temp_directory_path() / "bingo_atomic_test_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        path = (dir / "save").string();
        engine::Clock::SetManual(engine::DateTime(2026, 1, 2, 3, 4, 5));
    }
    void TearDown() override {
        // The hook is static and would make writes in later tests fail if it stayed set.
        AtomicFile::WriteHookForTests({});
        engine::Clock::ClearManual();
        std::error_code ec;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(dir, ec);
    }
    static Bytes Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void Put(const fs::path& p, const Bytes& b) {
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        // Directory order is unspecified, so names are sorted before being compared.
        std::sort(out.begin(), out.end());
        return out;
    }
    static unsigned Mode(const std::string& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        // Keeps the permission bits and drops the file type, which st_mode also holds.
        return st.st_mode & 0777;
    }
    fs::path dir;
    std::string path;
};

}  // namespace

TEST_F(AtomicFileTest, ReplaceWritesANewFileOwnerOnlyAndKeepsTheModeOfAnOldOne) {
    std::string why;
    ASSERT_TRUE(AtomicFile::Replace(path, Bytes{1, 2, 3}, why)) << why;
    EXPECT_EQ(Read(path), (Bytes{1, 2, 3}));
    EXPECT_EQ(Mode(path), 0600u);

    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(AtomicFile::Replace(path, Bytes{}, why)) << why;
    EXPECT_EQ(Read(path), Bytes{});
    EXPECT_EQ(Mode(path), 0640u);
    EXPECT_EQ(Files(), std::vector<std::string>{"save"});
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileWholeAndNothingBeside) {
    const Bytes old(1000, 7);
    Put(path, old);
    // Three full chunks and five bytes more, so the write is still unfinished when the hook stops
    // it after the first.
    const Bytes big(3 * AtomicFile::kChunk + 5, 9);
    // Fails after the first chunk, as a full disk would half-way through.
    AtomicFile::WriteHookForTests([](size_t written) { return written < AtomicFile::kChunk; });
    std::string why;
    EXPECT_FALSE(AtomicFile::Replace(path, big, why));
    EXPECT_NE(why.find("cannot write"), std::string::npos) << why;
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(Files(), std::vector<std::string>{"save"});

    // The same replacement succeeds once the hook is gone, so the failed attempt left nothing that
    // blocks a retry.
    AtomicFile::WriteHookForTests({});
    EXPECT_TRUE(AtomicFile::Replace(path, big, why)) << why;
    EXPECT_EQ(Read(path), big);
}

TEST_F(AtomicFileTest, ReplaceInAMissingFolderFails) {
    std::string why;
    EXPECT_FALSE(AtomicFile::Replace((dir / "no" / "save").string(), Bytes{1}, why));
    EXPECT_FALSE(why.empty());
}

TEST_F(AtomicFileTest, MoveAsideKeepsTheFileUnderADatedNameNeverOverwriting) {
    std::string why;
    Put(path, Bytes{1});
    auto first = AtomicFile::MoveAside(path, why);
    ASSERT_TRUE(first) << why;
    EXPECT_EQ(*first, path + ".broken-20260102-030405");

    // The clock still shows the same second, so the dated name is already taken and the second
    // file gets the suffix -2.
    Put(path, Bytes{2});
    auto second = AtomicFile::MoveAside(path, why);
    ASSERT_TRUE(second) << why;
    EXPECT_EQ(*second, path + ".broken-20260102-030405-2");
    EXPECT_EQ(Read(*first), Bytes{1});
    EXPECT_EQ(Read(*second), Bytes{2});
    EXPECT_FALSE(fs::exists(path));

    // The file was moved away above, so there is nothing left to move; the message must name the
    // path.
    EXPECT_FALSE(AtomicFile::MoveAside(path, why));
    EXPECT_NE(why.find(path), std::string::npos);
}
