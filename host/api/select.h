// What a pick offers: the model's items that a TevSelect filter asks for.
#ifndef TEVHOST_API_SELECT_H
#define TEVHOST_API_SELECT_H

#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "user/steps.h"

namespace tevhost {

// The items of the filter ("edge", "feature", "surface", or several of
// them separated by commas) in the model's order, with the candidates a
// person chooses from (name and description). False, with the unknown
// filter word in *bad, for a filter the host does not know.
bool pick_candidates(const Model& model, std::string_view filter, std::vector<Model::ItemRef>* items,
                     std::vector<PickCandidate>* candidates, std::string* bad);

}  // namespace tevhost

#endif
