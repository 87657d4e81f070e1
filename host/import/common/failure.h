// Why a conversion stopped. Every failure carries the exit status the
// converter ends with and one line for a person; the file name is added
// where the line is printed.
#ifndef TEVIMPORT_FAILURE_H
#define TEVIMPORT_FAILURE_H

#include <stdexcept>
#include <string>

namespace tevimport {

// Exit statuses of the converter.
enum class Status : int {
  kOk = 0,
  kUsage = 1,       // bad command line
  kUnreadable = 2,  // the file cannot be opened or read
  kNotAModel = 3,   // not a valid STEP, IGES or BREP file
  kNoSolids = 4,    // a valid file without a solid in it
  kUnwritable = 5,  // the model file cannot be written
  kFailed = 6,      // the geometry kernel failed on the part
};

class Failure : public std::runtime_error {
 public:
  Failure(Status status, const std::string& what) : std::runtime_error(what), status_(status) {}
  Status status() const { return status_; }

 private:
  Status status_;
};

}  // namespace tevimport

#endif
