/*
 * Grows blocks whose pointer and capacity the caller holds, so the returned pointer must replace
 * the one passed in.
 */
#include "storage.h"

#include "errors.h"
#include "platform.h"

void* reserved_block(void* block, long& capacity, long needed, long element_size, long first_capacity)
{
    if (needed <= capacity)
        return block;
    long target = capacity > 0 ? capacity : first_capacity;
    while (target < needed)
        target *= 2;
    void* grown = platform::grow_block(block, target * element_size);
    if (grown == nullptr)
        raise_error(STORE_REFUSED, KIND_BEGIN);
    // Updated only after the growth succeeded, so a refusal leaves the old capacity standing.
    capacity = target;
    return grown;
}

char* grown_record_store(char* block, Int32& capacity, long long needed, StatementKind kind)
{
    constexpr long long LARGEST = 2147483647LL;
    constexpr long long FIRST = 256;
    if (needed > LARGEST)
        raise_error(RECORD_TOO_LONG, kind);
    long long target = capacity > 0 ? capacity : FIRST;
    // From 1073741824, doubling would give 2147483648, one past LARGEST, so the target stops at
    // LARGEST, which needed cannot exceed here.
    while (target < needed)
        target = target * 2 < LARGEST ? target * 2 : LARGEST;
    char* grown = static_cast<char*>(platform::grow_block(block, static_cast<long>(target)));
    if (grown == nullptr)
        raise_error(STORE_REFUSED, kind);
    capacity = static_cast<Int32>(target);
    return grown;
}
