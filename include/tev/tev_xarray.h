/* Expandable arrays. The caller keeps one pointer, the array variable,
   pointing at element 0; the operations take its address ("array") and
   update it when the array moves. Elements are read and written by plain
   indexing; pointers into an array are invalid after any operation that
   may move it (XAR_EXTEND, XAR_APPEND, XAR_RESIZE).

   A null array variable is an empty array for XAR_COUNT, XAR_LAST,
   XAR_FREE, XAR_RESIZE to 0 and XAR_APPEND of 0. A damaged or foreign
   array, or an invalid request, prints "<operation>:  <what>" and stops
   the process (tev_diag.h). When growth fails (out of memory, or more than
   2047984 bytes of elements) a line is printed, the array and its count
   stay exactly as they were, and the operation returns null (-1 for
   XAR_RESIZE). */
#ifndef TEV_XARRAY_H
#define TEV_XARRAY_H

#include "tev_base.h"

TEV_EXTERN_C_BEGIN

/* A new array of count zeroed elements of elem_size (1 to 65535) bytes,
   growing in steps based on ext_size; null when count and ext_size are 0. */
void* XAR_ALLOC(int32_t count, int32_t elem_size, int32_t ext_size);
/* Adds n zeroed elements at the end; the first of them, or null for n 0. */
void* XAR_EXTEND(void* array, int32_t n);
/* As XAR_EXTEND, then copies n elements from source when it is not null
   (a source inside the array is read as it stood before the call). For
   n 0, the last element. */
void* XAR_APPEND(void* array, int32_t n, const void* source);
/* Drops the last n (0 to count) elements, clearing them; the new last
   element or null. The room is kept. */
void* XAR_SHRINK(void* array, int32_t n);
/* Shrinks or extends to count elements. 0, or -1 when the growth failed. */
int XAR_RESIZE(void* array, int32_t count);
/* The last element; null when the array is empty or null. */
void* XAR_LAST(void* array);
/* The number of elements; 0 for a null array. */
int32_t XAR_COUNT(void* array);
/* Any of the out-pointers may be null. */
void XAR_PARAMS(void* array, int32_t* elem_size, int32_t* ext_size, int32_t* count, int32_t* max_count);
/* Releases the array and sets the array variable to null. */
void XAR_FREE(void* array);
/* The capacity for a growth by n of the array whose storage block (its
   header) is given; 0, after a printed line, when that passes the limit.
   Used by XAR_EXTEND. */
int32_t XAR_PRE_RELOC(void* block, int32_t n);

TEV_EXTERN_C_END

#endif
