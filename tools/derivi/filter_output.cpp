/*
 * Parses the IMAGE, OUT, --raw and --stream arguments of the filter commands, runs a state-driven
 * strip filter over a grey image, and writes the signed 16-bit result as a picture scaled to
 * 0..255 plus, on request, as raw little-endian values. runFilter is the entry point: held in
 * memory, the image goes through runStrips and then writeSigned16, while with --stream,
 * streamFilter runs twice over the file, first for the largest magnitude and the raw values, then
 * for the picture rows. The state that makeState creates for the image width is handed to every
 * strip call of one pass, which feeds the strips in row order marked first, middle and last.
 */
#include "filter_output.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace derivi {

// Only the first occurrence is removed, so a repeated flag stays in args and is then refused as an
// unknown option by takeFilterIo.
bool takeFlag(Args& args, const std::string& flag) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == flag) {
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

FilterIo takeFilterIo(Args& args, const std::string& defaultOut) {
  FilterIo io;
  // --raw and its value are taken before the scan below, so only options that no earlier step took
  // remain to be refused.
  io.raw = takeOption(args, "--raw", "");
  io.stream = takeFlag(args, "--stream");
  for (const std::string& a : args) {
    if (a.size() > 1 && a[0] == '-' && a[1] == '-') throw UsageError("unknown option " + a);
  }
  // What remains is positional: none gives the sample and defaultOut, one is OUT for the sample
  // (args.back()), and two are IMAGE then OUT.
  if (args.size() > 2) throw UsageError("expects [IMAGE] [OUT]");
  io.out = args.empty() ? defaultOut : args.back();
  if (io.stream) {
    // Streaming reads the named file twice, so the built-in sample and a lone OUT are refused.
    if (args.size() != 2 || args[0] == "sample") {
      throw UsageError("--stream reads an IMAGE file: give IMAGE and OUT");
    }
    io.in = args[0];
    return io;
  }
  io.source = toGrey(args.size() == 2 ? readImage(args[0]) : sampleImage());
  return io;
}

int takeIntOption(Args& args, const std::string& flag, int fallback) {
  const std::string text = takeOption(args, flag, "");
  if (text.empty()) return fallback;
  char* end = nullptr;
  // *end must be the terminator, so "12abc" is refused; the ±1000000 bound keeps the long within
  // int before the cast.
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < -1000000 || v > 1000000) {
    throw UsageError(flag + " needs an integer, not '" + text + "'");
  }
  return static_cast<int>(v);
}

Signed16 makeSigned16(int width, int height) {
  Signed16 s;
  s.width = width;
  s.height = height;
  // The product is formed in size_t, so a large width times height does not overflow int.
  s.values.assign(static_cast<size_t>(width) * height, 0);
  return s;
}

namespace {

int largestMagnitude(const int16_t* values, size_t count, int largest) {
  // Widening to int first lets -32768 give 32768, which int16_t cannot hold.
  for (size_t i = 0; i < count; ++i) largest = std::max(largest, std::abs(int{values[i]}));
  return largest;
}

// |value| mapped to 0..255 with `largest` at 255, rounded.
void scaleToPicture(const int16_t* values, size_t count, int largest, uint8_t* picture) {
  for (size_t i = 0; i < count; ++i) {
    const int magnitude = std::abs(int{values[i]});
    // Rounded to the nearest step: with largest 1000, a magnitude of 500 gives (127500 + 500) /
    // 1000 = 128 and 1000 gives 255; an all-zero result gives 0 rather than a division by zero.
    picture[i] = static_cast<uint8_t>(largest == 0 ? 0 : (magnitude * 255 + largest / 2) / largest);
  }
}

void writeRaw(std::ofstream& raw, const int16_t* values, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const int16_t v = values[i];
    // Low byte first whatever the host's byte order: -2 (0xFFFE) is written as FE FF.
    const unsigned char bytes[2] = {static_cast<unsigned char>(v & 0xFF),
                                    static_cast<unsigned char>((v >> 8) & 0xFF)};
    raw.write(reinterpret_cast<const char*>(bytes), 2);
  }
}

void printPicture(const std::string& what, const std::string& out, int width, int height,
                  int largest) {
  std::printf("%s: wrote %s (%dx%d, |value| scaled, largest %d -> 255)\n", what.c_str(),
              out.c_str(), width, height, largest);
}

void printRaw(const std::string& what, const std::string& raw, int width, int height) {
  std::printf("%s: wrote %s (%dx%d signed 16-bit little-endian, rows back to back)\n",
              what.c_str(), raw.c_str(), width, height);
}

}  // namespace

void writeSigned16(const FilterIo& io, const Signed16& result, const std::string& what) {
  const int largest = largestMagnitude(result.values.data(), result.values.size(), 0);
  Image picture = makeImage(result.width, result.height, 1);
  scaleToPicture(result.values.data(), result.values.size(), largest, picture.data());
  writeImage(io.out, picture);
  printPicture(what, io.out, result.width, result.height, largest);
  if (!io.raw.empty()) {
    std::ofstream raw(io.raw, std::ios::binary);
    writeRaw(raw, result.values.data(), result.values.size());
    // A failed write leaves the stream's error state set, so one check after all the writes
    // catches any of them.
    if (!raw) throw std::runtime_error("cannot write " + io.raw);
    printRaw(what, io.raw, result.width, result.height);
  }
}

