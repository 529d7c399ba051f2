// REPLACEABLE_HEAP is defined where a test may replace malloc and realloc
// with its own, passing on to the C library's: under glibc, and not where a
// sanitizer runtime owns the allocator.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SANITIZED_HEAP 1
#endif
#if defined(__GLIBC__) && !defined(SANITIZED_HEAP)
#define REPLACEABLE_HEAP 1
#endif
