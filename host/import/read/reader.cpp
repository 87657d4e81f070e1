#include "read/reader.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <IGESControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>

#include "common/failure.h"

namespace tevimport {

namespace {

std::string invalid(Format format, const std::string& why) {
  return std::string("not a valid ") + format_name(format) + " file: " + why;
}

// STEP and IGES: parse, then transfer every root to shapes in millimetres.
TopoDS_Shape read_exchange(XSControl_Reader& reader, const std::string& path, Format format,
                           const Message_ProgressRange& range) {
  const IFSelect_ReturnStatus read = reader.ReadFile(path.c_str());
  if (read == IFSelect_RetVoid) throw Failure(Status::kNoSolids, "holds no entities");
  if (read != IFSelect_RetDone)
    throw Failure(Status::kNotAModel, invalid(format, "its data cannot be parsed"));
  if (reader.NbRootsForTransfer() == 0) throw Failure(Status::kNoSolids, "holds no shapes");
  reader.TransferRoots(range);
  if (reader.NbShapes() == 0) throw Failure(Status::kNoSolids, "holds no shapes that can be read");
  return reader.OneShape();
}

}  // namespace

ReadShape read_shape(const std::string& path, const Message_ProgressRange& range) {
  ReadShape result;
  result.format = format_of(read_head(path));
  try {
    OCC_CATCH_SIGNALS  // the readers can crash on broken files
        switch (result.format) {
      case Format::kStep: {
        STEPControl_Reader reader;
        result.shape = read_exchange(reader, path, result.format, range);
        result.units = "mm";
        break;
      }
      case Format::kIges: {
        if (!iges_is_complete(path))
          throw Failure(Status::kNotAModel,
                        invalid(result.format, "it ends before its terminate record (cut short?)"));
        IGESControl_Reader reader;
        reader.SetReadVisible(Standard_True);  // blanked entities are construction geometry
        result.shape = read_exchange(reader, path, result.format, range);
        result.units = "mm";
        break;
      }
      case Format::kBrep: {
        BRep_Builder builder;
        if (!BRepTools::Read(result.shape, path.c_str(), builder, range))
          throw Failure(Status::kNotAModel, invalid(result.format, "its data cannot be parsed"));
        break;
      }
      case Format::kBinaryBrep:
        if (!BinTools::Read(result.shape, path.c_str(), range))
          throw Failure(Status::kNotAModel, invalid(result.format, "its data cannot be parsed"));
        break;
      case Format::kUnknown:
        throw Failure(Status::kNotAModel, "not a STEP, IGES or BREP file (by its content)");
    }
  } catch (const Standard_Failure& e) {
    const std::string why = *e.GetMessageString() ? e.GetMessageString() : e.DynamicType()->Name();
    throw Failure(Status::kNotAModel, invalid(result.format, why));
  }
  if (result.shape.IsNull()) throw Failure(Status::kNoSolids, "holds no shapes");
  return result;
}

}  // namespace tevimport