void runStrips(StripFilter filter, const char* name, RuxiConvState* state,
               const Image& source, Signed16& result, int stripRows) {
  if (stripRows < 0) throw UsageError("--strip needs a row count >= 0");
  const int height = source.height;
  // Zero, or a strip at least as tall as the image, means a single call in whole mode.
  if (stripRows == 0 || stripRows >= height) {
    RuxiSize roi{source.width, height};
    require(filter(source.data(), source.step(), result.data(), result.step(), &roi, state,
                   ruxStripWhole),
            name);
    return;
  }
  int in = 0, out = 0;
  while (in < height) {
    const int rows = std::min(stripRows, height - in);
    // A first and a last strip always differ here, because stripRows < height makes at least two
    // strips.
    const int mode = in == 0 ? ruxStripFirst : (in + rows == height ? ruxStripLast : ruxStripMiddle);
    RuxiSize roi{source.width, rows};
    // The source advances by in rows of step bytes, the result by out rows of width int16_t
    // elements; out follows roi.height as the filter leaves it, which can differ from the rows
    // passed in.
    require(filter(source.data() + static_cast<ptrdiff_t>(in) * source.step(), source.step(),
                   result.data() + static_cast<ptrdiff_t>(out) * result.width, result.step(), &roi,
                   state, mode),
            name);
    in += rows;
    out += roi.height;
  }
}

}  // namespace derivi

namespace derivi {
namespace {

// Output rows of a streamed filter: `rows` rows of `width` values.
using RowSink = std::function<void(const int16_t* values, int rows, int width)>;

// Reads io.in block by block (RGB rows turned grey as in the whole-image
// path) and feeds the blocks to the filter as first, middle and last
// strips; hands each call's output rows to `sink`. Holds one block of
// source rows and the output rows of one call.
void streamFilter(const FilterIo& io, const MakeState& makeState, StripFilter filter,
                  const char* name, int radius, int stripRows, const RowSink& sink) {
  RowReader reader(io.in);
  const int width = reader.width(), height = reader.height();
  // A first strip holds at least the rows the kernel reaches below a row.
  const int block = std::max(stripRows > 0 ? stripRows : kStreamRows, std::max(radius, 1));
  ConvState state;
  makeState(width, &state.p);
  std::vector<uint8_t> rgb(reader.channels() == 3 ? static_cast<size_t>(block) * width * 3 : 0);
  std::vector<uint8_t> grey(static_cast<size_t>(block) * width);
  // One call may hand back up to radius rows more than its block, so the output buffer has room
  // for block + radius rows.
  std::vector<int16_t> out(static_cast<size_t>(block + radius) * width);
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
    const bool first = in == 0, last = in + rows == height;
    // A file that fits in one block is filtered in a single whole-image call.
    const int mode = first && last ? ruxStripWhole
                     : first       ? ruxStripFirst
                     : last        ? ruxStripLast
                                   : ruxStripMiddle;
    RuxiSize roi{width, rows};
    // Grey rows have one byte per pixel, so the source step is width; output rows take width * 2
    // bytes.
    require(filter(grey.data(), width, out.data(), width * 2, &roi, state.p, mode), name);
    // After the call, roi.height is the number of output rows the call produced.
    sink(out.data(), roi.height, width);
    in += rows;
  }
}

}  // namespace

void runFilter(const FilterIo& io, const MakeState& makeState, StripFilter filter,
               const char* name, int radius, int stripRows, const std::string& what) {
  if (!io.stream) {
    ConvState state;
    makeState(io.source.width, &state.p);
    Signed16 result = makeSigned16(io.source.width, io.source.height);
    runStrips(filter, name, state.p, io.source, result, stripRows);
    writeSigned16(io, result, what);
    return;
  }
  // runStrips checks this only on the in-memory path, so the streaming path checks it before the
  // raw file is opened.
  if (stripRows < 0) throw UsageError("--strip needs a row count >= 0");
  // First pass: the largest magnitude, and the raw values as they come.
  std::ofstream raw;
  if (!io.raw.empty()) {
    raw.open(io.raw, std::ios::binary);
    if (!raw) throw std::runtime_error("cannot write " + io.raw);
  }
  // width and height come from the rows the filter emitted; the second pass's RowWriter is sized
  // by them.
  int largest = 0, width = 0, height = 0;
  streamFilter(io, makeState, filter, name, radius, stripRows,
               [&](const int16_t* values, int rows, int w) {
                 const size_t count = static_cast<size_t>(rows) * w;
                 largest = largestMagnitude(values, count, largest);
                 if (raw.is_open()) writeRaw(raw, values, count);
                 width = w;
                 height += rows;
               });
  if (raw.is_open()) {
    raw.close();
    if (!raw) throw std::runtime_error("cannot write " + io.raw);
  }
  // Second pass: the picture, row block by row block.
  RowWriter picture(io.out, width, height, 1);
  std::vector<uint8_t> rows;
  // The second pass makes a new state and reads the file again, so it produces the same rows, now
  // scaled with the largest magnitude known from the first pass.
  streamFilter(io, makeState, filter, name, radius, stripRows,
               [&](const int16_t* values, int count, int w) {
                 rows.resize(static_cast<size_t>(count) * w);
                 scaleToPicture(values, rows.size(), largest, rows.data());
                 picture.write(rows.data(), count, w);
               });
  // Called only after every row has been written.
  picture.finish();
  printPicture(what, io.out, width, height, largest);
  if (!io.raw.empty()) printRaw(what, io.raw, width, height);
}

}  // namespace derivi
