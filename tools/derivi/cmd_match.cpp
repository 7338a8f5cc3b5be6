// derivi match: slides a template over an image and writes the score of every
// placement as a grey picture, brightest where the match is best, and prints
// the best placement. With no template it cuts one from the image (the
// sample photograph when no image is given either), so the demo shows the
// cut being found where it came from.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"
#include "image_io.h"

namespace derivi {
namespace {

using MatchFn = RuxStatus (*)(const Rux8u*, int, RuxiSize, const Rux8u*, int, RuxiSize, Rux32f*,
                              int, Rux8u*);
using SizeFn = RuxStatus (*)(RuxiSize, RuxiSize, int, int*);

// Ties a --measure name to its library matcher, the matcher's name for error messages and its
// buffer-size query.
struct Measure {
  const char* option;
  const char* function;
  MatchFn match;
  SizeFn bufferSize;
  bool lowIsBest;  // squared differences: 0 is a perfect match
};

// Only the two sqdiff entries score best when low; the other four score best when high.
const Measure kMeasures[] = {
    {"sqdiff", "ruxiMatchTemplate_SqDiff_8u32f_C1R", ruxiMatchTemplate_SqDiff_8u32f_C1R,
     ruxiMatchTemplateGetBufSize_SqDiff, true},
    {"sqdiff-normed", "ruxiMatchTemplate_SqDiffNormed_8u32f_C1R",
     ruxiMatchTemplate_SqDiffNormed_8u32f_C1R, ruxiMatchTemplateGetBufSize_SqDiffNormed, true},
    {"corr", "ruxiMatchTemplate_Corr_8u32f_C1R", ruxiMatchTemplate_Corr_8u32f_C1R,
     ruxiMatchTemplateGetBufSize_Corr, false},
    {"corr-normed", "ruxiMatchTemplate_CorrNormed_8u32f_C1R",
     ruxiMatchTemplate_CorrNormed_8u32f_C1R, ruxiMatchTemplateGetBufSize_CorrNormed, false},
    {"coeff", "ruxiMatchTemplate_Coeff_8u32f_C1R", ruxiMatchTemplate_Coeff_8u32f_C1R,
     ruxiMatchTemplateGetBufSize_Coeff, false},
    {"coeff-normed", "ruxiMatchTemplate_CoeffNormed_8u32f_C1R",
     ruxiMatchTemplate_CoeffNormed_8u32f_C1R, ruxiMatchTemplateGetBufSize_CoeffNormed, false},
};

// Returns a reference into the static table, so it stays valid for the whole run; an unknown name
// throws UsageError listing the choices.
const Measure& measureNamed(const std::string& name) {
  for (const Measure& m : kMeasures) {
    if (name == m.option) return m;
  }
  throw UsageError("unknown measure '" + name +
                   "' (sqdiff, sqdiff-normed, corr, corr-normed, coeff, coeff-normed)");
}

// Copies a width x height block starting at (x0, y0), one byte per pixel, row by row through step;
// the caller must keep the block inside image.
Image crop(const Image& image, int x0, int y0, int width, int height) {
  Image out = makeImage(width, height, 1);
  for (int y = 0; y < height; ++y) {
    std::copy_n(image.data() + static_cast<size_t>(y0 + y) * image.step() + x0, width,
                out.data() + static_cast<size_t>(y) * out.step());
  }
  return out;
}

int runMatch(const Args& given) {
  Args args = given;
  const Measure& measure = measureNamed(takeOption(args, "--measure", "coeff-normed"));
  Image image, tpl;
  std::string out = "match.png";
  bool cut = false;
  int cutX = 0, cutY = 0;
  if (args.size() == 3) {
    image = toGrey(readImage(args[0]));
    tpl = toGrey(readImage(args[1]));
    out = args[2];
  } else if (args.size() <= 2) {
    // With two arguments the first is the image; with one or none the sample is used, and a single
    // argument is OUT.
    image = toGrey(args.size() == 2 ? readImage(args[0]) : sampleImage());
    if (!args.empty()) out = args.back();
    // A square from right of the centre, small enough to leave room to slide.
    const int side = std::max(1, std::min({48, image.width / 4, image.height / 4}));
    cutX = image.width * 5 / 8 - side / 2;
    cutY = image.height * 3 / 8 - side / 2;
    tpl = crop(image, cutX, cutY, side, side);
    cut = true;
  } else {
    throw UsageError("expects IMAGE TPL OUT, IMAGE OUT, or just OUT");
  }
  // Checked before the score size is computed, where a larger template would give zero or negative
  // dimensions.
  if (tpl.width > image.width || tpl.height > image.height) {
    throw std::runtime_error("the template (" + std::to_string(tpl.width) + "x" +
                             std::to_string(tpl.height) + ") is larger than the image (" +
                             std::to_string(image.width) + "x" + std::to_string(image.height) +
                             ")");
  }

  const RuxiSize imageSize{image.width, image.height}, tplSize{tpl.width, tpl.height};
  // One score per placement: a 640x480 image and a 48x48 template give 593x433 scores.
  const int outW = image.width - tpl.width + 1, outH = image.height - tpl.height + 1;
  int bufferSize = 0;
  require(measure.bufferSize(imageSize, tplSize, ruxType8u, &bufferSize),
          "ruxiMatchTemplateGetBufSize");
  std::vector<Rux8u> buffer(static_cast<size_t>(bufferSize));
  std::vector<Rux32f> scores(static_cast<size_t>(outW) * outH);
  require(measure.match(image.data(), image.step(), imageSize, tpl.data(), tpl.step(), tplSize,
                        scores.data(), outW * 4, buffer.data()),
          measure.function);

  const auto [lowest, highest] = std::minmax_element(scores.begin(), scores.end());
  // minmax_element returns the first smallest and the last largest element, so ties pick the
  // earliest placement for squared differences and the latest otherwise.
  const size_t best = static_cast<size_t>((measure.lowIsBest ? lowest : highest) - scores.begin());
  const double range = static_cast<double>(*highest) - *lowest;
  Image picture = makeImage(outW, outH, 1);
  for (size_t i = 0; i < scores.size(); ++i) {
    // Scores are stretched to 0..1; when all are equal the level is 1, which the flip below turns
    // into black for squared differences.
    double level = range > 0 ? (static_cast<double>(scores[i]) - *lowest) / range : 1.0;
    if (measure.lowIsBest) level = 1.0 - level;
    // Adding 0.5 before the truncating cast rounds to nearest: level 0.5 gives 128.
    picture.pixels[i] = static_cast<uint8_t>(level * 255.0 + 0.5);
  }
  writeImage(out, picture);
  std::printf("wrote %s (%dx%d), %s scores\n", out.c_str(), outW, outH, measure.option);
  if (cut) {
    std::printf("template  %dx%d cut at (%d, %d)\n", tpl.width, tpl.height, cutX, cutY);
  }
  // The flat index splits into x = best % outW and y = best / outW: with outW 593, index 92884 is
  // (376, 156), the cut position from the example above.
  std::printf("best      (%d, %d) score %g\n", static_cast<int>(best % outW),
              static_cast<int>(best / outW), static_cast<double>(scores[best]));
  return 0;
}

const Command kMatch("match", "[IMAGE [TPL]] [OUT] [--measure M]",
                     "template matching: score map and best placement", runMatch);

}  // namespace
}  // namespace derivi
