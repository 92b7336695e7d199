// The store killed at a random moment (SIGKILL of a child process that runs it on real threads):
// the file then holds every change the writer had written, nothing the user did not make, and
// misses only changes the writer had not written, the last ones made.
#include "tests/support/KilledHistoryRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <iostream>

namespace tandle::test {
namespace {

struct KillCase {
    const char* name;
    std::uint64_t seed;
    // A large copy made first, written slowly: the changes made meanwhile wait behind it, or
    // (past a few megabytes) are written before it.
    std::size_t largeCopyBytes;
};

void PrintTo(const KillCase& c, std::ostream* out) {
    *out << c.name;
}

class KilledStore : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledStore, FileHoldsTheWrittenChangesAndOnlyChangesMade) {
    TempDir dir;
    KillPlan plan;
    plan.seed = GetParam().seed;
    plan.largeCopyBytes = GetParam().largeCopyBytes;
    plan.pace = std::chrono::milliseconds(5);
    plan.killWithin = std::chrono::milliseconds(1500);
    plan.slowWrites = std::chrono::microseconds(plan.largeCopyBytes > 0 ? 300 : 0);

    const auto result = runAndKill(dir / "history", plan);

    ASSERT_EQ(result.failure, "");
    ASSERT_TRUE(result.fileMatches)
        << "the file is no history the user left after any of the " << result.made << " changes:\n"
        << result.fileState;
    EXPECT_GE(result.inFile, result.written) << "changes the writer had written are missing";
    std::cout << GetParam().name << ": killed " << result.killedAfter.count()
              << " ms after the first change; " << result.made << " changes made, "
              << result.written << " seen written, " << result.inFile << " in the file, "
              << result.lost() << " lost\n";
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledStore,
                         ::testing::Values(KillCase{"seed1", 1, 0}, KillCase{"seed2", 2, 0},
                                           KillCase{"seed3WithALargeCopy", 3, 3'000'000},
                                           KillCase{"seed4WithAHeavyCopy", 4, 6'000'000},
                                           KillCase{"seed5WithAHeavyCopy", 5, 6'000'000}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tandle::test
