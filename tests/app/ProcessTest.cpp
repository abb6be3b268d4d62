// The start-up safeguards of both programs, each tried in a child process
// so that the test process itself keeps its descriptors and core files.
#include "core/platform/Process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <ostream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs check in a fork and gives its exit status (0 for a pass), or -1.
int InChild(int (*check)())
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(check());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Each failed step has its own number, so the test says which one broke.
int CoreDumpsOffFromUnlimited()
{
    const rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
    if (setrlimit(RLIMIT_CORE, &unlimited) != 0 || prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) != 0)
        return 10;
    if (!fenrow::platform::DisableCoreDumps())
        return 11;
    rlimit now = {};
    if (getrlimit(RLIMIT_CORE, &now) != 0 || now.rlim_cur != 0 || now.rlim_max != 0)
        return 12;
    if (prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0)
        return 13;
    return 0;
}

TEST(DisableCoreDumps, LeavesNoCoreLimitAndANonDumpableProcess)
{
    EXPECT_EQ(InChild(CoreDumpsOffFromUnlimited), 0);
}

// Descriptor numbers 0 to 2 closed in a given combination; after the call
// all three are open, the closed ones on the null device, and the next
// open gets a number above them.
template <bool kIn, bool kOut, bool kErr>
int StandardDescriptorsReopened()
{
    const bool closed[3] = {kIn, kOut, kErr};
    for (int fd = 0; fd <= 2; ++fd) {
        if (closed[fd])
            close(fd);
    }
    if (!fenrow::platform::OpenMissingStandardDescriptors())
        return 10;
    struct stat null = {};
    if (stat("/dev/null", &null) != 0)
        return 11;
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat status = {};
        if (fstat(fd, &status) != 0)
            return 20 + fd;
        if (closed[fd] && status.st_rdev != null.st_rdev)
            return 30 + fd;
    }
    const int next = open("/dev/null", O_RDONLY);
    return next > 2 ? 0 : 40;
}

struct DescriptorCase
{
    const char* name;
    int (*check)();
};

void PrintTo(const DescriptorCase& c, std::ostream* os)
{
    *os << c.name;
}

const DescriptorCase kDescriptorCases[] = {
    {"NoneClosed", StandardDescriptorsReopened<false, false, false>},
    {"InAndOut", StandardDescriptorsReopened<true, true, false>},
    {"OutOnly", StandardDescriptorsReopened<false, true, false>},
    {"ErrOnly", StandardDescriptorsReopened<false, false, true>},
    {"AllThree", StandardDescriptorsReopened<true, true, true>},
};

class StandardDescriptors : public ::testing::TestWithParam<DescriptorCase>
{
};

TEST_P(StandardDescriptors, AreAllOpenAfterwards)
{
    EXPECT_EQ(InChild(GetParam().check), 0);
}

INSTANTIATE_TEST_SUITE_P(Closed, StandardDescriptors, ::testing::ValuesIn(kDescriptorCases),
                         [](const ::testing::TestParamInfo<DescriptorCase>& info) { return info.param.name; });

}  // namespace
