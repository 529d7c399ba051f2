// The library's few stores that grow with their input: the format program
// and a statement's items. Each keeps its capacity from one statement to
// the next, so a program's steady state takes nothing from the heap.
#pragma once

// Makes block hold at least needed elements of element_size bytes,
// doubling from first_capacity, and updates capacity. Raises 6700 when
// memory cannot be had.
void* reserved_block(void* block, long& capacity, long needed, long element_size, long first_capacity);
