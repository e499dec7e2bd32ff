// The temporary display file outlives no ending of the program: a quit asked
// by SIGTERM, SIGHUP or SIGINT closes the window as Exit does, so the view
// removes the file; a fatal end (the X server gone: Qt aborts) or a second
// signal while the first is still being served removes it on the spot.
#pragma once

#include <filesystem>
#include <functional>

namespace ostrelo {

// The file to remove on a fatal end; an empty path forgets it. One at a time.
void GuardTempFile(const std::filesystem::path& path);

// Once, on the GUI thread, after the application object exists: `quit` runs
// there when a terminating signal comes.
void QuitOnTerminatingSignals(std::function<void()> quit);

}  // namespace ostrelo
