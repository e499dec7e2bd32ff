#!/usr/bin/env bash
# Installs what Ostrelo needs on Debian 12, builds it, and then either opens the
# program (run), runs every test (test) or serves the web edition (web).
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-run}
# Building and running: the compiler, Qt (widgets, charts, the Linguist tools
# for the catalogues, its own translations and image plugins), giflib, X11.
packages=(build-essential cmake pkg-config qt6-base-dev qt6-translations-l10n qt6-image-formats-plugins
          qt6-charts-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libgif-dev libx11-dev libgl-dev)
# Testing adds the test and benchmark libraries, a display without a screen
# and a window manager on it (the dock layout under openbox),
# Pillow for the test pictures, scikit-image and SciPy for the tests that
# compare with them, networkx to read the skeleton's GraphML, clang for
# fuzzing, GNU Parallel, and what packs and checks the .deb.
if [ "$what" = test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth openbox python3-pil python3-skimage python3-scipy
             python3-networkx clang libclang-rt-14-dev parallel dpkg-dev file lintian appstream desktop-file-utils)
fi
# The web edition: emscripten builds the engine; the tests drive chromium.
if [ "$what" = web ] || [ "$what" = test ]; then
  packages+=(emscripten python3 dpkg-dev)
  [ "$what" = web ] || packages+=(chromium)
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

jobs=$(nproc)
# The web edition's engine and page into build-web/site (docs/web.md).
build_web() {
  export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # emscripten's own scripts need Debian's node modules
  bash web/tools/fetch_giflib.sh build-web/giflib  # giflib's sources, for the animation export
  emcmake cmake -S web -B build-web/engine -DCMAKE_BUILD_TYPE=Release -DOSTRELO_GIFLIB_SOURCE=build-web/giflib/source
  cmake --build build-web/engine -j"$jobs"
  python3 web/tools/build_site.py --engine build-web/engine --out build-web/site
}
case "$what" in
  run)
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRELO_BUILD_TESTS=OFF
    cmake --build build -j"$jobs"
    exec build/bin/ostrelo
    ;;
  test)
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRELO_BUILD_TESTS=ON
    cmake --build build -j"$jobs"
    ctest --test-dir build --output-on-failure -j"$jobs"
    # The web page in chromium, against ostrelo-batch.
    build_web
    (cd web && npm ci --no-audit --no-fund --loglevel=error)
    OSTRELO_BATCH=build/bin/ostrelo-batch node --test --test-concurrency=1 web/tests/run_tests.mjs
    # Once more under the sanitizers: the whole suite with address and
    # undefined-behaviour checks; with ThreadSanitizer the run control's
    # threads, and the window's: the worker's requests through the Qt port,
    # random use under stress and closing mid-run. Qt itself is not
    # instrumented; tools/tsan.supp names the Qt libraries whose own locks
    # ThreadSanitizer cannot see (docs/reliability.md).
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DOSTRELO_SANITIZE=address,undefined
    cmake --build build-asan -j"$jobs"
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DOSTRELO_SANITIZE=thread -DOSTRELO_BUILD_SHELL=ON
    tsan_shell_tests=(shell_whole_program_test shell_app_test shell_stress_test shell_shutdown_test)
    cmake --build build-tsan -j"$jobs" --target run_tests "${tsan_shell_tests[@]}"
    build-tsan/bin/run_tests
    ctest --test-dir build-tsan --output-on-failure -j"$jobs" \
          -R "^($(IFS='|'; echo "${tsan_shell_tests[*]}"))\$"
    # A minute of fuzzing the BMP parser and a short one of whole runs; any
    # finding fails.
    fuzz/run.sh 60 20
    ;;
  web)
    build_web
    exec python3 web/tools/serve.py build-web/site --port 8080
    ;;
  *)
    echo "usage: tools/setup.sh run|test|web" >&2
    exit 2
    ;;
esac
