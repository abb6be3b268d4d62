// The main of a test program whose cases run in a network of their own, in
// which no name is ever answered (see PrivateNetwork.h). Both are entered
// before gtest or any simulator starts a thread: namespaces are per thread,
// and the threads made later inherit them.

#include "tests/support/PrivateNetwork.h"

#include <gtest/gtest.h>

namespace {

std::string g_problem;

}  // namespace

const std::string& PrivateNetworkProblem()
{
    return g_problem;
}

int main(int argc, char** argv)
{
    g_problem = EnterPrivateNetwork();
    if (g_problem.empty())
        g_problem = SilenceNameServers(FENROW_SILENT_LOOKUP_SECONDS);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
