// Some picture libraries print their own errors on the terminal ("libpng
// error: Read Error") before Qt hands the failure back, which the batch then
// tells in its own words. While a picture is decoded the standard error
// points at nothing; the batch's own lines wait for the decodes under way,
// so none of them is lost, and decodes on other threads go on together.
#pragma once

#include <mutex>

namespace ostrelo {

// Held while a picture is decoded; decodes on several threads share it.
class QuietDecoding {
 public:
  QuietDecoding();
  ~QuietDecoding();
  QuietDecoding(const QuietDecoding&) = delete;
  QuietDecoding& operator=(const QuietDecoding&) = delete;
};

// Held while the batch writes on the standard error: no decode is under way
// meanwhile, and a decode waiting to begin lets it go first.
class TerminalTurn {
 public:
  TerminalTurn();
  ~TerminalTurn();
  TerminalTurn(const TerminalTurn&) = delete;
  TerminalTurn& operator=(const TerminalTurn&) = delete;

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace ostrelo
