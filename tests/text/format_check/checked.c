/* Compiled with -Werror=format: the formatter's calls are checked against
   printf's rules, and the library's own conversions pass where the header
   says they do. */
#include "tev/tev_text.h"

void uses_every_own_conversion(char* dest, const TevWchar* name, const char* path) {
  tev_sprintf(dest, "%s %d %5.2f %e %g %c %i %o %u %x %X %ld %lu %lx", "a", 1, 2.0, 3.0, 4.0, 'c', 5, 6u, 7u,
              8u, 9u, 10L, 11UL, 12UL);
  tev_sprintf(dest, "%pd %pf", path, path);
  tev_sprintf(dest, TEV_OWN_FORMAT("%ws"), name);
  tev_printf(TEV_OWN_FORMAT("%ws in %pd: %d\n"), name, path, 3);
  tev_swprintf((TevWchar*)0, "%s|%d", "name", 4);
}
