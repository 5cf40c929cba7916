#include "platform/db/Heap.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace vdb {

void startWithHugePageHeap(char** argv)
{
#if defined(__GLIBC__) && defined(__linux__)
    static const char kTunable[] = "glibc.malloc.hugetlb";
    const char* now = std::getenv("GLIBC_TUNABLES");
    // Already started so, or the operator chose otherwise: nothing to do.
    if (now && std::strstr(now, kTunable))
        return;
    std::string tunables = std::string(kTunable) + "=1";
    if (now && *now)
        tunables = std::string(now) + ':' + tunables;
    if (setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Not started again: the setting stays for the programs this one runs,
    // and this one goes on with the ordinary heap.
#else
    (void)argv;
#endif
}

} // namespace vdb
