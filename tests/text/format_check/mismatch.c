/* Must not compile with -Werror=format: a double where %d wants an int. */
#include "tev/tev_text.h"

void passes_a_double_to_d(char* dest) { tev_sprintf(dest, "%d", 2.5); }
