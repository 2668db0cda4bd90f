// A 1 GiB update is verified as it is read: the process's peak memory stays
// within a few MiB of what it was before.
#include "minisign_tool.h"
#include "scratch_folder.h"
#include "trust/signature_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace quilvern;

namespace {

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS").
long StatusKib(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

TEST(StreamedHash, AGibibyteUpdateVerifiesWithFlatMemory)
{
    ScratchFolder folder("quilvern-trust-big");
    const MinisignKey author(folder.Path());
    const std::string update = folder.File("big-2.0.bin");
    // Sparse: no disk space, the reads come from nothing.
    {
        std::ofstream file(update, std::ios::binary);
        file.seekp((1LL << 30) - 1);
        file.put('z');
    }
    author.Sign(update);
    const std::string signature = ReadWholeFile(update + ".minisig");
    const PublicKey key = ParsePublicKey(author.PublicKeyLine()).value();

    // The peak is reset here, so that it measures the verification alone.
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        ASSERT_TRUE(clear.flush()) << "cannot reset the peak resident set";
    }
    const long before = StatusKib("VmRSS");
    const VerifyResult result = VerifyFile(key, signature, update, "big-2.0.bin");
    const long peak = StatusKib("VmHWM");
    EXPECT_EQ(result.Why, VerifyResult::Reason::Verified) << result.Describe();
    ASSERT_GT(before, 0);
    EXPECT_LT(peak - before, 4 * 1024) << "peak " << peak << " KiB, before " << before << " KiB";
}

}  // namespace
