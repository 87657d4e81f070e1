/* The wide unit and wide literals as a plug-in in C (C11) sees them. */
#include <tev/tev.h>

_Static_assert(sizeof(TevWchar) == 2, "a wide unit is 16 bits");
_Static_assert(sizeof(TEV_W("ab")) == 3 * sizeof(TevWchar), "TEV_W gives one unit a character");

/* The literal, for the C++ side to read. */
const TevWchar* wide_units_c_literal(void) { return TEV_W("ex4msg.txt"); }
unsigned wide_units_c_size(void) { return (unsigned)sizeof(TevWchar); }
