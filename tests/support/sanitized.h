// SANITIZED is true in a build under AddressSanitizer, whose checks make
// the long randomized comparisons many times slower: they take fewer
// cases there.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool SANITIZED = true;
#else
inline constexpr bool SANITIZED = false;
#endif
#else
inline constexpr bool SANITIZED = false;
#endif
