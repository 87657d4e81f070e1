// Overloaded{lambdas...}: one visitor for std::visit over the part's
// variants, a lambda per alternative.
#ifndef TEVIMPORT_OVERLOADED_H
#define TEVIMPORT_OVERLOADED_H

namespace tevimport {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace tevimport

#endif
