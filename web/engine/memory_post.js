// The page reads the engine's memory directly; with threads it is one
// shared, growing buffer, so the page asks for a fresh view each time.
Module["heapBytes"] = function () { return new Uint8Array(wasmMemory.buffer); };
