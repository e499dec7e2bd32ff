/*
 * Gathers one run's figures into a JSON object in memory, then prints it as a single line. The
 * object starts in one of two ways, depending on the output folder, and both share the fields and
 * the closing that follow.
 */
#include "cli/run_stats.h"

#include <cstdio>

#include "core/json_writer.h"

namespace ostrelo {
namespace {

void WriteList(JsonWriter& json, const std::vector<std::int64_t>& values) {
  json.BeginArray();
  for (const std::int64_t value : values) json.Int(value);
  json.EndArray();
}

}  // namespace

void PrintStats(const FileRunIo& io, const BatchOptions& options, const ImageDocument& document,
                const RunFigures& figures) {
  JsonWriter json;
  // FileFields has to hand back its object still open, since the keys below are added to it and
  // the one EndObject closes it.
  if (options.outDir) {
    json = FileFields(options);
    json.Key("status").String("written");
  } else {
    json.BeginObject();
  }
  json.Key("method").String(options.methodName)
      .Key("width").Int(document.Width())
      .Key("height").Int(document.Height())
      .Key("threshold").Int(static_cast<int>(document.Threshold()))
      .Key("publishes").Int(figures.publishes)
      .Key("object_before").Int(figures.objectBefore)
      .Key("object_after").Int(figures.objectAfter)
      .Key("seconds").Fixed(figures.seconds, 6);
  if (figures.animationFrames) WriteList(json.Key("animation_frames"), *figures.animationFrames);
  if (figures.analysis) json.Key("analysis").Json(*figures.analysis);
  if (figures.markedPerFrame) WriteList(json.Key("marked_per_frame"), *figures.markedPerFrame);
  // Presence is tested, not value: a run that pruned 0 branches still prints the key, while an
  // unset figure leaves it out.
  if (figures.prunedBranches) json.Key("pruned_branches").Int(*figures.prunedBranches);
  if (figures.recovered) json.Key("recovered").Fixed(*figures.recovered, 6);
  json.EndObject();
  std::fprintf(io.out, "%s\n", json.Text().c_str());
}

}  // namespace ostrelo
