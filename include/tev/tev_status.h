/* Status codes shared by the host and the plug-in. */
#ifndef TEV_STATUS_H
#define TEV_STATUS_H

#include "tev_base.h"

enum {
  TEV_TK_NO_ERROR = 0,
  TEV_TK_GENERAL_ERROR = -1,
  TEV_TK_BAD_INPUTS = -2,
  TEV_TK_USER_ABORT = -3,
  TEV_TK_E_NOT_FOUND = -4,
  TEV_TK_E_FOUND = -5,
  TEV_TK_LINE_TOO_LONG = -6,
  TEV_TK_CONTINUE = -7,
  TEV_TK_BAD_CONTEXT = -8,
  TEV_TK_NOT_IMPLEMENTED = -9,
  TEV_TK_OUT_OF_MEMORY = -10,
  TEV_TK_COMM_ERROR = -11,
  TEV_TK_NO_CHANGE = -12,
  TEV_TK_SUPP_PARENTS = -13,
  TEV_TK_PICK_ABOVE = -14,
  TEV_TK_INVALID_DIR = -15,
  TEV_TK_INVALID_FILE = -16,
  TEV_TK_CANT_WRITE = -17,
  TEV_TK_INVALID_TYPE = -18,
  TEV_TK_INVALID_PTR = -19,
  TEV_TK_UNAV_SEC = -20,
  TEV_TK_INVALID_MATRIX = -21,
  TEV_TK_INVALID_NAME = -22,
  TEV_TK_NOT_EXIST = -23,
  TEV_TK_CANT_OPEN = -24,
  TEV_TK_ABORT = -25,
  TEV_TK_NOT_VALID = -26,
  TEV_TK_INVALID_ITEM = -27,
  TEV_TK_MSG_NOT_FOUND = -28,
  TEV_TK_MSG_NO_TRANS = -29,
  TEV_TK_MSG_FMT_ERROR = -30,
  TEV_TK_MSG_USER_QUIT = -31,
  TEV_TK_MSG_TOO_LONG = -32,
  TEV_TK_CANT_ACCESS = -33,
  TEV_TK_OBSOLETE_FUNC = -34,
  TEV_TK_NO_COORD_SYSTEM = -35,
  TEV_TK_E_AMBIGUOUS = -36,
  TEV_TK_E_DEADLOCK = -37,
  TEV_TK_E_BUSY = -38,
  TEV_TK_E_IN_USE = -39,
  TEV_TK_BSPL_UNSUITABLE_DEGREE = -41,
  TEV_TK_BSPL_NON_STD_END_KNOTS = -42,
  TEV_TK_BSPL_MULTI_INNER_KNOTS = -43,
  TEV_TK_BAD_SRF_CRV = -44,
  TEV_TK_EMPTY = -45,
  TEV_TK_BAD_DIM_ATTACH = -46,
  TEV_TK_CANT_MODIFY = -48,
  TEV_TK_CHECKOUT_CONFLICT = -49
};

TEV_EXTERN_C_BEGIN

/* The name of a status as text ("TEV_TK_CONTINUE"), or null for a value
   that has no name. */
const char* tev_status_name(int status);

/* The status of a name, through *status; 0 when the name is known,
   -1 (and *status untouched) when it is not, or when either pointer is
   null. */
int tev_status_from_name(const char* name, int* status);

TEV_EXTERN_C_END

#endif
