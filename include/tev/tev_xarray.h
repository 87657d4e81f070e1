/* Expandable arrays. The caller keeps one pointer, the array variable,
   pointing at element 0; the operations take its address ("array") and
   update it when the array moves. */
#ifndef TEV_XARRAY_H
#define TEV_XARRAY_H

#include "tev_base.h"

TEV_EXTERN_C_BEGIN

void* XAR_ALLOC(int32_t count, int32_t elem_size, int32_t ext_size);
void* XAR_EXTEND(void* array, int32_t n);
void* XAR_APPEND(void* array, int32_t n, const void* source);
void* XAR_SHRINK(void* array, int32_t n);
int XAR_RESIZE(void* array, int32_t count);
void* XAR_LAST(void* array);
int32_t XAR_COUNT(void* array);
void XAR_PARAMS(void* array, int32_t* elem_size, int32_t* ext_size, int32_t* count, int32_t* max_count);
void XAR_FREE(void* array);
int32_t XAR_PRE_RELOC(void* block, int32_t n);

TEV_EXTERN_C_END

#endif
