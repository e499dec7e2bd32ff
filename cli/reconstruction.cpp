/*
 * Rebuilds a shape from a run's skeleton and writes it as a picture. RunInputOf and
 * WriteReconstruction both read the document's current image through WorkingImageOf, so only the
 * moment of the call tells input from skeleton: the first belongs before the run, the second after
 * it.
 */
#include "cli/reconstruction.h"

#include <cerrno>

#include "cli/batch_files.h"
#include "cli/batch_language.h"
#include "core/threshold.h"
#include "imageio/picture_writer.h"

namespace ostrelo {
namespace {

GridPtr WorkingImageOf(const ImageDocument& document) {
  GridPtr grid;
  document.ReadImage([&grid](const BmpInfoHeader& header, const std::uint8_t* pixels, const Palette&) {
    grid = GridFromBytes({pixels, static_cast<std::size_t>(header.biWidth) * static_cast<std::size_t>(header.biHeight)},
                         header.biHeight, header.biWidth);
  });
  return grid;
}

}  // namespace

GridPtr RunInputOf(const ImageDocument& document) { return WorkingImageOf(document); }

ReconstructionOutcome WriteReconstruction(const MethodInfo& method, const PixelGrid& input,
                                          const ImageDocument& document, const std::filesystem::path& file) {
  ReconstructionOutcome outcome;
  const GridPtr skeleton = WorkingImageOf(document);
  std::optional<ShapeRebuild> rebuild;
  if (skeleton && method.rebuild) rebuild = method.rebuild(method, input, *skeleton);
  // The buffer and the size written below both come from `input`, so the rebuilt picture has to
  // match its rows and columns: 3 rows of 4 give 12 bytes.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(input.rows) * static_cast<std::size_t>(input.cols));
  Palette palette{};
  if (!rebuild || !GridToBuffer(rebuild->picture.get(), pixels.data()) || !SetBinaryPalette(&palette)) {
    outcome.failure = Say(BatchText::tr("no hay memoria suficiente"));
    return outcome;
  }
  const std::optional<PictureFormat> format = PictureFormatOf(file);
  // The writer leaves errno as the file system's reason, which the message names.
  errno = 0;
  // With no format for the file the writer is not called, and errno is still 0 when the message is
  // made.
  if (!format || !WritePictureFile(pixels.data(), palette, input.cols, input.rows, *format, file)) {
    outcome.failure = CannotWrite(file, errno);
    return outcome;
  }
  // Set only once the file is written; after a failure it stays 0, so callers check `failure`
  // first.
  outcome.recovered = rebuild->Share();
  return outcome;
}

}  // namespace ostrelo
