// derivi pyramid: a Gaussian pyramid of an image, grey or colour. Each level
// halves the previous one (or doubles it with --up); the levels are written
// as OUTDIR/level0.png (the input) .. levelN.png, and all of them side by
// side, top-aligned on black, as OUTDIR/pyramid.png.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"
#include "image_io.h"

namespace derivi {
namespace {

// Largest side a level up may reach, to keep the files and memory sane.
constexpr int kMaxUpSide = 8192;

// strtol skips leading whitespace, so " 4" passes, but "4x" and "" are rejected by the end-pointer
// and empty checks. Out-of-range text saturates and so fails the 1 to 16 test.
int parseLevels(const std::string& text) {
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || n < 1 || n > 16) {
    throw UsageError("--levels takes a number from 1 to 16");
  }
  return static_cast<int>(n);
}

// Erases only the first occurrence of `flag`.
bool takeFlag(Args& args, const std::string& flag) {
  const auto it = std::find(args.begin(), args.end(), flag);
  if (it == args.end()) return false;
  args.erase(it);
  return true;
}

// A level down drops a last odd row or column first: the level needs even
// sizes.
Image evenCrop(const Image& image) {
  // Clearing the lowest bit rounds each side down to even: 641 becomes 640, and 480 stays 480.
  const int w = image.width & ~1, h = image.height & ~1;
  // An image that is already even is returned as a copy without touching any rows.
  if (w == image.width && h == image.height) return image;
  Image out = makeImage(w, h, image.channels);
  for (int y = 0; y < h; ++y) {
    // Copies the first `out.step()` bytes of each source row, which drops an odd last column. The
    // loop stops at `h`, which drops an odd last row.
    std::memcpy(out.data() + static_cast<size_t>(y) * out.step(),
                image.data() + static_cast<size_t>(y) * image.step(),
                static_cast<size_t>(out.step()));
  }
  return out;
}

// Crops and then halves each side: 641x481 becomes 640x480, then 320x240. The scratch buffer size
// is asked of the library for the cropped width, the 8-bit type and the channel count before the
// filter runs.
Image levelDown(const Image& in) {
  const Image src = evenCrop(in);
  Image dst = makeImage(src.width / 2, src.height / 2, src.channels);
  int size = 0;
  require(ruxiPyrDownGetBufSize_Gauss5x5(src.width, ruxType8u, src.channels, &size),
          "ruxiPyrDownGetBufSize_Gauss5x5");
  std::vector<Rux8u> buffer(static_cast<size_t>(size));
  const RuxiSize roi{src.width, src.height};
  // Three channels take the C3 call, and any other count takes the C1 call.
  if (src.channels == 3) {
    require(ruxiPyrDown_Gauss5x5_8u_C3R(src.data(), src.step(), dst.data(), dst.step(), roi,
                                        buffer.data()),
            "ruxiPyrDown_Gauss5x5_8u_C3R");
  } else {
    require(ruxiPyrDown_Gauss5x5_8u_C1R(src.data(), src.step(), dst.data(), dst.step(), roi,
                                        buffer.data()),
            "ruxiPyrDown_Gauss5x5_8u_C1R");
  }
  return dst;
}

// Doubles each side (320x240 becomes 640x480), with a library-sized scratch buffer as in
// levelDown.
Image levelUp(const Image& src) {
  Image dst = makeImage(2 * src.width, 2 * src.height, src.channels);
  int size = 0;
  require(ruxiPyrUpGetBufSize_Gauss5x5(src.width, ruxType8u, src.channels, &size),
          "ruxiPyrUpGetBufSize_Gauss5x5");
  std::vector<Rux8u> buffer(static_cast<size_t>(size));
  const RuxiSize roi{src.width, src.height};
  if (src.channels == 3) {
    require(ruxiPyrUp_Gauss5x5_8u_C3R(src.data(), src.step(), dst.data(), dst.step(), roi,
                                      buffer.data()),
            "ruxiPyrUp_Gauss5x5_8u_C3R");
  } else {
    require(ruxiPyrUp_Gauss5x5_8u_C1R(src.data(), src.step(), dst.data(), dst.step(), roi,
                                      buffer.data()),
            "ruxiPyrUp_Gauss5x5_8u_C1R");
  }
  return dst;
}

// The result is the sum of the widths by the largest height. `levels` must not be empty because of
// `front()`, and every level is copied with the first level's channel count.
Image sideBySide(const std::vector<Image>& levels) {
  int width = 0, height = 0;
  for (const Image& level : levels) {
    width += level.width;
    height = std::max(height, level.height);
  }
  const int channels = levels.front().channels;
  Image out = makeImage(width, height, channels);
  // Zero-filling leaves the area below the shorter levels black.
  std::fill(out.pixels.begin(), out.pixels.end(), 0);
  int x = 0;
  for (const Image& level : levels) {
    for (int y = 0; y < level.height; ++y) {
      // `x` counts pixels, so multiplying by `channels` turns it into a byte offset within the
      // row.
      std::memcpy(out.data() + static_cast<size_t>(y) * out.step() +
                      static_cast<size_t>(x) * channels,
                  level.data() + static_cast<size_t>(y) * level.step(),
                  static_cast<size_t>(level.step()));
    }
    x += level.width;
  }
  return out;
}

int runPyramid(const Args& given) {
  Args args = given;
  const bool up = takeFlag(args, "--up");
  // Defaults to 2 levels with `--up` and 4 otherwise.
  const int levels = parseLevels(takeOption(args, "--levels", up ? "2" : "4"));
  if (args.size() != 2) throw UsageError("expects IMAGE OUTDIR");
  const std::filesystem::path outDir = args[1];
  // Also succeeds when the folder already exists.
  std::filesystem::create_directories(outDir);

  std::vector<Image> pyramid{readImage(args[0])};
  for (int i = 1; i <= levels; ++i) {
    // `last` is evaluated into levelUp or levelDown before push_back can reallocate the vector,
    // and it is bound again on each pass.
    const Image& last = pyramid.back();
    // Stops before any doubling that would pass kMaxUpSide. For example, 5000x3000 would need
    // 10000 > 8192, so no level is added.
    if (up && 2 * std::max(last.width, last.height) > kMaxUpSide) {
      std::printf("stopping before level %d: it would exceed %d pixels a side\n", i,
                  kMaxUpSide);
      break;
    }
    // A side of 1 cannot be cropped to a positive even size, so levelDown is never reached with
    // one.
    if (!up && (last.width < 2 || last.height < 2)) {
      std::printf("stopping before level %d: the image is too small\n", i);
      break;
    }
    pyramid.push_back(up ? levelUp(last) : levelDown(last));
  }
  // level0 is the input exactly as read, followed by each level that was made.
  for (size_t i = 0; i < pyramid.size(); ++i) {
    const std::string name = (outDir / ("level" + std::to_string(i) + ".png")).string();
    writeImage(name, pyramid[i]);
    std::printf("wrote %s (%dx%d)\n", name.c_str(), pyramid[i].width, pyramid[i].height);
  }
  const std::string combined = (outDir / "pyramid.png").string();
  const Image all = sideBySide(pyramid);
  writeImage(combined, all);
  std::printf("wrote %s (%dx%d)\n", combined.c_str(), all.width, all.height);
  return 0;
}

const Command kPyramid("pyramid", "IMAGE OUTDIR [--levels N] [--up]",
                       "Gaussian pyramid levels down (or up) as PNG files", runPyramid);

}  // namespace
}  // namespace derivi
