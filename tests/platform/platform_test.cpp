// The platform layer: the millisecond tick, the path beside the executable, opening files and
// reading numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace {

// Reads the clock many times in a tight loop; equal neighbouring values are fine, since many reads
// fall within one millisecond.
TEST(Tick, NeverGoesBackwards) {
    std::uint32_t previous = platform_tick();
    for (int i = 0; i < 200000; ++i) {
        std::uint32_t now = platform_tick();
        // The unsigned difference is taken first and then read as signed, so the check holds
        // across the 32-bit wrap: from 0xffffffff to 1 the difference is 2, whereas a step back by
        // one gives -1.
        ASSERT_GE(static_cast<std::int32_t>(now - previous), 0) << "read " << i;
        previous = now;
    }
}

// A constant source, so a read that still came from the real clock would almost certainly differ
// from it.
std::uint32_t fixed_tick() { return 0xfffffff0u; }

TEST(Tick, TheSourceCanBeReplacedAndRestored) {
    platform_set_tick_source(fixed_tick);
    EXPECT_EQ(platform_tick(), 0xfffffff0u);
    // A null source brings back the real clock. Without this the fixed one would stay in place for
    // later tests in the same process.
    platform_set_tick_source(nullptr);
    // The two initialisers run from left to right, so a is the earlier read.
    std::uint32_t a = platform_tick(), b = platform_tick();
    EXPECT_GE(static_cast<std::int32_t>(b - a), 0);
}

// Restores the real executable directory after each test.
class BesideExecutable : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended the test early, so an override cannot leak into the next
    // test.
    void TearDown() override { platform_set_executable_directory(nullptr); }
};

