/* Basic types shared by every TevKit header. C and C++ alike. */
#ifndef TEV_BASE_H
#define TEV_BASE_H

#include <stdint.h>
#include <stddef.h>

#ifdef __cplusplus
#define TEV_EXTERN_C_BEGIN extern "C" {
#define TEV_EXTERN_C_END }
#else
#define TEV_EXTERN_C_BEGIN
#define TEV_EXTERN_C_END
#endif

/* Marks the two functions a plug-in exports to the host. */
#if defined(_WIN32)
#define TEV_EXPORT __declspec(dllexport)
#else
#define TEV_EXPORT __attribute__((visibility("default")))
#endif

/* TEV_PRINTF_LIKE(f, a): argument f is a printf format whose arguments
   start at argument a, checked by -Wformat. The GNU form of the check on
   every platform (the formatter hands conversions to a C99 sprintf). */
#if defined(__clang__)
#define TEV_NORETURN __attribute__((noreturn))
#define TEV_PRINTF_LIKE(f, a) __attribute__((format(printf, f, a)))
#elif defined(__GNUC__)
#define TEV_NORETURN __attribute__((noreturn))
#define TEV_PRINTF_LIKE(f, a) __attribute__((format(gnu_printf, f, a)))
#else
#define TEV_NORETURN
#define TEV_PRINTF_LIKE(f, a)
#endif

/* One argument word of the host interface. Every argument that crosses
   the host boundary is one or more of these: a pointer or an int is one
   word, a double two consecutive words, a record passed by value as many
   words as it has, in memory order. */
typedef uint32_t TevWord;

/* One unit of a wide string: 16 bits, read as UTF-16, on every platform.
   On Windows it is the platform's own wchar_t, so that the host's wide
   strings and L"..." literals pass as they are. Elsewhere wchar_t is 32
   bits, and the unit is char16_t in C++ (uint_least16_t, the type of
   u"..." literals, in C).

   TEV_W("text") is a wide literal of TevWchar units on every platform:
   L"text" on Windows, u"text" elsewhere (C11 or C++). */
#if defined(_WIN32)
typedef wchar_t TevWchar;
#define TEV_W(text) TEV_W_PASTE_(L, text)
#elif defined(__cplusplus)
typedef char16_t TevWchar;
#define TEV_W(text) TEV_W_PASTE_(u, text)
#else
typedef uint_least16_t TevWchar;
#define TEV_W(text) TEV_W_PASTE_(u, text)
#endif
#define TEV_W_PASTE_(prefix, text) prefix##text

/* Status of host functions and most library functions: 0 for success,
   a negative TEV_TK_ code otherwise (tev_status.h). */
typedef int TevStatus;

#ifdef __cplusplus
static_assert(sizeof(void*) == 4, "the host interface is 32-bit");
static_assert(sizeof(TevWchar) == 2, "wide units are 16 bits");
#endif

#endif
