/*
 * Turns a part file into one kernel shape, choosing the reader by the file's content. read_shape
 * first reads the head, which may throw kUnreadable, then runs the matching kernel reader under
 * signal catching. STEP and IGES go through read_exchange; text BREP goes through a WatchedFile
 * stream that reports a reader stuck past the end; binary BREP goes through BinTools. Kernel
 * exceptions and caught signals are rewritten by reader_failure into a kNotAModel Failure that
 * speaks about the file.
 */
#include "read/reader.h"

#include <BRepTools_ShapeSet.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <IGESControl_Reader.hxx>
#include <OSD_Signal.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_ConstructionError.hxx>
#include <Standard_DomainError.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <Standard_NoSuchObject.hxx>
#include <Standard_OutOfRange.hxx>
#include <istream>

#include "common/failure.h"
#include "read/watched_file.h"

namespace tevimport {

namespace {

// For example, invalid(Format::kIges, "x") gives "not a valid IGES file: x".
std::string invalid(Format format, const std::string& why) {
  return std::string("not a valid ") + format_name(format) + " file: " + why;
}

// What a reader's exception says about the file, in words about the file
// rather than the kernel's own ("NCollection_IndexedMap::FindKey"), and
// the exception's type for whoever looks further.
std::string reader_failure(const Standard_Failure& e) {
  // This wording is the fallback for any other kernel exception; IsKind also matches subclasses of
  // the types tested.
  const char* what = "its data cannot be parsed";
  if (e.IsKind(STANDARD_TYPE(Standard_OutOfRange)) || e.IsKind(STANDARD_TYPE(Standard_NoSuchObject)))
    what = "an item in it refers to one it does not hold";
  else if (e.IsKind(STANDARD_TYPE(Standard_ConstructionError)) ||
           e.IsKind(STANDARD_TYPE(Standard_DomainError)))
    what = "it holds geometry that cannot be made";
  else if (e.IsKind(STANDARD_TYPE(OSD_Signal)))
    what = "its reader crashed on its data";
  return std::string(what) + " (the reader stopped with " + e.DynamicType()->Name() + ")";
}

// STEP and IGES: parse, then transfer every root to shapes in millimetres.
TopoDS_Shape read_exchange(XSControl_Reader& reader, const std::string& path, Format format,
                           const Message_ProgressRange& range) {
  const IFSelect_ReturnStatus read = reader.ReadFile(path.c_str());
  // A file with no entities is reported as holding nothing rather than as broken.
  if (read == IFSelect_RetVoid) throw Failure(Status::kNoSolids, "holds no entities");
  if (read != IFSelect_RetDone)
    throw Failure(Status::kNotAModel, invalid(format, "its data cannot be parsed"));
  // Roots are counted before the transfer, so a file with entities but nothing to transfer is
  // kNoSolids without running it.
  if (reader.NbRootsForTransfer() == 0) throw Failure(Status::kNoSolids, "holds no shapes");
  reader.TransferRoots(range);
  if (reader.NbShapes() == 0) throw Failure(Status::kNoSolids, "holds no shapes that can be read");
  return reader.OneShape();
}

}  // namespace

ReadShape read_shape(const std::string& path, const Message_ProgressRange& range,
                     const ReadStalled& stalled) {
  ReadShape result;
  // The format is settled before the try block, so read_head's Failure passes straight out to the
  // caller.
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
        // Checked before parsing, so a truncated IGES file gets its own message instead of a parse
        // error.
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
        // Runs on the watch thread and only builds the Failure and hands it to `stalled`, which
        // must end the process. `result` is captured by reference and is still alive, because the
        // reader is still running in this frame.
        WatchedFile file(path, [&] {
          stalled(Failure(Status::kNotAModel, invalid(result.format,
                                                      "it ends before its data does (cut short?): its "
                                                      "reader went on past its end without reading")));
        });
        std::istream in(&file);
        BRep_Builder builder;
        BRepTools_ShapeSet set(builder);
        // The shape set must be read first: the top shape, read from the same stream afterwards,
        // refers into it. A set with no shapes means the stream held nothing the reader
        // recognised.
        set.Read(in, range);
        if (set.NbShapes() == 0)
          throw Failure(Status::kNotAModel, invalid(result.format, "its data cannot be parsed"));
        set.Read(result.shape, in);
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
    // Kernel exceptions, including signals caught by OCC_CATCH_SIGNALS, become kNotAModel with the
    // format's name.
    throw Failure(Status::kNotAModel, invalid(result.format, reader_failure(e)));
  }
  // A reader can return without an error and still leave a null shape.
  if (result.shape.IsNull()) throw Failure(Status::kNoSolids, "holds no shapes");
  return result;
}

}  // namespace tevimport
