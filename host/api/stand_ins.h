// What the host keeps for the entries it does not provide and for the
// entries a session stubbed: the stubs in force (with the blocks they hand
// out) and the calls of functions the host does not provide, counted for
// the end of the run. answer_entry (answer.cpp) decides who answers a call
// and traces it; this does the stub's writes and keeps the count.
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

  // Whether a stub answers catalogue[index].
  bool stubbed(int index) const { return stubs_.count(index) != 0; }
  // Answers a call of catalogue[index] with its stub, given the argument
  // words after the context word: writes through them (a null one is
  // noted and left alone), and returns the stub's status, with what was
  // written in *outputs.
  int answer_by_stub(int index, const TevWord* args, std::string* outputs);
  // Counts a call the stand-in answered.
  void count_stand_in(int index) { ++calls_[index].total; }

  // "host: the plug-in called 3 host functions the test host does not
  // provide (5 calls)", when it called any.
  void report() const;

 private:
  struct Active;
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
