// Host functions of the part as a whole and of its items' names: the
// model's name, an item's name, and the box around the model.
#include <string>

#include "api/api.h"
#include "api/args.h"
#include "api/measure.h"
#include "base/text_util.h"
#include "view/display.h"

namespace tevhost::api {

namespace {

// Writes the name into the plug-in's TevName: cut (and noted) when it does
// not fit, never in the middle of a character.
int write_name(Call& call, const std::string& text, TevWchar* name) {
  const std::u16string wide = wide_from_utf8(text);
  size_t n = wide.size();
  bool cut = false;
  if (n > TEV_NAME_SIZE - 1) {
    n = TEV_NAME_SIZE - 1;
    if (wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF) --n;  // the first half of a pair
    cut = true;
  }
  std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(n), name);
  name[n] = 0;
  if (cut) {
    call.note("the name " + quoted(text) + " is longer than " + std::to_string(TEV_NAME_SIZE - 1) +
              " units; cut there");
    return call.result(TEV_TK_LINE_TOO_LONG, "name=" + quoted(utf8_from_wide(name)));
  }
  return call.result(0, "name=" + quoted(text));
}

}  // namespace

int TevMdlNameGet(TevWord ctx, TevMdl solid, TevName name) {
  Call call("TevMdlNameGet", ctx, show_model(solid), out(name, "name"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (solid != model().handle()) return call.fail(TEV_TK_BAD_INPUTS, "the model is not the host's model");
  if (name == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  return write_name(call, model().name, name);
}

int TevModelitemNameGet(TevWord ctx, TevModelitem* item, TevName name) {
  Call call("TevModelitemNameGet", ctx, show_item(item), out(name, "name"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (item == nullptr || name == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "an address is null");
  const Model::ItemRef ref = model().item_of(*item);
  std::string label;
  switch (ref.kind) {
    case Model::ItemKind::kFeature:
      label = model().features[ref.index].label;
      break;
    case Model::ItemKind::kSurface:
      label = model().surfaces[ref.index].label;
      break;
    case Model::ItemKind::kEdge:
      label = model().edges[ref.index].label;
      break;
    case Model::ItemKind::kNone:
      return call.fail(TEV_TK_BAD_INPUTS, "the item is not one of the host's model");
  }
  // An item without a label goes by its name in the model: "F2".
  return write_name(call, label.empty() ? model().item_name(ref) : label, name);
}

int TevSolidOutlineGet(TevWord ctx, TevMdl solid, TevOutline outline) {
  Call call("TevSolidOutlineGet", ctx, show_model(solid), out(outline, "outline"));
  if (!call.ok()) return call.result(TEV_TK_BAD_CONTEXT);
  if (solid != model().handle()) return call.fail(TEV_TK_BAD_INPUTS, "the model is not the host's model");
  if (outline == nullptr) return call.fail(TEV_TK_BAD_INPUTS, "the output address is null");
  Vec3 low, high;
  if (!model_outline(model(), &low, &high)) return call.fail(TEV_TK_EMPTY, "the model has no edges");
  for (int k = 0; k < 3; ++k) outline[0][k] = low[k], outline[1][k] = high[k];
  return call.result(0, "outline=" + point_text(low) + " to " + point_text(high));
}

}  // namespace tevhost::api