TEST_F(BesideExecutable, ADirectoryWithOrWithoutItsSlashGivesTheSamePath) {
    struct Case {
        const char *directory;
        const char *path;
    };
    // The root directory is the case where adding a slash blindly would give "//book.txt". The
    // test creates none of these directories, as only the path text is compared.
    const Case cases[] = {
        {"/opt/games", "/opt/games/book.txt"},
        {"/opt/games/", "/opt/games/book.txt"},
        {"/", "/book.txt"},
        {"relative/dir", "relative/dir/book.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.directory);
        platform_set_executable_directory(c.directory);
        char path[PLATFORM_PATH_CAPACITY];
        ASSERT_EQ(platform_path_beside_executable("book.txt", path, sizeof path), 1);
        EXPECT_STREQ(path, c.path);
    }
}

TEST_F(BesideExecutable, TheRealDirectoryIsThatOfThisProgram) {
    char path[PLATFORM_PATH_CAPACITY];
    ASSERT_EQ(platform_path_beside_executable("book.txt", path, sizeof path), 1);
    const std::filesystem::path found(path);
    EXPECT_EQ(found.filename(), "book.txt");
    // Both sides are resolved to canonical form, so symbolic links or dot segments in the build
    // path do not cause a false mismatch.
    EXPECT_EQ(std::filesystem::canonical(found.parent_path()),
              std::filesystem::canonical(POCKETKNIGHT_BINARY_DIR "/tests/platform"));
}

// A buffer one byte too small fails with 0 and writes nothing past its capacity; an exact fit succeeds.
TEST_F(BesideExecutable, ABufferTooSmallFailsCleanly) {
    // The null entry drops the override, so the real directory, whose length is not known
    // beforehand, meets the same limits.
    for (const char *directory : {"/d", "/d/", static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(directory != nullptr ? directory : "the real directory");
        platform_set_executable_directory(directory);
        char full[PLATFORM_PATH_CAPACITY];
        ASSERT_EQ(platform_path_beside_executable("book.txt", full, sizeof full), 1);
        // The terminator counts towards the capacity: "/d/book.txt" has 11 characters and needs 12
        // bytes.
        const int needed = static_cast<int>(std::strlen(full)) + 1;

        // The name and its terminator take 9 bytes, so needed - 9 has room for just the directory
        // and its slash, and needed - 10 is one byte short of that. For "/d" these are 3 and 2.
        for (int capacity : {needed - 1, needed - 9, needed - 10, 1, 0}) {
            SCOPED_TRACE(capacity);
            if (capacity < 0) continue;
            // The buffer is larger than any capacity passed and filled with a marker, so a write
            // past the limit lands in memory the test owns and shows up as a changed byte.
            char buffer[PLATFORM_PATH_CAPACITY + 16];
            std::memset(buffer, '#', sizeof buffer);
            EXPECT_EQ(platform_path_beside_executable("book.txt", buffer, capacity), 0);
            for (std::size_t i = static_cast<std::size_t>(capacity); i < sizeof buffer; ++i)
                ASSERT_EQ(buffer[i], '#') << "written past the capacity at " << i;
        }
        char exact[PLATFORM_PATH_CAPACITY];
        EXPECT_EQ(platform_path_beside_executable("book.txt", exact, needed), 1);
        EXPECT_STREQ(exact, full);
    }
}

TEST_F(BesideExecutable, AnOverrideLongerThanAnyPathFails) {
    // The directory alone has as many characters as the buffer has bytes, so it cannot fit even
    // before the file name and terminator are added.
    const std::string deep(PLATFORM_PATH_CAPACITY, 'x');
    platform_set_executable_directory(deep.c_str());
    char path[PLATFORM_PATH_CAPACITY];
    EXPECT_EQ(platform_path_beside_executable("book.txt", path, sizeof path), 0);
}

TEST(OpenForReading, OpensAFileThatExistsAndNothingElse) {
    const std::string path = POCKETKNIGHT_BINARY_DIR "/platform_open_test.txt";
    std::FILE *out = std::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs("e2e4 e7e5\n", out);
    // Closing flushes the text to disk; until then the second handle might read an empty file.
    std::fclose(out);

    std::FILE *file = platform_open_for_reading(path.c_str());
    ASSERT_NE(file, nullptr);
    char line[64];
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "e2e4 e7e5\n");
    std::fclose(file);
    std::remove(path.c_str());
    // The same path that opened a moment ago must now give null, so the removed file is the only
    // difference between the two calls.
    EXPECT_EQ(platform_open_for_reading(path.c_str()), nullptr);
}

// The one number reader of the FEN reader and the three command loops: an optional sign and the
// digits that follow, up to the end given or the first other character, saturated to 32 bits
// rather than wrapped; nothing read, and the value untouched, without a digit.
TEST(ReadInteger, ReadsTheDigitsAfterASignSaturatedTo32Bits) {
    struct Case {
        const char *text;
        int seen;  // the characters the reader is given
        int read;  // the characters it reads, -1 for none
        std::int32_t value;
    };
    const Case cases[] = {
        {"0", 1, 1, 0},
        {"42", 2, 2, 42},
        {"+7", 2, 2, 7},
        {"-7", 2, 2, -7},
        {"-0", 2, 2, 0},
        {"007", 3, 3, 7},
        {"12x", 3, 2, 12},  // the number ends at the first other character
        {"5 6", 3, 1, 5},
        {"123", 2, 2, 12},  // or at the end given
        {"2147483647", 10, 10, INT32_MAX},
        {"2147483648", 10, 10, INT32_MAX},
        {"-2147483648", 11, 11, INT32_MIN},
        {"-2147483649", 11, 11, INT32_MIN},
        {"4294967301", 10, 10, INT32_MAX},  // 2^32 + 5: saturated, not wrapped to 5
        {"99999999999999999999999", 23, 23, INT32_MAX},
        {"-99999999999999999999", 21, 21, INT32_MIN},
        {"000000000000000000012", 21, 21, 12},  // leading zeros are no magnitude
        {"", 0, -1, 0},
        {"+", 1, -1, 0},
        {"-", 1, -1, 0},
        {"-5", 1, -1, 0},  // the sign alone within the end
        {"+-1", 3, -1, 0},
        {"x1", 2, -1, 0},
        {" 1", 2, -1, 0},  // blanks are the caller's to skip
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::int32_t value = -12345;
        const char *end = read_integer(c.text, c.text + c.seen, &value);
        if (c.read < 0) {
            EXPECT_EQ(end, nullptr);
            EXPECT_EQ(value, -12345);
        } else {
            EXPECT_EQ(end, c.text + c.read);
            EXPECT_EQ(value, c.value);
        }
    }
}

}  // namespace
