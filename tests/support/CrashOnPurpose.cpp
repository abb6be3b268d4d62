// A program that crashes at once, with an access violation: the check that
// a crashing test ends at once under Wine instead of waiting for its
// time-out (tests/support/CMakeLists.txt).
#include <cstdio>

int main()
{
    std::puts("crashing on purpose");
    std::fflush(stdout);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
