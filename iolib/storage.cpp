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
    capacity = target;
    return grown;
}
