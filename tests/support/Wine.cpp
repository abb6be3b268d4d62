#include "tests/support/Wine.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fenrow::test {

bool RunsUnderWine()
{
#ifdef _WIN32
    // Wine's ntdll exports its version; the system's own does not.
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

}  // namespace fenrow::test
