// SPDX-License-Identifier: BSD-3-Clause
#include "filter_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "files.h"
#include "strips.h"

namespace derivi {

Signed16 makeSigned16(int width, int height) {
  Signed16 s;
  s.width = width;
  s.height = height;
  s.values.assign(static_cast<size_t>(width) * height, 0);
  return s;
}

namespace {

int largestMagnitude(const int16_t* values, size_t count, int largest) {
  for (size_t i = 0; i < count; ++i) largest = std::max(largest, std::abs(int{values[i]}));
  return largest;
}

// |value| mapped to 0..255 with `largest` at 255, rounded.
void scaleToPicture(const int16_t* values, size_t count, int largest, uint8_t* picture) {
  for (size_t i = 0; i < count; ++i) {
    const int magnitude = std::abs(int{values[i]});
    picture[i] = static_cast<uint8_t>(largest == 0 ? 0 : (magnitude * 255 + largest / 2) / largest);
  }
}

void writeRaw(OutputFile& raw, const int16_t* values, size_t count) {
  if (count == 0) return;  // a first strip may yield no row yet
  std::vector<unsigned char> bytes(2 * count);
  for (size_t i = 0; i < count; ++i) {
    const uint16_t v = static_cast<uint16_t>(values[i]);
    bytes[2 * i] = static_cast<unsigned char>(v & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
  }
  std::fwrite(bytes.data(), 1, bytes.size(), raw.stream());
  raw.checkWrites();
}

void printWritten(const Invocation& inv, const std::string& what, int width, int height,
                  int largest) {
  std::printf("%s: wrote %s (%dx%d, |value| scaled, largest %d -> 255)\n", what.c_str(),
              inv.out.c_str(), width, height, largest);
  if (inv.has("--raw")) {
    std::printf("%s: wrote %s (%dx%d signed 16-bit little-endian, rows back to back)\n",
                what.c_str(), inv.text("--raw").c_str(), width, height);
  }
}

std::unique_ptr<OutputFile> rawOutput(const Invocation& inv) {
  return inv.has("--raw") ? std::make_unique<OutputFile>(inv.text("--raw")) : nullptr;
}

}  // namespace

void writeSigned16(const Invocation& inv, const Signed16& result, const std::string& what) {
  const int largest = largestMagnitude(result.values.data(), result.values.size(), 0);
  Image picture = makeImage(result.width, result.height, 1);
  scaleToPicture(result.values.data(), result.values.size(), largest, picture.data());
  OutputFile out(inv.out);
  writeImage(out, picture);
  const std::unique_ptr<OutputFile> raw = rawOutput(inv);
  if (raw) writeRaw(*raw, result.values.data(), result.values.size());
  commitAll({&out, raw.get()});
  printWritten(inv, what, result.width, result.height, largest);
}

void runStrips(const FilterKernel& kernel, RuxiConvState* state, const Image& source,
               Signed16& result, int stripRows) {
  const int height = source.height;
  // A first strip holds at least the rows the kernel reaches below a row,
  // as in the streamed path.
  const int block = std::max(stripRows == 0 ? height : stripRows, kernel.radius);
  int out = 0;
  for (int in = 0; in < height;) {
    const int rows = std::min(block, height - in);
    RuxiSize roi{source.width, rows};
    require(kernel.run(source.row(in), source.step(),
                       result.data() + static_cast<ptrdiff_t>(out) * result.width, result.step(),
                       &roi, state, stripMode(in, rows, height)),
            kernel.function);
    in += rows;
    out += roi.height;
  }
}

namespace {

// Output rows of a streamed filter: `rows` rows of `width` values.
using RowSink = std::function<void(const int16_t* values, int rows, int width)>;

// Reads the input block by block (turned grey as in the whole-image path),
// feeds the blocks to the filter as first, middle and last strips, and hands
// each call's output rows to `sink`. Holds one block of source rows and the
// output rows of one call.
void streamFilter(const Invocation& inv, const FilterKernel& kernel, int stripRows, bool first,
                  Progress* progress, const RowSink& sink) {
  const std::string& path = inv.inputs.front();
  ImageReader reader(path, true);
  if (first) noteConversions(path, reader, true);
  const int width = reader.width(), height = reader.height();
  // A first strip holds at least the rows the kernel reaches below a row.
  const int block = std::max(stripRows > 0 ? stripRows : kStreamRows, std::max(kernel.radius, 1));
  ConvState state;
  kernel.makeState(width, &state.p);
  std::vector<uint8_t> rgb(reader.channels() == 3 ? static_cast<size_t>(block) * width * 3 : 0);
  std::vector<uint8_t> grey(static_cast<size_t>(block) * width);
  std::vector<int16_t> out(static_cast<size_t>(block + kernel.radius) * width);
  for (int in = 0; in < height;) {
    const int rows = std::min(block, height - in);
    if (reader.channels() == 3) {
      reader.read(rgb.data(), rows);
      for (int y = 0; y < rows; ++y) {
        greyRow(rgb.data() + static_cast<ptrdiff_t>(y) * width * 3,
                grey.data() + static_cast<ptrdiff_t>(y) * width, width);
      }
    } else {
      reader.read(grey.data(), rows);
    }
    RuxiSize roi{width, rows};
    require(kernel.run(grey.data(), width, out.data(), width * 2, &roi, state.p,
                       stripMode(in, rows, height)),
            kernel.function);
    sink(out.data(), roi.height, width);
    in += rows;
    progress->advance(rows);
  }
}

}  // namespace

void runFilter(const Invocation& inv, const FilterKernel& kernel, int stripRows,
               const std::string& what) {
  if (!inv.has("--stream")) {
    const Image source = loadGrey(inv.inputs.front());
    ConvState state;
    kernel.makeState(source.width, &state.p);
    Signed16 result = makeSigned16(source.width, source.height);
    runStrips(kernel, state.p, source, result, stripRows);
    writeSigned16(inv, result, what);
    return;
  }
  int width = 0, height = 0;
  {
    const ImageReader header(inv.inputs.front(), true);
    width = header.width();
    height = header.height();
  }
  Progress progress(what, width, height, 2);
  // First pass: the largest magnitude, and the raw values as they come.
  const std::unique_ptr<OutputFile> raw = rawOutput(inv);
  int largest = 0;
  streamFilter(inv, kernel, stripRows, true, &progress,
               [&](const int16_t* values, int rows, int w) {
                 const size_t count = static_cast<size_t>(rows) * w;
                 largest = largestMagnitude(values, count, largest);
                 if (raw) writeRaw(*raw, values, count);
               });
  // Second pass: the picture, row block by row block.
  progress.nextPass();
  OutputFile out(inv.out);
  ImageWriter picture(out, width, height, 1);
  std::vector<uint8_t> rows;
  streamFilter(inv, kernel, stripRows, false, &progress,
               [&](const int16_t* values, int count, int w) {
                 rows.resize(static_cast<size_t>(count) * w);
                 scaleToPicture(values, rows.size(), largest, rows.data());
                 picture.write(rows.data(), count, w);
               });
  picture.finish();
  progress.finish();
  commitAll({&out, raw.get()});
  printWritten(inv, what, width, height, largest);
}

}  // namespace derivi
