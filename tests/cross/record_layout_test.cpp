// The host record's layout: words 1, 3 and 6 are the engine's, each word
// pointer-sized, so a 32-bit host (the handheld's) finds them at bytes 4, 12 and 24.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "pocketknight/engine_host.h"

namespace {

constexpr std::size_t kWord = sizeof(void *);

TEST(RecordLayout, UsedFieldsSitAtWordsOneThreeAndSix) {
    EXPECT_EQ(offsetof(EngineHost, host_context), 1 * kWord);
    EXPECT_EQ(offsetof(EngineHost, read_line), 3 * kWord);
    EXPECT_EQ(offsetof(EngineHost, print_formatted), 6 * kWord);
    EXPECT_EQ(sizeof(EngineHost), 7 * kWord);
    // Callback pointers fill their word exactly, as the host's record expects.
    EXPECT_EQ(sizeof(EngineReadLine), kWord);
    EXPECT_EQ(sizeof(EnginePrintFormatted), kWord);
}

TEST(RecordLayout, ByteOffsetsOnAThirtyTwoBitTarget) {
    if (kWord != 4) GTEST_SKIP() << "pointers are " << kWord * 8 << " bits here";
    EXPECT_EQ(offsetof(EngineHost, host_context), 4u);
    EXPECT_EQ(offsetof(EngineHost, read_line), 12u);
    EXPECT_EQ(offsetof(EngineHost, print_formatted), 24u);
    EXPECT_EQ(sizeof(EngineHost), 28u);
}

// The ARM run of the suite is where move text and book lines meet an unsigned plain char.
TEST(TargetChar, IsUnsignedOnArm) {
#if defined(__arm__)
    EXPECT_GT(static_cast<char>(-1), 0);
#else
    GTEST_SKIP() << "not an ARM target";
#endif
}

}  // namespace
