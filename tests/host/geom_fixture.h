// A host in the test's own process, with the built-in demo part (or a
// model of the test's) as its current model, and its transcript at hand.
#ifndef TEV_TESTS_HOST_GEOM_FIXTURE_H
#define TEV_TESTS_HOST_GEOM_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "api/api.h"
#include "api/catalogue.h"
#include "api/entries.h"
#include "api/host.h"

namespace hosttest {

// The host's own function as the entry table hands it to a plug-in.
template <typename F>
F* provided(const char* name) {
  const int index = tevhost::catalogue_index(name);
  EXPECT_GE(index, 0) << name;
  return reinterpret_cast<F*>(reinterpret_cast<void (*)()>(tevhost::provided_function(index)));
}

// Everything written to the stream so far; it is left at its end.
inline std::string stream_text(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) text.append(buf, n);
  std::fseek(file, 0, SEEK_END);
  return text;
}

class GeomHost : public ::testing::Test {
 protected:
  static constexpr TevWord ctx = tevhost::kContext;

  void SetUp() override {
    file_ = std::tmpfile();
    ASSERT_NE(file_, nullptr);
    out_ = std::make_unique<tevhost::Output>(file_);
    host_ = std::make_unique<tevhost::Host>(*out_);
  }
  void TearDown() override {
    host_.reset();
    out_.reset();
    if (file_) std::fclose(file_);
  }

  tevhost::Host& host() { return *host_; }
  tevhost::Model& model() { return host_->model(); }
  TevMdl mdl() { return model().handle(); }

  // Everything the host printed so far.
  std::string transcript() { return stream_text(file_); }

  // Items of the current model by their pick names.
  TevModelitem item(const std::string& name) {
    const tevhost::Model& m = model();
    for (size_t i = 0; i < m.features.size(); ++i)
      if (m.features[i].name == name) return m.item(tevhost::Model::ItemKind::kFeature, static_cast<int>(i));
    for (size_t i = 0; i < m.surfaces.size(); ++i)
      if (m.surfaces[i].name == name) return m.item(tevhost::Model::ItemKind::kSurface, static_cast<int>(i));
    for (size_t i = 0; i < m.edges.size(); ++i)
      if (m.edges[i].name == name) return m.item(tevhost::Model::ItemKind::kEdge, static_cast<int>(i));
    ADD_FAILURE() << "no item " << name;
    return {};
  }
  TevEdge edge(const std::string& name) {
    TevModelitem i = item(name);
    return model().edge_handle(model().item_of(i).index);
  }
  TevSurface surface(const std::string& name) {
    TevModelitem i = item(name);
    return model().surface_handle(model().item_of(i).index);
  }
  std::string name_of(TevEdge e) {
    int i = model().edge_index(e);
    return i < 0 ? "?" : model().edges[i].name;
  }
  std::string name_of(TevSurface s) {
    int i = model().surface_index(s);
    return i < 0 ? "?" : model().surfaces[i].name;
  }

 private:
  std::FILE* file_ = nullptr;
  std::unique_ptr<tevhost::Output> out_;
  std::unique_ptr<tevhost::Host> host_;
};

}  // namespace hosttest

#endif
