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

#include <string.h>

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

/* The inline paths. XAR_APPEND, XAR_EXTEND and XAR_COUNT are also macros
   that do the common case in line: an array whose marks and sizes are
   sound and that has room. Anything else (no array, a damaged or foreign
   one, growth, a count of 0 or less) goes to the function of the same name
   above, which reports and grows exactly as it always does; it is still a
   function that other languages and taking its address reach. Define
   TEV_XARRAY_OUT_OF_LINE before including this header to have the
   functions only.

   The checks read the block as the library lays it out: the memory
   manager's area header (the block's size) 8 bytes before the array's
   header, the header 8 bytes before element 0 (size in 8-byte units in
   bits 0-18, element size, the mark 'X' 'H'), and the trailer in the last
   8 bytes of the block (the mark 'X' 'T', the move counter, the count). */
#if !defined(TEV_XARRAY_OUT_OF_LINE)

/* The trailer of the array variable *array when its marks are sound and
   its block has the size its header gives, else null; with its element
   size and the bytes of its room. (A header of fewer than 2 units would put
   the trailer over a header, where no tail mark can be.) */
static inline unsigned char* tev_xar_inline_trailer(void* array, uint32_t* elem_size, uint32_t* room_bytes) {
  unsigned char* e;
  unsigned char* trailer;
  uint32_t head, units_bytes, block_bytes;
  uint16_t mark, size;
  if (array == NULL) return NULL;
  memcpy(&e, array, sizeof e);
  if (e == NULL) return NULL;
  memcpy(&mark, e - 2, sizeof mark);
  if (mark != 0x4858u) return NULL;
  memcpy(&head, e - 8, sizeof head);
  memcpy(&block_bytes, e - 16, sizeof block_bytes);
  units_bytes = (head & 0x7FFFFu) * 8u;
  if (block_bytes != units_bytes) return NULL;
  trailer = e + units_bytes - 16u;
  memcpy(&mark, trailer, sizeof mark);
  if (mark != 0x5458u) return NULL;
  memcpy(&size, e - 4, sizeof size);
  *elem_size = size;
  *room_bytes = units_bytes - 16u;
  return trailer;
}

/* Whether count elements of elem_size bytes overrun a room of room_bytes
   (or the element size is 0); their bytes in *bytes when they do not. */
static inline int tev_xar_inline_overrun(uint32_t count, uint32_t elem_size, uint32_t room_bytes,
                                         uint32_t* bytes) {
#if defined(__GNUC__)
  if (__builtin_mul_overflow(count, elem_size, bytes)) return 1;
#else
  uint64_t b = (uint64_t)count * elem_size;
  if ((b >> 32) != 0) return 1;
  *bytes = (uint32_t)b;
#endif
  return *bytes - 1u >= room_bytes; /* 0 bytes (element size 0) too */
}

/* n (> 0) more elements in the room the array has: the first of them, or
   null when that is not the common case. Arrays of bytes, the most common
   kind, take a shorter way: one compare tests the head mark and the
   element size 1 together, and their count needs no multiplication. */
static inline unsigned char* tev_xar_inline_extend(void* array, int32_t n, uint32_t* elem_size) {
  unsigned char* e;
  unsigned char* trailer;
  uint32_t size_and_mark, head, block_bytes, units_bytes, room_bytes, end, count;
  uint16_t mark;
  if (n <= 0 || array == NULL) return NULL;
  memcpy(&e, array, sizeof e);
  if (e == NULL) return NULL;
  memcpy(&size_and_mark, e - 4, sizeof size_and_mark);
  if (size_and_mark == 0x48580001u) {
    /* The checks of tev_xar_inline_trailer, written out: a shared helper
       gives the same checks, but the compiler then lays out an append loop
       with more jumps, a tenth slower under qemu-i386. */
    memcpy(&head, e - 8, sizeof head);
    memcpy(&block_bytes, e - 16, sizeof block_bytes);
    units_bytes = (head & 0x7FFFFu) * 8u;
    if (block_bytes != units_bytes) return NULL;
    /* Fewer than 2 units would put the trailer over a header (the memory
       manager's size or this header's units), where no tail mark can be,
       so from here on the room of units_bytes - 16 does not wrap round. */
    trailer = e + units_bytes - 16u;
    memcpy(&mark, trailer, sizeof mark);
    if (mark != 0x5458u) return NULL;
    memcpy(&count, trailer + 4, sizeof count);
    room_bytes = units_bytes - 16u;
    /* count + n <= room, and a negative count (a large one here) fails. */
    if (count >= room_bytes || (uint32_t)n - 1u >= room_bytes - count) return NULL;
    *elem_size = 1;
    end = count + (uint32_t)n;
    memcpy(trailer + 4, &end, sizeof end);
    return e + count;
  }
  if ((trailer = tev_xar_inline_trailer(array, elem_size, &room_bytes)) == NULL) return NULL;
  memcpy(&count, trailer + 4, sizeof count);
  /* A negative count is beyond any room; a count within it (below 2^22)
     and n (below 2^31) cannot wrap round. */
  if (count > room_bytes || tev_xar_inline_overrun(count + (uint32_t)n, *elem_size, room_bytes, &end))
    return NULL;
  count += (uint32_t)n;
  memcpy(trailer + 4, &count, sizeof count);
  return *(unsigned char**)array + (end - (uint32_t)n * *elem_size);
}

static inline void* tev_xar_inline_append(void* array, int32_t n, const void* source) {
  uint32_t elem_size;
  unsigned char* r = tev_xar_inline_extend(array, n, &elem_size);
  size_t bytes;
  if (r == NULL) return (XAR_APPEND)(array, n, source);
  if (source != NULL) {
    bytes = (size_t)n * elem_size;
    if (bytes == 1) {
      *r = *(const unsigned char*)source;
    } else {
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 11
/* The size is the array's, which the compiler cannot know. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
      memmove(r, source, bytes);
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 11
#pragma GCC diagnostic pop
#endif
    }
  }
  return r;
}

static inline void* tev_xar_inline_extend_or_call(void* array, int32_t n) {
  uint32_t elem_size;
  unsigned char* r = tev_xar_inline_extend(array, n, &elem_size);
  return r != NULL ? r : (XAR_EXTEND)(array, n);
}

static inline int32_t tev_xar_inline_count(void* array) {
  unsigned char* trailer;
  uint32_t elem_size, room_bytes;
  int32_t count;
  if ((trailer = tev_xar_inline_trailer(array, &elem_size, &room_bytes)) != NULL) {
    memcpy(&count, trailer + 4, sizeof count);
    if ((uint32_t)count <= room_bytes && elem_size != 0 &&
        (uint64_t)(uint32_t)count * elem_size <= room_bytes)
      return count;
  }
  return (XAR_COUNT)(array);
}

#define XAR_APPEND(array, n, source) tev_xar_inline_append((array), (n), (source))
#define XAR_EXTEND(array, n) tev_xar_inline_extend_or_call((array), (n))
#define XAR_COUNT(array) tev_xar_inline_count((array))

#endif

TEV_EXTERN_C_END

#endif
