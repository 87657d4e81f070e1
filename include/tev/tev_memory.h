/* The general memory manager: zeroed blocks in a checked chain. */
#ifndef TEV_MEMORY_H
#define TEV_MEMORY_H

#include "tev_base.h"

TEV_EXTERN_C_BEGIN

/* A zeroed block of size bytes; null for size 0 or when memory is out. */
void* getmem(int32_t size);
/* As getmem; xar_flag (0 or not) is kept with the block as its xarray
   usage flag. */
void* getmem_xar(int32_t size, int xar_flag);
/* The block resized to size (> 0) bytes, possibly moved; new bytes are
   zero. Null when memory is out; the old block then stays as it was. */
void* relocmem(void* block, int32_t size, int xar_flag);
/* Gives a block back (null is ignored). Always 0. */
int rlsmem(void* block);
/* The path behind the three: a new block when old_block is null,
   otherwise its relocation. */
void* manage_memory(int32_t size, void* old_block, int xar_flag);

TEV_EXTERN_C_END

#endif
