// Status codes and their names.
#include <array>
#include <cstring>

#include "tev/tev_status.h"

namespace {

// Pairs a status code with the spelling of its macro name; tev_status_name and
// tev_status_from_name both scan the one table built from these rows.
struct StatusName {
  int status;
  const char* name;
};

// The argument is stringised, so each row's name is exactly the token written:
// TEV_STATUS(TEV_TK_EMPTY) gives the row {TEV_TK_EMPTY, "TEV_TK_EMPTY"}.
#define TEV_STATUS(name) \
  StatusName { name, #name }
// The element type and the count are deduced from the initialisers.
constexpr std::array status_names = {
    TEV_STATUS(TEV_TK_NO_ERROR),
    TEV_STATUS(TEV_TK_GENERAL_ERROR),
    TEV_STATUS(TEV_TK_BAD_INPUTS),
    TEV_STATUS(TEV_TK_USER_ABORT),
    TEV_STATUS(TEV_TK_E_NOT_FOUND),
    TEV_STATUS(TEV_TK_E_FOUND),
    TEV_STATUS(TEV_TK_LINE_TOO_LONG),
    TEV_STATUS(TEV_TK_CONTINUE),
    TEV_STATUS(TEV_TK_BAD_CONTEXT),
    TEV_STATUS(TEV_TK_NOT_IMPLEMENTED),
    TEV_STATUS(TEV_TK_OUT_OF_MEMORY),
    TEV_STATUS(TEV_TK_COMM_ERROR),
    TEV_STATUS(TEV_TK_NO_CHANGE),
    TEV_STATUS(TEV_TK_SUPP_PARENTS),
    TEV_STATUS(TEV_TK_PICK_ABOVE),
    TEV_STATUS(TEV_TK_INVALID_DIR),
    TEV_STATUS(TEV_TK_INVALID_FILE),
    TEV_STATUS(TEV_TK_CANT_WRITE),
    TEV_STATUS(TEV_TK_INVALID_TYPE),
    TEV_STATUS(TEV_TK_INVALID_PTR),
    TEV_STATUS(TEV_TK_UNAV_SEC),
    TEV_STATUS(TEV_TK_INVALID_MATRIX),
    TEV_STATUS(TEV_TK_INVALID_NAME),
    TEV_STATUS(TEV_TK_NOT_EXIST),
    TEV_STATUS(TEV_TK_CANT_OPEN),
    TEV_STATUS(TEV_TK_ABORT),
    TEV_STATUS(TEV_TK_NOT_VALID),
    TEV_STATUS(TEV_TK_INVALID_ITEM),
    TEV_STATUS(TEV_TK_MSG_NOT_FOUND),
    TEV_STATUS(TEV_TK_MSG_NO_TRANS),
    TEV_STATUS(TEV_TK_MSG_FMT_ERROR),
    TEV_STATUS(TEV_TK_MSG_USER_QUIT),
    TEV_STATUS(TEV_TK_MSG_TOO_LONG),
    TEV_STATUS(TEV_TK_CANT_ACCESS),
    TEV_STATUS(TEV_TK_OBSOLETE_FUNC),
    TEV_STATUS(TEV_TK_NO_COORD_SYSTEM),
    TEV_STATUS(TEV_TK_E_AMBIGUOUS),
    TEV_STATUS(TEV_TK_E_DEADLOCK),
    TEV_STATUS(TEV_TK_E_BUSY),
    TEV_STATUS(TEV_TK_E_IN_USE),
    TEV_STATUS(TEV_TK_BSPL_UNSUITABLE_DEGREE),
    TEV_STATUS(TEV_TK_BSPL_NON_STD_END_KNOTS),
    TEV_STATUS(TEV_TK_BSPL_MULTI_INNER_KNOTS),
    TEV_STATUS(TEV_TK_BAD_SRF_CRV),
    TEV_STATUS(TEV_TK_EMPTY),
    TEV_STATUS(TEV_TK_BAD_DIM_ATTACH),
    TEV_STATUS(TEV_TK_CANT_MODIFY),
    TEV_STATUS(TEV_TK_CHECKOUT_CONFLICT),
};
#undef TEV_STATUS

// Compilation stops here if a row is added or removed without this count changing with it.
static_assert(status_names.size() == 48);

}  // namespace

// A linear scan that returns the first row holding that value, so if two macros share a value the
// earlier name wins; an unknown code gives null.
extern "C" const char* tev_status_name(int status) {
  for (const StatusName& s : status_names)
    if (s.status == status) return s.name;
  return nullptr;
}

// Returns 0 and stores the code only on an exact, case-sensitive match; on a null argument or an
// unknown name it returns -1 and leaves *status untouched.
extern "C" int tev_status_from_name(const char* name, int* status) {
  if (name == nullptr || status == nullptr) return -1;
  for (const StatusName& s : status_names)
    if (std::strcmp(s.name, name) == 0) {
      *status = s.status;
      return 0;
    }
  return -1;
}
