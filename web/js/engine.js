// The engine compiled to WebAssembly, behind plain methods. Its run goes on a
// thread of its own; every call here returns at once (advanceToward after at
// most its budget).
export const PAGE_STATES = ["idle", "loaded", "running", "paused", "finished"];
export const LOAD_OK = 0;
export const LOAD_TOO_LARGE = 1;

export async function loadEngine() {
  if (typeof SharedArrayBuffer === "undefined" || !globalThis.crossOriginIsolated) {
    throw new Error("not cross-origin isolated");
  }
  const module = await globalThis.createOstreloEngine();
  const call = (name, ...args) => module["_" + name](...args);

  function withBytes(bytes, use) {
    const pointer = call("ostrelo_alloc", bytes.length);
    try {
      module.heapBytes().set(bytes, pointer);
      return use(pointer);
    } finally {
      call("ostrelo_free", pointer);
    }
  }

  // The image handed to the page, refilled in place: an array made afresh
  // from the engine's shared memory is copied a byte at a time, some fifty
  // times slower than set() into one already there.
  let image = new Uint8ClampedArray(0);

  return {
    maxPixels: Number(call("ostrelo_max_pixels")),
    loadBmp: (bytes) => withBytes(bytes, (p) => call("ostrelo_load_bmp", p, bytes.length)),
    loadGrey: (levels, width, height) => withBytes(levels, (p) => call("ostrelo_load_grey", p, width, height)),
    width: () => call("ostrelo_width"),
    height: () => call("ostrelo_height"),
    setThreshold: (value) => call("ostrelo_set_threshold", value) === 1,
    threshold: () => call("ostrelo_threshold"),
    otsuThreshold: () => call("ostrelo_otsu_threshold"),
    selectMethod: (id) => call("ostrelo_select_method", id) === 1,
    method: () => call("ostrelo_method"),
    // [{id, batch, name}], the name in Spanish.
    methods: () => JSON.parse(module.UTF8ToString(call("ostrelo_methods"))),
    step: () => call("ostrelo_step"),
    fastForward: () => call("ostrelo_fast_forward"),
    stop: () => call("ostrelo_stop"),
    stopped: () => call("ostrelo_stopped") === 1,
    restart: () => call("ostrelo_restart"),
    stepBack: () => call("ostrelo_step_back"),
    advanceToward: (frame, budgetMs) => call("ostrelo_advance_to", frame, budgetMs) === 1,
    state: () => PAGE_STATES[call("ostrelo_state")],
    publishCount: () => call("ostrelo_publish_count"),
    frameCount: () => call("ostrelo_frame_count"),
    shownFrame: () => call("ostrelo_shown_frame"),
    showFrame: (index) => call("ostrelo_show_frame", index) === 1,
    version: () => call("ostrelo_version"),
    // The image shown as RGBA bytes, copied out of the engine's memory into
    // the same array each time: valid until the next call.
    rgba() {
      const pointer = call("ostrelo_render");
      if (!pointer) return null;
      const length = call("ostrelo_width") * call("ostrelo_height") * 4;
      if (image.length !== length) image = new Uint8ClampedArray(length);
      image.set(module.heapBytes().subarray(pointer, pointer + length));
      return image;
    },
    startAnimation: () => call("ostrelo_animation_start") === 1,
    // "none", "working", "done" or "failed", with frames done of total.
    animation() {
      const state = ["none", "working", "done", "failed"][call("ostrelo_animation_state")];
      return { state, done: call("ostrelo_animation_done"), total: call("ostrelo_animation_total"),
        error: state === "failed" ? module.UTF8ToString(call("ostrelo_animation_error")) : "" };
    },
    animationBytes() {
      const pointer = call("ostrelo_animation_bytes");
      return pointer ? module.heapBytes().slice(pointer, pointer + call("ostrelo_animation_length")) : null;
    },
    explain(x, y) {
      const text = module.UTF8ToString(call("ostrelo_explain", x, y));
      return text ? JSON.parse(text) : null;
    },
  };
}
