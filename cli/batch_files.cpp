// Writing ostrelo-batch's files: the result through the window's picture
// writer, the frames as BMP files, each put in place whole by the one atomic
// replace, so a file is either the old one or the complete new one.
#include "cli/batch_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "cli/batch_language.h"
#include "core/atomic_file.h"
#include "core/bmp_writer.h"
#include "imageio/picture_writer.h"

namespace ostrelo {

namespace fs = std::filesystem;

namespace {

// An empty image still needs a pixel pointer for the writer.
const std::uint8_t kNoPixel = 0;

// `saved` starts false and is set inside the callback, so the result is false as well when the
// callback does not run.
bool SaveWorkingImage(const ImageDocument& document, const fs::path& path) {
  bool saved = false;
  document.ReadImage([&](const BmpInfoHeader& header, const std::uint8_t* pixels, const Palette& palette) {
    saved = SaveBmpFile(pixels ? pixels : &kNoPixel, palette.data(), header.biWidth, header.biHeight, 8, path);
  });
  return saved;
}

// Words an errno value for the user. ENXIO and ENOTSUP have more than one cause, so the kind of
// file found at the path picks the text; codes without a text here fall through to the system's
// own.
QString ReasonText(const fs::path& file, int error) {
  struct stat entry {};
  // This call may change errno, which does no harm because the caller's value arrived as `error`.
  const bool known = ::stat(file.c_str(), &entry) == 0;
  switch (error) {
    case EACCES:
    case EPERM: return BatchText::tr("permiso denegado");
    case ENOENT: return BatchText::tr("la carpeta no existe");
    case ENOTDIR: return BatchText::tr("una parte de la ruta no es una carpeta");
    case EISDIR: return BatchText::tr("es una carpeta");
    case ENOSPC: return BatchText::tr("no queda espacio en el disco");
    case EDQUOT: return BatchText::tr("se ha agotado la cuota de disco");
    case EROFS: return BatchText::tr("el sistema de archivos es de solo lectura");
    case ENAMETOOLONG: return BatchText::tr("el nombre es demasiado largo");
    case EFBIG: return BatchText::tr("el fichero sería demasiado grande");
    case EIO: return BatchText::tr("error de entrada/salida");
    case ENOMEM: return BatchText::tr("no hay memoria suficiente");
    case EPIPE: return BatchText::tr("quien leía de la tubería la ha cerrado");
    case ENXIO:
      if (known && S_ISSOCK(entry.st_mode)) return BatchText::tr("es un socket");
      return BatchText::tr("ningún programa lee de la tubería");
    case ENOTSUP:
      if (known && S_ISBLK(entry.st_mode)) return BatchText::tr("es un dispositivo de bloques, que nunca se sobrescribe");
      break;
  }
  return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

std::string CannotWrite(const fs::path& file, int error) {
  if (error == 0) return Say(BatchText::tr("no se puede escribir «%1»"), file.string());
  return Say(BatchText::tr("no se puede escribir «%1»: %2"), file.string(), ReasonText(file, error).toStdString());
}

// `equivalent` compares existing files, so links to one file match. It cannot match names that do
// not exist yet; those are compared by resolved path, so with an existing folder "d", "d/new.bmp"
// and "d/./new.bmp" are the same. A path that cannot be resolved counts as different.
bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  const fs::path canonicalA = fs::weakly_canonical(a, error);
  if (error) return false;
  const fs::path canonicalB = fs::weakly_canonical(b, error);
  return !error && canonicalA == canonicalB;
}

std::optional<std::string> WriteImageReplacing(const ImageDocument& document, const fs::path& output) {
  // The name was checked before the run; a name without an extension is a BMP.
  const PictureFormat format = PictureFormatOf(output).value_or(PictureFormat::Bmp);
  // Cleared so that a failure which sets no errno is reported without a reason, not with one left
  // from an earlier call.
  errno = 0;
  if (!SaveShownImage(document, output, format)) return CannotWrite(output, errno);
  return std::nullopt;
}

std::optional<std::string> WriteBytesReplacing(std::span<const std::uint8_t> bytes, const fs::path& output) {
  // The lambda's result tells ReplaceFile whether all the bytes went out.
  const bool written = ReplaceFile(output, [bytes](int descriptor) {
    return WriteAllBytes(descriptor, bytes.data(), bytes.size());
  });
  if (!written) return CannotWrite(output, errno);
  return std::nullopt;
}

// The document is held by reference and must outlive the writer.
FrameWriter::FrameWriter(const ImageDocument& document, fs::path directory, fs::path input)
    : document_(document), directory_(std::move(directory)), input_(std::move(input)) {}

// The lock is held through the whole write, so Failure and TimeSpent wait for a frame in progress
// and read a consistent state.
void FrameWriter::WriteNext() {
  std::lock_guard lock(mutex_);
  if (failure_) return;
  const auto start = std::chrono::steady_clock::now();
  char name[32];
  // Incrementing first makes the first frame 000001. Six digits is a minimum width: frame 1000000
  // simply gets a longer name, and even 19 digits fit, with 6 + 19 + 4 characters and the
  // terminator in 32.
  std::snprintf(name, sizeof name, "frame-%06lld.bmp", static_cast<long long>(++written_));
  const fs::path path = directory_ / name;
  // Checked for each frame because each has a new name, and the input may itself be a frame in
  // this folder. A match is kept as the failure and ends the writing of frames.
  if (SameFile(path, input_)) {
    failure_ = Say(BatchText::tr("no se sobrescribe la entrada con la imagen «%1»"), path.string());
  } else {
    errno = 0;
    if (!SaveWorkingImage(document_, path)) failure_ = CannotWrite(path, errno);
  }
  // A frame that fails adds its time too; calls after the failure return earlier and add none.
  timeSpent_ += std::chrono::steady_clock::now() - start;
}

std::optional<std::string> FrameWriter::Failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

std::chrono::steady_clock::duration FrameWriter::TimeSpent() const {
  std::lock_guard lock(mutex_);
  return timeSpent_;
}

}  // namespace ostrelo
