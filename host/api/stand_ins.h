// Who answers a call of an entry: a stub the session set, else the host's
// own function, else the stand-in, which notes the call once per function,
// returns TEV_TK_GENERAL_ERROR and touches nothing. Every answer by a stub
// or the stand-in shows in the trace with the raw words received. At the
// end of a run, report() counts the functions called that the host does
// not provide.
#ifndef TEVHOST_API_STAND_INS_H
#define TEVHOST_API_STAND_INS_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tev/tev_base.h"
#include "user/stub.h"
#include "view/output.h"

namespace tevhost {

// The catalogue place of the function the stub answers for; -1 with *why
// when it cannot answer: a name that is no host function (*bad_write -1)
// or a write through an argument beyond the function's words (*bad_write
// its place in stub.writes).
int stub_target(const Stub& stub, std::string* why, int* bad_write);

class StandIns : public StubTable {
 public:
  explicit StandIns(Output& out);
  ~StandIns() override;
  StandIns(const StandIns&) = delete;
  StandIns& operator=(const StandIns&) = delete;

  // StubTable: from now on the function answers with the stub, which
  // replaces an earlier one (whose blocks stay where they are).
  bool set_stub(const Stub& stub, std::string* why) override;

  // Answers a call of catalogue[index] with the words received.
  int answer(int index, const TevWord* words);

  // "host: the plug-in called 3 host functions the test host does not
  // provide (5 calls)", when it called any.
  void report() const;

 private:
  struct Active;
  int answer_by_stub(int index, Active& active, const TevWord* words);
  int answer_by_stand_in(int index, const TevWord* words);
  void write(Active& active, const StubWrite& w, unsigned char* to);

  // Calls of a function the host does not provide.
  struct Calls {
    int total = 0;
    int by_stub = 0;
  };

  Output& out_;
  std::map<int, std::unique_ptr<Active>> stubs_;   // by catalogue place
  std::vector<std::unique_ptr<Active>> replaced_;  // kept: the plug-in may hold their blocks
  std::map<int, Calls> calls_;                     // by catalogue place
};

}  // namespace tevhost

#endif
