// One INPUT into one OUTPUT, as a single call of ostrelo-batch does: the
// names checked, the picture loaded and thresholded, the method run to its
// end through the run control with a port that has no window, then the
// image and every extra output asked for written.
#pragma once

#include "cli/batch_jobs.h"
#include "cli/batch_options.h"

namespace ostrelo {

// The file's exit status: 0 written, 1 failed, 2 a request the input does
// not allow; messages go to `io.err`, the --stats line to `io.out`.
int RunBatch(const BatchOptions& options, const FileRunIo& io);

}  // namespace ostrelo
