/* Linked into every program of build-tsan/ (scripts/tsan-data.sh), ahead of
 * ThreadSanitizer's interceptor of clone(), which it replaces by the C library's own.
 *
 * Qt starts a process (QProcess) with clone(CLONE_VM | CLONE_VFORK): the child runs on
 * the parent's memory until it calls exec. ThreadSanitizer's interceptor treats every
 * clone as a fork, and the child, sharing the parent's memory, attaches the parent's
 * thread state before the parent does: the runtime stops on an internal check
 * ("CHECK failed: ... !thr->slot") at the first process a test starts. Without the
 * interceptor the child runs as it would without the sanitizer, and the parent, which
 * the kernel holds until the child's exec, goes on as after any call into the C
 * library. The sanitizer's interceptors are weak definitions: this one, compiled
 * without instrumentation, takes their place. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <sys/types.h>

typedef int (*CloneFunction)(int (*)(void*), void*, int, void*, ...);

int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    /* The optional arguments (parent's tid, TLS, child's tid) are passed on as given;
     * the C library reads only those the flags name. */
    va_list more;
    va_start(more, arg);
    pid_t* parentTid = va_arg(more, pid_t*);
    void* tls = va_arg(more, void*);
    pid_t* childTid = va_arg(more, pid_t*);
    va_end(more);
    const CloneFunction next = (CloneFunction)dlsym(RTLD_NEXT, "clone");
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
