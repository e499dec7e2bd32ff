// The methods the page offers, by the ids the engine knows them by and the
// names ostrelo-batch takes.
export const METHODS = [
  { id: 0, batch: "stentiford", key: "methodStentiford" },
  { id: 1, batch: "axis-cityblock", key: "methodAxisCityblock" },
  { id: 2, batch: "axis-chessboard", key: "methodAxisChessboard" },
  { id: 3, batch: "axis-euclidean", key: "methodAxisEuclidean" },
  { id: 4, batch: "zhang-suen", key: "methodZhangSuen" },
];

export const methodByBatchName = (name) => METHODS.find((m) => m.batch === name);
export const methodById = (id) => METHODS.find((m) => m.id === id) || METHODS[0];
