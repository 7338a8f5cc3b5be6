// SPDX-License-Identifier: BSD-3-Clause
// derivi erode / dilate / open / close: grey morphology of a grey or RGB
// image with a rectangle, cross or ellipse, optionally fed to the library in
// strips of a given number of rows (the output is the same either way).
// Opening is an erosion followed by a dilation, closing the reverse.
// Erosion and dilation can also stream: the file is read and the output
// written row block by row block, so only a few blocks are ever in memory.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"
#include "files.h"
#include "image_io.h"
#include "options.h"
#include "strips.h"

namespace derivi {
namespace {

using StripFn = RuxStatus (*)(const Rux8u*, int, Rux8u*, int, RuxiSize*, RuxiMorphState*, int);

struct Element {
  int shape = ruxMorphShapeRect;
  RuxiSize size{3, 3};
  RuxiPoint anchor{1, 1};
  std::string words;  // the options as typed, for messages
};

Element readElement(const Invocation& inv) {
  constexpr int kShapes[] = {ruxMorphShapeRect, ruxMorphShapeCross, ruxMorphShapeEllipse};
  Element e;
  e.shape = kShapes[inv.keyword("--shape", "rect", {"rect", "cross", "ellipse"})];
  e.size = inv.size("--size", {3, 3});
  e.anchor = inv.point("--anchor", {e.size.width / 2, e.size.height / 2});
  if (e.anchor.x < 0 || e.anchor.y < 0 || e.anchor.x >= e.size.width ||
      e.anchor.y >= e.size.height) {
    throw UsageError("--anchor " + inv.text("--anchor") + " is outside the " +
                     dims(e.size.width, e.size.height) + " element");
  }
  e.words = "--size " + dims(e.size.width, e.size.height) + " --anchor " +
            std::to_string(e.anchor.x) + "," + std::to_string(e.anchor.y);
  return e;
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
  State(int width, int channels, const Element& e) {
    require(ruxiMorphologyInitAlloc(width, ruxType8u, channels, e.size, e.anchor, e.shape, nullptr,
                                    &state_),
            "ruxiMorphologyInitAlloc",
            {{ruxStatusOutOfRange, e.words + ": the anchor is outside the element"},
             {ruxStatusBadSize, e.words + ": the element is too large for a " +
                                    std::to_string(width) + "-pixel row"}});
  }
  ~State() { ruxiMorphologyFree(&state_); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  RuxiMorphState* get() const { return state_; }

 private:
  RuxiMorphState* state_ = nullptr;
};

const char* passName(bool erode) { return erode ? "erosion strip" : "dilation strip"; }

Image morph(const Image& in, bool erode, const Element& e, int strip) {
  State state(in.width, in.channels, e);
  const StripFn fn = stripFunction(erode, e.shape, in.channels);
  Image out = makeImage(in.width, in.height, in.channels);
  const int block = strip == 0 ? in.height : strip;
  int dstRow = 0;
  for (int srcRow = 0; srcRow < in.height;) {
    const int rows = std::min(block, in.height - srcRow);
    RuxiSize size{in.width, rows};
    require(fn(in.row(srcRow), in.step(), out.row(dstRow), out.step(), &size, state.get(),
               stripMode(srcRow, rows, in.height)),
            passName(erode));
    srcRow += rows;
    dstRow += size.height;
  }
  if (dstRow != in.height) {
    throw Failure("strips wrote " + std::to_string(dstRow) + " rows of " +
                  std::to_string(in.height));
  }
  return out;
}

// Erosion or dilation from file to file, row block by row block: holds one
// block of source rows, the output rows of one call and the state's ring.
void stream(const Invocation& inv, bool erode, const Element& e, int strip) {
  const std::string& path = inv.inputs.front();
  ImageReader reader(path, true);
  noteConversions(path, reader, false);
  const int width = reader.width(), height = reader.height(), step = reader.step();
  State state(width, reader.channels(), e);
  const StripFn fn = stripFunction(erode, e.shape, reader.channels());
  // Rows of the element below its anchor: a call's output trails its input
  // by that many rows, and a first strip must hold more rows than that.
  const int below = std::max(e.size.height - 1 - e.anchor.y, 0);
  const int block = std::max(strip > 0 ? strip : kStreamRows, below + 1);
  std::vector<uint8_t> src(static_cast<size_t>(block) * step);
  std::vector<uint8_t> dst(static_cast<size_t>(block + below) * step);
  Progress progress(inv.command.name, width, height, 1);
  OutputFile out(inv.out);
  ImageWriter writer(out, width, height, reader.channels());
  for (int in = 0; in < height;) {
    const int rows = std::min(block, height - in);
    reader.read(src.data(), rows);
    RuxiSize size{width, rows};
    require(fn(src.data(), step, dst.data(), step, &size, state.get(), stripMode(in, rows, height)),
            passName(erode));
    writer.write(dst.data(), size.height, step);
    in += rows;
    progress.advance(rows);
  }
  writer.finish();
  progress.finish();
  out.commit();
  std::printf("wrote %s (%s)\n", inv.out.c_str(), dims(width, height).c_str());
}

// steps: one letter per pass, 'e' erosion, 'd' dilation.
int runMorphology(const Invocation& inv, const char* steps) {
  const Element e = readElement(inv);
  const int strip = stripRows(inv);
  if (inv.has("--stream")) {
    stream(inv, steps[0] == 'e', e, strip);
    return 0;
  }
  Image image = loadImage(inv.inputs.front());
  for (const char* step = steps; *step; ++step) image = morph(image, *step == 'e', e, strip);
  saveImage(inv.out, image);
  return 0;
}

int runErode(const Invocation& inv) { return runMorphology(inv, "e"); }
int runDilate(const Invocation& inv) { return runMorphology(inv, "d"); }
int runOpen(const Invocation& inv) { return runMorphology(inv, "ed"); }
int runClose(const Invocation& inv) { return runMorphology(inv, "de"); }

constexpr Option kShape{"--shape", OptionKind::Value, "SHAPE",
                        "the element: rect, cross (the anchor's row and column) or ellipse "
                        "(default rect)"};
constexpr Option kSize{"--size", OptionKind::Value, "WxH",
                       "element width and height, each at least 1 (default 3x3)"};
constexpr Option kAnchor{"--anchor", OptionKind::Value, "X,Y",
                         "the element's pixel on the output pixel, inside the element "
                         "(default: its centre, W/2,H/2)"};
constexpr Option kStream{"--stream", OptionKind::Switch, "",
                         "read the input and write the output row block by row block, "
                         "holding a few blocks in memory whatever the image size (default: "
                         "off)"};

constexpr char kText[] =
    "Grey and RGB images keep their channels, each filtered on its own. Borders replicate the "
    "first and last rows and columns.";

const Command kErode("erode", "morphology", "[IMAGE [OUT]]", 1, OutputKind::Image,
                     "grey erosion: the minimum over the element", kText,
                     {kShape, kSize, kAnchor, kStripOption, kStream},
                     "derivi erode photo.png photo-eroded.png --shape ellipse --size 7x7",
                     runErode);
const Command kDilate("dilate", "morphology", "[IMAGE [OUT]]", 1, OutputKind::Image,
                      "grey dilation: the maximum over the element", kText,
                      {kShape, kSize, kAnchor, kStripOption, kStream},
                      "derivi dilate big.png big-dilated.png --size 5x5 --stream", runDilate);
const Command kOpen("open", "morphology", "[IMAGE [OUT]]", 1, OutputKind::Image,
                    "opening: erosion, then dilation with the same element", kText,
                    {kShape, kSize, kAnchor, kStripOption},
                    "derivi open photo.png photo-opened.png --shape cross --size 5x5", runOpen);
const Command kClose("close", "morphology", "[IMAGE [OUT]]", 1, OutputKind::Image,
                     "closing: dilation, then erosion with the same element", kText,
                     {kShape, kSize, kAnchor, kStripOption},
                     "derivi close photo.png photo-closed.png --size 15x15", runClose);

}  // namespace
}  // namespace derivi
