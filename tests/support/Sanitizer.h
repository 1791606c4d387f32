#pragma once

// Whether this test was compiled with AddressSanitizer or ThreadSanitizer. Each reserves
// terabytes of address space for itself and its own memory is no measure of the engine's,
// so a test that bounds a process's address space or weighs its peak does so only
// without them.
namespace testsupport {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool UnderSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool UnderSanitizer =
    __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
inline constexpr bool UnderSanitizer = false;
#endif

} // namespace testsupport
