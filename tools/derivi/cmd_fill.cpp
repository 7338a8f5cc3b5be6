// derivi fill: flood fill of a grey image from a seed pixel, writing the
// filled image and printing the region record. Without --range it fills the
// pixels equal to the seed's value; with --range LO,HI it follows values
// that step down by at most LO and up by at most HI from pixel to pixel.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"
#include "image_io.h"

namespace derivi {
namespace {

// "A,B" as two integers.
void parsePair(const std::string& flag, const std::string& text, int& a, int& b) {
  const size_t comma = text.find(',');
  size_t usedA = 0, usedB = 0;
  try {
    if (comma == std::string::npos) throw UsageError("");
    a = std::stoi(text.substr(0, comma), &usedA);
    b = std::stoi(text.substr(comma + 1), &usedB);
  } catch (const std::exception&) {
    usedA = 0;
  }
  if (usedA == 0 || usedA != comma || usedB != text.size() - comma - 1) {
    throw UsageError(flag + " takes two integers A,B, not '" + text + "'");
  }
}

int parseInt(const std::string& flag, const std::string& text) {
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size()) {
    throw UsageError(flag + " takes an integer, not '" + text + "'");
  }
  return value;
}

int runFill(Args args) {
  const std::string seedText = takeOption(args, "--seed", "");
  const std::string valueText = takeOption(args, "--value", "");
  const std::string connectivity = takeOption(args, "--connectivity", "4");
  const std::string rangeText = takeOption(args, "--range", "");
  if (args.size() != 2) throw UsageError("expects IMAGE OUT");
  if (seedText.empty()) throw UsageError("--seed X,Y is required");
  if (valueText.empty()) throw UsageError("--value V is required");
  if (connectivity != "4" && connectivity != "8") throw UsageError("--connectivity is 4 or 8");
  RuxiPoint seed;
  parsePair("--seed", seedText, seed.x, seed.y);
  const int value = parseInt("--value", valueText);
  const bool eight = connectivity == "8";

  Image image = toGrey(readImage(args[0]));
  const RuxiSize roi{image.width, image.height};
  RuxiFillRegion region{};
  int bufferSize = 0;
  if (rangeText.empty()) {
    require(ruxiFloodFillGetSize(roi, &bufferSize), "ruxiFloodFillGetSize");
    std::vector<uint8_t> buffer(static_cast<size_t>(bufferSize));
    // A seed that already holds the value leaves the record unwritten.
    region.area = 0;
    region.value = value;
    require((eight ? ruxiFloodFill_8Con_8u_C1IR : ruxiFloodFill_4Con_8u_C1IR)(
                image.data(), image.step(), roi, seed, value, &region, buffer.data()),
            eight ? "ruxiFloodFill_8Con_8u_C1IR" : "ruxiFloodFill_4Con_8u_C1IR");
  } else {
    int lo = 0, hi = 0;
    parsePair("--range", rangeText, lo, hi);
    require(ruxiFloodFillGetSize_Grad(roi, &bufferSize), "ruxiFloodFillGetSize_Grad");
    std::vector<uint8_t> buffer(static_cast<size_t>(bufferSize));
    require((eight ? ruxiFloodFill_Grad8Con_8u_C1IR : ruxiFloodFill_Grad4Con_8u_C1IR)(
                image.data(), image.step(), roi, seed, value, lo, hi, &region, buffer.data()),
            eight ? "ruxiFloodFill_Grad8Con_8u_C1IR" : "ruxiFloodFill_Grad4Con_8u_C1IR");
  }
  writeImage(args[1], image);
  if (region.area == 0) std::printf("the seed already holds %d: nothing filled\n", value);
  std::printf("area %.0f value %.0f rect x %d y %d width %d height %d\n", region.area,
              region.value, region.rect.x, region.rect.y, region.rect.width, region.rect.height);
  std::printf("wrote %s (%dx%d)\n", args[1].c_str(), image.width, image.height);
  return 0;
}

int runFillCommand(const Args& args) { return runFill(args); }

const Command kFill("fill",
                    "IMAGE OUT --seed X,Y --value V [--connectivity 4|8 --range LO,HI]",
                    "flood fill from a seed, plain or within a gradient range", runFillCommand);

}  // namespace
}  // namespace derivi
