// Whether this build runs under AddressSanitizer, whose allocator quarantines freed memory: a
// suite that reads how much memory the process gives back skips that reading there.
#pragma once

namespace tarnu::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

} // namespace tarnu::test
