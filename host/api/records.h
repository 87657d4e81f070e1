// The geometry data records the host hands out, in the host's record
// layout (tev/tev_types.h): one for each edge and each surface of the
// model, at the same address for the whole session and rewritten from the
// model on every call, so that a record the plug-in spoilt comes back
// whole. The arrays a record points to belong to it.
#ifndef TEVHOST_API_RECORDS_H
#define TEVHOST_API_RECORDS_H

#include <memory>
#include <vector>

#include "model/model.h"
#include "tev/tev_types.h"

namespace tevhost {

class Records {
 public:
  Records();
  ~Records();
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;

  // Forgets the records of the model before; one for every item of this one.
  void reset(const Model& model);
  // The geometry data record of the edge or surface at that index.
  TevGeomitemdata* edge(const Model& model, int index);
  TevGeomitemdata* surface(const Model& model, int index);

 private:
  struct EdgeRecord;
  struct SurfaceRecord;
  std::vector<std::unique_ptr<EdgeRecord>> edges_;
  std::vector<std::unique_ptr<SurfaceRecord>> surfaces_;
};

}  // namespace tevhost

#endif
