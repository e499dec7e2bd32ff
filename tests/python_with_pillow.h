// Tests that make their reference files with Pillow find their Python here.
#pragma once

#include <cstdlib>
#include <string>

namespace ostrelo::test {

// The first Python that has Pillow, or "" when none has: the one on the PATH
// may be another installation than the system's.
inline std::string PythonWithPillow() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    const std::string probe = std::string(python) + " -c 'import PIL' >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return python;
  }
  return {};
}

}  // namespace ostrelo::test
