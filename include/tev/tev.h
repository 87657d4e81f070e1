/* Everything a plug-in needs: the host entries, the records, the library. */
#ifndef TEV_H
#define TEV_H

#include "tev_base.h"
#include "tev_status.h"
#include "tev_types.h"
#include "tev_host.h"
#include "tev_entries.h"
#include "tev_diag.h"
#include "tev_memory.h"
#include "tev_xarray.h"
#include "tev_text.h"

#endif
