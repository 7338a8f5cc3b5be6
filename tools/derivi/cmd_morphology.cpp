// derivi erode / dilate / open / close: grey morphology of a grey or RGB
// image with a rectangle, cross or ellipse, optionally fed to the library in
// strips of a given number of rows (the output is the same either way).
// Opening is an erosion followed by a dilation, closing the reverse.
// Erosion and dilation can also stream: the file is read and the output
// written row block by row block, so only a few blocks are ever in memory.
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"
#include "filter_output.h"
#include "image_io.h"

namespace derivi {
namespace {

using StripFn = RuxStatus (*)(const Rux8u*, int, Rux8u*, int, RuxiSize*, RuxiMorphState*, int);

struct Options {
  int shape = ruxMorphShapeRect;
  RuxiSize size{3, 3};
  RuxiPoint anchor{1, 1};
  int stripRows = 0;  // 0: the whole image in one call
  bool stream = false;
};

// Parses "AxB" or "A,B" into two integers.
bool parsePair(const std::string& text, char separator, int* a, int* b) {
  const size_t at = text.find(separator);
  if (at == std::string::npos) return false;
  try {
    size_t used = 0;
    *a = std::stoi(text.substr(0, at), &used);
    if (used != at) return false;
    *b = std::stoi(text.substr(at + 1), &used);
    return used == text.size() - at - 1;
  } catch (const std::exception&) {
    return false;
  }
}

Options takeOptions(Args& args) {
  Options o;
  o.stream = takeFlag(args, "--stream");
  const std::string shape = takeOption(args, "--shape", "rect");
  if (shape == "rect") {
    o.shape = ruxMorphShapeRect;
  } else if (shape == "cross") {
    o.shape = ruxMorphShapeCross;
  } else if (shape == "ellipse") {
    o.shape = ruxMorphShapeEllipse;
  } else {
    throw UsageError("--shape is rect, cross or ellipse");
  }
  const std::string size = takeOption(args, "--size", "3x3");
  if (!parsePair(size, 'x', &o.size.width, &o.size.height)) {
    throw UsageError("--size is WIDTHxHEIGHT, e.g. 5x5");
  }
  o.anchor = {o.size.width / 2, o.size.height / 2};
  const std::string anchor = takeOption(args, "--anchor", "");
  if (!anchor.empty() && !parsePair(anchor, ',', &o.anchor.x, &o.anchor.y)) {
    throw UsageError("--anchor is X,Y, e.g. 2,2");
  }
  const std::string strip = takeOption(args, "--strip", "0");
  try {
    o.stripRows = std::stoi(strip);
  } catch (const std::exception&) {
    throw UsageError("--strip is a number of rows");
  }
  if (o.stripRows < 0) throw UsageError("--strip is a number of rows");
  return o;
}

StripFn stripFunction(bool erode, int shape, int channels) {
  const bool grey = channels == 1;
  if (shape == ruxMorphShapeRect) {
    if (erode) return grey ? ruxiErodeStrip_Rect_8u_C1R : ruxiErodeStrip_Rect_8u_C3R;
    return grey ? ruxiDilateStrip_Rect_8u_C1R : ruxiDilateStrip_Rect_8u_C3R;
  }
  if (shape == ruxMorphShapeCross) {
    if (erode) return grey ? ruxiErodeStrip_Cross_8u_C1R : ruxiErodeStrip_Cross_8u_C3R;
    return grey ? ruxiDilateStrip_Cross_8u_C1R : ruxiDilateStrip_Cross_8u_C3R;
  }
  if (erode) return grey ? ruxiErodeStrip_8u_C1R : ruxiErodeStrip_8u_C3R;
  return grey ? ruxiDilateStrip_8u_C1R : ruxiDilateStrip_8u_C3R;
}

// A state released on every way out.
class State {
 public:
  State(int width, int channels, const Options& o) {
    require(ruxiMorphologyInitAlloc(width, ruxType8u, channels, o.size, o.anchor, o.shape,
                                    nullptr, &state_),
            "ruxiMorphologyInitAlloc");
  }
  ~State() { ruxiMorphologyFree(&state_); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  RuxiMorphState* get() const { return state_; }

 private:
  RuxiMorphState* state_ = nullptr;
};

int stripMode(bool first, bool last) {
  return first && last ? ruxStripWhole
         : first       ? ruxStripFirst
         : last        ? ruxStripLast
                       : ruxStripMiddle;
}

Image morph(const Image& in, bool erode, const Options& o) {
  State state(in.width, in.channels, o);
  const StripFn fn = stripFunction(erode, o.shape, in.channels);
  Image out = makeImage(in.width, in.height, in.channels);
  const int rowsPerStrip = o.stripRows == 0 ? in.height : o.stripRows;
  int srcRow = 0, dstRow = 0;
  do {
    const int rows = in.height - srcRow < rowsPerStrip ? in.height - srcRow : rowsPerStrip;
    const int mode = stripMode(srcRow == 0, srcRow + rows == in.height);
    RuxiSize size{in.width, rows};
    const size_t srcOffset = static_cast<size_t>(srcRow) * in.step();
    const size_t dstOffset = static_cast<size_t>(dstRow) * out.step();
    require(fn(in.data() + srcOffset, in.step(), out.data() + dstOffset, out.step(), &size,
               state.get(), mode),
            erode ? "erosion strip" : "dilation strip");
    srcRow += rows;
    dstRow += size.height;
  } while (srcRow < in.height);
  if (dstRow != in.height) {
    throw std::runtime_error("strips wrote " + std::to_string(dstRow) + " rows of " +
                             std::to_string(in.height));
  }
  return out;
}

// Erosion or dilation from file to file, row block by row block: holds one
// block of source rows, the output rows of one call and the state's ring.
void stream(const std::string& inPath, const std::string& outPath, bool erode,
            const Options& o) {
  RowReader reader(inPath);
  const int width = reader.width(), height = reader.height(), step = reader.step();
  State state(width, reader.channels(), o);
  const StripFn fn = stripFunction(erode, o.shape, reader.channels());
  // Rows of the element below its anchor: a call's output trails its input
  // by that many rows, and a first strip must hold more rows than that.
  const int below = std::max(o.size.height - 1 - o.anchor.y, 0);
  const int block = std::max(o.stripRows > 0 ? o.stripRows : kStreamRows, below + 1);
  std::vector<uint8_t> src(static_cast<size_t>(block) * step);
  std::vector<uint8_t> dst(static_cast<size_t>(block + below) * step);
  RowWriter writer(outPath, width, height, reader.channels());
  for (int in = 0; in < height;) {
    const int rows = std::min(block, height - in);
    reader.read(src.data(), rows);
    RuxiSize size{width, rows};
    require(fn(src.data(), step, dst.data(), step, &size, state.get(),
               stripMode(in == 0, in + rows == height)),
            erode ? "erosion strip" : "dilation strip");
    writer.write(dst.data(), size.height, step);
    in += rows;
  }
  writer.finish();
  std::printf("wrote %s (%dx%d)\n", outPath.c_str(), width, height);
}

// steps: one letter per pass, 'e' erosion, 'd' dilation.
int runMorphology(const Args& given, const char* steps) {
  Args args = given;
  const Options o = takeOptions(args);
  if (args.size() != 2) throw UsageError("expects IMAGE OUT");
  if (o.stream) {
    if (steps[1] != '\0') throw UsageError("--stream serves erode and dilate");
    if (args[0] == "sample") throw UsageError("--stream reads an IMAGE file");
    stream(args[0], args[1], steps[0] == 'e', o);
    return 0;
  }
  Image image = readImage(args[0]);
  for (const char* step = steps; *step; ++step) image = morph(image, *step == 'e', o);
  writeImage(args[1], image);
  std::printf("wrote %s (%dx%d)\n", args[1].c_str(), image.width, image.height);
  return 0;
}

int runErode(const Args& args) { return runMorphology(args, "e"); }
int runDilate(const Args& args) { return runMorphology(args, "d"); }
int runOpen(const Args& args) { return runMorphology(args, "ed"); }
int runClose(const Args& args) { return runMorphology(args, "de"); }

constexpr char kUsage[] =
    "IMAGE OUT [--shape rect|cross|ellipse --size WxH --anchor X,Y --strip ROWS]";
constexpr char kStreamUsage[] =
    "IMAGE OUT [--shape rect|cross|ellipse --size WxH --anchor X,Y --strip ROWS --stream]";
const Command kErode("erode", kStreamUsage,
                     "grey erosion (minimum over the element; --stream: row blocks of the file)",
                     runErode);
const Command kDilate("dilate", kStreamUsage,
                      "grey dilation (maximum over the element; --stream: row blocks of the file)",
                      runDilate);
const Command kOpen("open", kUsage, "opening: erosion, then dilation", runOpen);
const Command kClose("close", kUsage, "closing: dilation, then erosion", runClose);

}  // namespace
}  // namespace derivi
