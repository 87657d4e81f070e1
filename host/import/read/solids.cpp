/*
 * Collects the solids of a read shape and makes more solids from faces that lie outside any solid.
 * find_solids takes each distinct solid, gathers the loose faces into one compound and passes them
 * to solids_from_faces. That function sews them, turns each closed shell into a solid and tallies
 * the faces that ended up in none. is_closed_shell judges closure only by how often each edge is
 * used in each direction, with no geometric test. Progress is split into two steps: solids, then
 * sewing.
 */
#include "read/solids.h"

#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Message_ProgressScope.hxx>
#include <NCollection_DataMap.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shell.hxx>
#include <algorithm>
#include <string>

#include "common/failure.h"
#include "common/measure.h"

namespace tevimport {

namespace {

// Sews the faces into shells; the closed ones become solids.
void solids_from_faces(const TopoDS_Compound& faces, int face_count, Solids& out,
                       const Message_ProgressRange& range) {
  Message_ProgressScope scope(range, "sewing", 2);
  // Gaps up to the file's own tolerance are closed, within bounds set by
  // the part's size so that small features do not collapse.
  const double size = diagonal(faces);
  // Example: a diagonal of 100 bounds the tolerance to 0.0001 to 0.1, so a file tolerance of 0.5
  // is cut to 0.1 and one of 1e-7 is raised to 0.0001.
  const double tol = std::clamp(largest_tolerance(faces), 1e-6 * size, 1e-3 * size);
  // A part of zero size makes both bounds 0, so sewing falls back to 1e-6 rather than 0.
  BRepBuilderAPI_Sewing sewing(tol > 0 ? tol : 1e-6);
  sewing.Add(faces);
  sewing.Perform(scope.Next());
  const TopoDS_Shape sewn = sewing.SewedShape();

  std::vector<TopoDS_Shape> shells;
  for (TopExp_Explorer e(sewn, TopAbs_SHELL); e.More(); e.Next()) shells.push_back(e.Current());
  // A face on its own may close by itself (a whole sphere).
  for (TopExp_Explorer e(sewn, TopAbs_FACE, TopAbs_SHELL); e.More(); e.Next()) {
    TopoDS_Shell shell;
    BRep_Builder().MakeShell(shell);
    BRep_Builder().Add(shell, e.Current());
    shells.push_back(shell);
  }
  int in_solids = 0;
  for (const TopoDS_Shape& shell : shells) {
    // Open shells are dropped, and their faces are not counted in in_solids.
    if (!is_closed_shell(shell)) continue;
    out.solids.push_back(BRepBuilderAPI_MakeSolid(TopoDS::Shell(shell)).Solid());
    ++out.from_shells;
    for (TopExp_Explorer f(shell, TopAbs_FACE); f.More(); f.Next()) ++in_solids;
  }
  // Floored at 0 because the sewn faces need not number the same as the faces passed in.
  out.faces_left_out = std::max(0, face_count - in_solids);
}

// plural(1, "face", "faces") gives "1 face"; plural(3, ...) gives "3 faces".
std::string plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

bool is_closed_shell(const TopoDS_Shape& shell) {
  // Uses of each edge: +1 forward, -1 reversed.
  NCollection_DataMap<TopoDS_Shape, int, TopTools_ShapeMapHasher> balance;
  // Keeps a shell with no usable edges from counting as closed.
  bool any = false;
  for (TopExp_Explorer e(shell, TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
    // Degenerated edges, collapsed to a point, bound nothing and are skipped.
    if (BRep_Tool::Degenerated(edge)) continue;
    const TopAbs_Orientation o = edge.Orientation();
    // Internal and external edges do not bound a face on one side, so they stay out of the
    // balance.
    if (o != TopAbs_FORWARD && o != TopAbs_REVERSED) continue;
    // The hasher matches an edge whatever its orientation, so both uses of a shared edge land on
    // one entry.
    if (!balance.IsBound(edge)) balance.Bind(edge, 0);
    balance.ChangeFind(edge) += o == TopAbs_FORWARD ? 1 : -1;
    any = true;
  }
  if (!any) return false;
  for (NCollection_DataMap<TopoDS_Shape, int, TopTools_ShapeMapHasher>::Iterator it(balance); it.More();
       it.Next()) {
    // Example: an edge shared by two faces, forward in one and reversed in the other, sums to 0.
    // An edge on an open border is used once and sums to plus or minus 1, so the shell is not
    // closed.
    if (it.Value() != 0) return false;
  }
  return true;
}

Solids find_solids(const TopoDS_Shape& shape, const Message_ProgressRange& range) {
  Message_ProgressScope scope(range, "solids", 2);
  Solids out;
  TopTools_IndexedMapOfShape seen;
  for (TopExp_Explorer e(shape, TopAbs_SOLID); e.More(); e.Next()) {
    // The explorer can reach the same solid more than once, for example when it is shared within a
    // compound.
    if (seen.Contains(e.Current())) continue;  // the same solid again
    seen.Add(e.Current());
    out.solids.push_back(TopoDS::Solid(e.Current()));
  }
  scope.Next();

  TopoDS_Compound loose;
  BRep_Builder().MakeCompound(loose);
  int loose_faces = 0;
  // Avoiding TopAbs_SOLID keeps only faces that are not inside any solid found above.
  for (TopExp_Explorer e(shape, TopAbs_FACE, TopAbs_SOLID); e.More(); e.Next()) {
    BRep_Builder().Add(loose, e.Current());
    ++loose_faces;
  }
  // The sewing gets the second progress step; with no loose faces, the counts stay at 0.
  if (loose_faces > 0) solids_from_faces(loose, loose_faces, out, scope.Next());

  if (out.solids.empty()) {
    // No solids and no faces left out means there were no loose faces at all.
    if (out.faces_left_out == 0) throw Failure(Status::kNoSolids, "holds no solids (and no faces)");
    const int n = out.faces_left_out;
    throw Failure(Status::kNoSolids, "holds no solids: its " + plural(n, "face", "faces") +
                                         (n == 1 ? " closes" : " close") +
                                         " no volume, so no side of them is out of the material");
  }
  return out;
}

}  // namespace tevimport
