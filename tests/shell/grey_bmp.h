// Small BMP files for the shell's tests. The colour table is the grey ramp,
// so a pixel's palette index is its luminance: at threshold t >= 0 a pixel
// becomes background (255) when its value is t or more, object (0) otherwise.
#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/bmp_format.h"
#include "core/bmp_writer.h"
#include "core/threshold.h"

namespace ostrelo::test {

// Writes an 8-bit BMP of one row of `pixels` into `dir`; an empty path when
// it could not be written.
inline std::filesystem::path WriteGreyRow(const QTemporaryDir& dir, const QString& name,
                                          const std::vector<std::uint8_t>& pixels) {
  Palette grey{};
  SetGreyPalette(&grey);
  const std::filesystem::path path = QFile::encodeName(dir.filePath(name)).toStdString();
  const auto width = static_cast<std::int32_t>(pixels.size());
  if (!SaveBmpFile(pixels.data(), grey.data(), width, 1, 8, path)) return {};
  return path;
}

// A file that is no BMP at all.
inline std::filesystem::path WriteNotBmp(const QTemporaryDir& dir, const QString& name) {
  QFile file(dir.filePath(name));
  if (!file.open(QIODevice::WriteOnly) || file.write("not a bitmap") < 0) return {};
  return QFile::encodeName(file.fileName()).toStdString();
}

}  // namespace ostrelo::test
