#pragma once

// Whether this test was compiled with AddressSanitizer. The sanitizer reserves terabytes
// of address space for itself and its own memory is no measure of the engine's, so a
// test that bounds a process's address space or weighs its peak does so only without it.
namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool UnderSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool UnderSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool UnderSanitizer = false;
#endif

} // namespace testsupport
