// The host-running helpers under their old names, kept for
// tests/sample/host_e2e_test.cpp until it uses tests/support directly
// (support/run_host.h, support/temp_dir.h, support/expect.h). The host's
// own tests use tests/support.
#ifndef TEV_TESTS_HOST_RUN_HOST_H
#define TEV_TESTS_HOST_RUN_HOST_H

#include <string>
#include <vector>

#include "paths.h"
#include "support/child.h"
#include "support/expect.h"
#include "support/run_host.h"
#include "support/temp_dir.h"

namespace hosttest {

using tevtest::expect_in_order;
using tevtest::host_program;
using tevtest::read_file;
using tevtest::run_host;
using tevtest::write_file;

// A fresh empty directory under the tests' work directory, left there.
std::string temp_dir(const std::string& name);

}  // namespace hosttest

#endif
