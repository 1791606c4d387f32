#pragma once

#include <QtGlobal>
#include <sys/resource.h>

// What the tests of the script memory bound share. They run a script through vbsrun or
// vorrun under a bound and weigh the child's address space and peak against it. The
// proof is the same at any bound, so they use a small one, which fills in a fraction
// of the time; VOR_TEST_MEMORY_BOUND_MIB runs them at another (the 256 MiB a program
// may well give its reports, say), everything that scales with the bound scaled too.
namespace testsupport {

constexpr qint64 MiB = 1024 * 1024;

inline qint64 memoryBoundMiB()
{
    bool ok = false;
    const qint64 named = qEnvironmentVariableIntValue("VOR_TEST_MEMORY_BOUND_MIB", &ok);
    return ok && named > 0 ? named : 64;
}

// The largest resident set of the children waited for so far, in MiB: a run that
// passes a peak fails its own check and every later one.
inline qint64 childrenPeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return qint64(usage.ru_maxrss) / 1024;
}

} // namespace testsupport
