// Status codes and their names, both ways.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tev/tev_status.h"

namespace {

// Scans -60 through 10 and counts each status that has a name; every named status must map back
// through tev_status_from_name, which returns 0 on success. The expected 48 pins how many codes in
// that range are named, so adding or removing a name changes it.
TEST(StatusNames, EveryNamedValueRoundTrips) {
  int named = 0;
  for (int status = -60; status <= 10; ++status) {
    const char* name = tev_status_name(status);
    if (name == nullptr) continue;
    ++named;
    // 12345 lies outside the scanned range, so a call that left back untouched fails the next
    // check.
    int back = 12345;
    EXPECT_EQ(tev_status_from_name(name, &back), 0) << name;
    EXPECT_EQ(back, status) << name;
  }
  EXPECT_EQ(named, 48);
}

TEST(StatusNames, SpelledAsTheIdentifiers) {
  const std::map<int, std::string> samples = {{0, "TEV_TK_NO_ERROR"},
                                              {-1, "TEV_TK_GENERAL_ERROR"},
                                              {-7, "TEV_TK_CONTINUE"},
                                              {-8, "TEV_TK_BAD_CONTEXT"},
                                              {-11, "TEV_TK_COMM_ERROR"},
                                              {-39, "TEV_TK_E_IN_USE"},
                                              {-41, "TEV_TK_BSPL_UNSUITABLE_DEGREE"},
                                              {-46, "TEV_TK_BAD_DIM_ATTACH"},
                                              {-48, "TEV_TK_CANT_MODIFY"},
                                              {-49, "TEV_TK_CHECKOUT_CONFLICT"}};
  for (const auto& [status, name] : samples) {
    ASSERT_NE(tev_status_name(status), nullptr) << status;
    EXPECT_EQ(tev_status_name(status), name);
  }
}

// The list mixes gaps among the named codes with values beyond them, down to both ends of int.
TEST(StatusNames, GapsAndOutsideValuesHaveNoName) {
  for (int status : {-40, -47, -50, 1, -96, 2147483647, -2147483647 - 1})
    EXPECT_EQ(tev_status_name(status), nullptr);
}

// A failed lookup returns -1 and leaves the status as it was; near misses such as the bare prefix,
// lower case or a trailing space are rejected, so only the exact spelling matches.
TEST(StatusNames, UnknownNamesLeaveTheStatusAlone) {
  for (const char* name : {"", "TEV_TK_", "tev_tk_no_error", "TEV_TK_NO_ERROR ", "TEV_TK_UNKNOWN"}) {
    int status = 99;
    EXPECT_EQ(tev_status_from_name(name, &status), -1) << name;
    EXPECT_EQ(status, 99);
  }
  int status = 99;
  EXPECT_EQ(tev_status_from_name(nullptr, &status), -1);
  EXPECT_EQ(status, 99);
  // A null output pointer also gives -1, even for a name that exists.
  EXPECT_EQ(tev_status_from_name("TEV_TK_CONTINUE", nullptr), -1);
}

}  // namespace
