// The library's few stores that grow with their input: the format program
// and a statement's items. Each keeps its capacity from one statement to
// the next, so a program's steady state takes nothing from the heap.
#pragma once

#include "errors.h"

// Makes block hold at least needed elements of element_size bytes,
// doubling from first_capacity, and updates capacity. Raises 6700 when
// memory cannot be had.
void* reserved_block(void* block, long& capacity, long needed, long element_size, long first_capacity);

// The store of one record's bytes grown to hold needed of them, doubling,
// and capacity updated. A record longer than the Int32 counts is 6408,
// memory refused 6700, both raised under kind.
char* grown_record_store(char* block, Int32& capacity, long long needed, StatementKind kind);
