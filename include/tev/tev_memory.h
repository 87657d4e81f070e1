/* The general memory manager: zeroed blocks in a checked chain. */
#ifndef TEV_MEMORY_H
#define TEV_MEMORY_H

#include "tev_base.h"

TEV_EXTERN_C_BEGIN

/* Blocks are zeroed when handed out and overwritten with 0xFF when given
   back. Every release and relocation checks the block's links with its
   neighbours; a broken chain, or a negative size, stops the process
   (tev_diag.h). When the heap has no memory a line is printed and the
   request returns null without other effect. */

/* A zeroed block of size bytes; null for size 0 or when memory is out. */
void* getmem(int32_t size);
/* As getmem; xar_flag (0 or not) is kept with the block as its xarray
   usage flag. */
void* getmem_xar(int32_t size, int xar_flag);
/* The block resized to size (> 0) bytes, possibly moved; new bytes are
   zero, and the flag is stored anew. Null when memory is out; the old
   block then stays live and unchanged. A null block gets a new one. */
void* relocmem(void* block, int32_t size, int xar_flag);
/* Gives a block back (null is ignored). Always 0. */
int rlsmem(void* block);
/* The path behind the three: a new block when old_block is null,
   otherwise its relocation. */
void* manage_memory(int32_t size, void* old_block, int xar_flag);

TEV_EXTERN_C_END

#endif
