// SPDX-License-Identifier: BSD-3-Clause
// derivi match: slides a template over an image and writes the score of every
// placement as a grey picture, brightest where the match is best, and prints
// the best placement. Without --template it cuts one from the image, so the
// demo shows the cut being found where it came from.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"
#include "image_io.h"
#include "options.h"

namespace derivi {
namespace {

using MatchFn = RuxStatus (*)(const Rux8u*, int, RuxiSize, const Rux8u*, int, RuxiSize, Rux32f*,
                              int, Rux8u*);
using SizeFn = RuxStatus (*)(RuxiSize, RuxiSize, int, int*);

// One row of the measure table: the option word, the library function's name for error messages,
// the match function, the function that sizes its work buffer, and whether the lowest score is the
// best one.
struct Measure {
  const char* option;
  const char* function;
  MatchFn match;
  SizeFn bufferSize;
  bool lowIsBest;  // squared differences: 0 is a perfect match
};

// Keep the rows in the order of the word list that runMatch gives to --measure, since the index
// that inv.keyword returns picks the row here.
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

// Copies `width` bytes per row, so it is only right for one-channel images. It does no bounds
// checks, so the caller must keep the rectangle inside the image.
Image crop(const Image& image, int x0, int y0, int width, int height) {
  Image out = makeImage(width, height, 1);
  for (int y = 0; y < height; ++y) std::copy_n(image.row(y0 + y) + x0, width, out.row(y));
  return out;
}

int runMatch(const Invocation& inv) {
  const Measure& measure = kMeasures[inv.keyword(
      "--measure", "coeff-normed",
      {"sqdiff", "sqdiff-normed", "corr", "corr-normed", "coeff", "coeff-normed"})];
  const Image image = loadGrey(inv.inputs[0]);
  Image tpl;
  const std::string tplPath = inv.text("--template");
  const bool cut = tplPath.empty();
  int cutX = 0, cutY = 0;
  if (cut) {
    // A square from right of the centre, small enough to leave room to slide.
    const int side = std::max(1, std::min({48, image.width / 4, image.height / 4}));
    // With the side at most a quarter of the width, the cut ends by 5/8 + 1/8 = 3/4 of the width,
    // so it stays inside the image.
    cutX = image.width * 5 / 8 - side / 2;
    cutY = image.height * 3 / 8 - side / 2;
    tpl = crop(image, cutX, cutY, side, side);
  } else {
    tpl = loadGrey(tplPath);
  }

  const RuxiSize imageSize{image.width, image.height}, tplSize{tpl.width, tpl.height};
  // Passed to both require calls so that the library's bad-size status is reported with both files
  // and their sizes.
  const Fault larger{ruxStatusBadSize,
                     "the template " + tplPath + " (" + dims(tpl.width, tpl.height) +
                         ") is larger than the image " + inv.inputs[0] + " (" +
                         dims(image.width, image.height) + ")",
                     false};
  int bufferSize = 0;
  // The buffer size is asked for, and its status checked, before outW and outH are used; a
  // template larger than the image would make them zero or negative.
  require(measure.bufferSize(imageSize, tplSize, ruxType8u, &bufferSize),
          "ruxiMatchTemplateGetBufSize", {larger});
  // One score per placement: a 640-wide image and a 48-wide template give 593 placements across.
  const int outW = image.width - tpl.width + 1, outH = image.height - tpl.height + 1;
  std::vector<Rux8u> buffer(static_cast<size_t>(bufferSize));
  std::vector<Rux32f> scores(static_cast<size_t>(outW) * outH);
  // The score stride is in bytes: outW floats of 4 bytes each, with rows packed.
  require(measure.match(image.data(), image.step(), imageSize, tpl.data(), tpl.step(), tplSize,
                        scores.data(), outW * 4, buffer.data()),
          measure.function, {larger});

  // std::minmax_element yields the first smallest and the last largest element. So ties go to the
  // first placement in row order for the sqdiff measures and to the last one for the others.
  const auto [lowest, highest] = std::minmax_element(scores.begin(), scores.end());
  const size_t best = static_cast<size_t>((measure.lowIsBest ? lowest : highest) - scores.begin());
  // When every score is equal, the range is 0 and every level becomes 1.0: the picture is white,
  // or black after the inversion for the sqdiff measures.
  const double range = static_cast<double>(*highest) - *lowest;
  Image picture = makeImage(outW, outH, 1);
  for (size_t i = 0; i < scores.size(); ++i) {
    // For example, lowest 0.2, highest 1.0 and score 0.6 give level 0.5, which is stored as 0.5 *
    // 255 + 0.5 = 128.
    double level = range > 0 ? (static_cast<double>(scores[i]) - *lowest) / range : 1.0;
    if (measure.lowIsBest) level = 1.0 - level;
    picture.pixels[i] = static_cast<uint8_t>(level * 255.0 + 0.5);
  }
  saveImage(inv.out, picture);
  std::printf("%s scores\n", measure.option);
  if (cut) std::printf("template  %dx%d cut at (%d, %d)\n", tpl.width, tpl.height, cutX, cutY);
  // The flat index splits into x = best % outW and y = best / outW; best 1200 with outW 593 is
  // (14, 2).
  std::printf("best      (%d, %d) score %g\n", static_cast<int>(best % outW),
              static_cast<int>(best / outW), static_cast<double>(scores[best]));
  return 0;
}

const Command kMatch(
    "match", "matching", "[IMAGE [OUT]]", 1, OutputKind::Image,
    "template matching: the score of every placement as a picture, and the best placement",
    "Images are read as grey (RGB turned grey by BT.601 luma). Without --template a square of up "
    "to "
    "48 pixels is cut from the image right of its centre and matched back. Result (x, y) "
    "belongs to the template's top-left pixel on image pixel (x, y); the picture is brightest "
    "at the best score (lowest for the sqdiff measures).",
    {{"--template", OptionKind::InputImage, "TPL",
      "the template, at most as large as the image (default: a square cut from the image)"},
     {"--measure", OptionKind::Value, "M",
      "sqdiff, sqdiff-normed, corr, corr-normed, coeff or coeff-normed (default coeff-normed)"}},
    "derivi match photo.png photo-match.png --template face.png --measure sqdiff", runMatch);

}  // namespace
}  // namespace derivi
