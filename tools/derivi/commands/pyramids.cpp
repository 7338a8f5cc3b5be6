// SPDX-License-Identifier: BSD-3-Clause
// derivi pyramid: a Gaussian pyramid of an image, grey or colour. Each level
// halves the previous one (or doubles it with --up); the levels are written
// as OUTDIR/level0.png (the input) .. levelN.png, and all of them side by
// side, top-aligned on black, as OUTDIR/pyramid.png.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"
#include "files.h"
#include "image_io.h"
#include "options.h"

namespace derivi {
namespace {

// Largest side a level up may reach, to keep the files and memory sane.
constexpr int kMaxUpSide = 8192;
// The upper bound accepted for --levels.
constexpr int kMaxLevels = 16;

// A level down drops a last odd row or column first: the level needs even
// sizes.
Image evenCrop(const Image& image) {
  // Clearing the lowest bit rounds each side down to even: 101x64 becomes 100x64.
  const int w = image.width & ~1, h = image.height & ~1;
  // Already even: the image is returned as it is, with no cropped copy.
  if (w == image.width && h == image.height) return image;
  Image out = makeImage(w, h, image.channels);
  for (int y = 0; y < h; ++y)
    std::memcpy(out.row(y), image.row(y), static_cast<size_t>(out.step()));
  return out;
}

Image levelDown(const Image& in) {
  const Image src = evenCrop(in);
  // Half of the even-cropped size: 101x64 gives 50x32.
  Image dst = makeImage(src.width / 2, src.height / 2, src.channels);
  int size = 0;
  // The work buffer is sized from the source width and channel count before the call.
  require(ruxiPyrDownGetBufSize_Gauss5x5(src.width, ruxType8u, src.channels, &size),
          "ruxiPyrDownGetBufSize_Gauss5x5");
  std::vector<Rux8u> buffer(static_cast<size_t>(size));
  const RuxiSize roi{src.width, src.height};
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

Image levelUp(const Image& src) {
  // Exactly twice each side: 50x32 gives 100x64.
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

Image sideBySide(const std::vector<Image>& levels) {
  // The width is the sum of the level widths and the height is the tallest level: 512x384, 256x192
  // and 128x96 give 896x384.
  int width = 0, height = 0;
  for (const Image& level : levels) {
    width += level.width;
    height = std::max(height, level.height);
  }
  // The first level's channel count serves for all levels, since levelDown and levelUp keep the
  // channel count of their input.
  const int channels = levels.front().channels;
  Image out = makeImage(width, height, channels);
  int x = 0;
  for (const Image& level : levels) {
    for (int y = 0; y < level.height; ++y) {
      // Each level starts at row 0, so shorter levels are top-aligned. The column offset is scaled
      // by channels to give a byte offset.
      std::memcpy(out.row(y) + static_cast<size_t>(x) * channels, level.row(y),
                  static_cast<size_t>(level.step()));
    }
    x += level.width;
  }
  return out;
}

// The folder of the levels, created for this run when it did not exist and
// removed again if the run fails before anything is written into it.
class OutFolder {
 public:
  explicit OutFolder(const std::filesystem::path& path) : path_(path) {
    std::error_code error;
    // create_directory returns false for a folder that already exists, so only a folder made by
    // this run is marked created.
    created_ = std::filesystem::create_directory(path_, error);
    if (error) throw Failure("cannot create the folder " + path_.string() + ": " + error.message());
  }
  ~OutFolder() {
    std::error_code error;
    // Only a folder made by this run and not kept is removed. Errors are swallowed, and
    // std::filesystem::remove does not delete a folder that is not empty.
    if (created_ && !kept_) std::filesystem::remove(path_, error);
  }
  // Called after the outputs are committed, so a failure before then removes a newly made folder.
  void keep() { kept_ = true; }

 private:
  std::filesystem::path path_;
  bool created_ = false, kept_ = false;
};

int runPyramid(const Invocation& inv) {
  const bool up = inv.has("--up");
  // The defaults are 4 levels down or 2 up, and any value given must be 1 to 16.
  const int levels = inv.integer("--levels", up ? 2 : 4, 1, kMaxLevels);
  const std::filesystem::path outDir = inv.out;
  std::error_code error;
  // The error_code overloads report problems instead of throwing, so a path that cannot be
  // inspected passes these checks.
  if (std::filesystem::exists(outDir, error) && !std::filesystem::is_directory(outDir, error)) {
    throw UsageError(inv.out + " exists and is not a folder");
  }
  // A bare name such as "levels" has an empty parent, so the current folder is checked.
  const std::string parent = outDir.parent_path().empty() ? "." : outDir.parent_path().string();
  if (!std::filesystem::is_directory(parent, error)) {
    throw UsageError("cannot write " + inv.out + ": there is no folder " + parent);
  }
  auto levelName = [&](int i) {
    return (outDir / ("level" + std::to_string(i) + ".png")).string();
  };
  const std::string combined = (outDir / "pyramid.png").string();
  std::vector<std::string> files;
  // Lists level0 to levelN for the requested count, plus pyramid.png, so every name is checked
  // before any work is done, even if the loop later stops early.
  for (int i = 0; i <= levels; ++i) files.push_back(levelName(i));
  files.push_back(combined);
  checkOutputs(inv.inputFiles(), files, true);

  std::vector<Image> pyramid{loadImage(inv.inputs.front())};
  for (int i = 1; i <= levels; ++i) {
    const Image& last = pyramid.back();
    // Up from a 3000-pixel side gives 6000 and continues; from 5000 it would be 10000, which is
    // over 8192, so the loop stops.
    if (up && 2 * std::max(last.width, last.height) > kMaxUpSide) {
      std::printf("stopping before level %d: it would exceed %d pixels a side\n", i, kMaxUpSide);
      break;
    }
    // A side under 2 would crop to 0 and halve to nothing, so the pyramid ends there.
    if (!up && (last.width < 2 || last.height < 2)) {
      std::printf("stopping before level %d: the image is too small\n", i);
      break;
    }
    pyramid.push_back(up ? levelUp(last) : levelDown(last));
  }
  const Image all = sideBySide(pyramid);

  // The folder is made only after every level is computed, so a failure while computing leaves no
  // new folder behind.
  OutFolder folder(outDir);
  std::vector<std::unique_ptr<OutputFile>> outputs;
  // Runs one step past the last level; that extra pass writes the side-by-side picture to
  // pyramid.png.
  for (size_t i = 0; i <= pyramid.size(); ++i) {
    const bool last = i == pyramid.size();
    outputs.push_back(
        std::make_unique<OutputFile>(last ? combined : levelName(static_cast<int>(i))));
    writeImage(*outputs.back(), last ? all : pyramid[i]);
  }
  std::vector<OutputFile*> written;
  for (const auto& out : outputs) written.push_back(out.get());
  // Every file is written before any is committed, and they are committed together.
  commitAll(written);
  folder.keep();
  // Paths and sizes are printed only after the commit and keep, using the same index as the
  // writing loop.
  for (size_t i = 0; i <= pyramid.size(); ++i) {
    const Image& image = i == pyramid.size() ? all : pyramid[i];
    std::printf("wrote %s (%s)\n", outputs[i]->path().c_str(),
                dims(image.width, image.height).c_str());
  }
  return 0;
}

const Command kPyramid(
    "pyramid", "pyramids", "[IMAGE [OUTDIR]]", 1, OutputKind::Folder,
    "Gaussian pyramid: levels down (or up) as OUTDIR/level0.png .. levelN.png and "
    "OUTDIR/pyramid.png",
    "Grey and RGB images keep their channels. A level down smooths with the 5 x 5 kernel "
    "(1 4 6 4 1)^2 / 256 and keeps every second pixel of every second row (a last odd row or "
    "column is dropped first); a level up doubles the image, smoothing with 4 times that "
    "kernel. Borders are reflected. level0.png is the input; pyramid.png shows the levels side "
    "by side. OUTDIR is created when it does not exist.",
    {{"--levels", OptionKind::Value, "N",
      "levels after the input, 1 to 16 (default 4 down, 2 up); fewer when a level would get "
      "smaller than 1 pixel or, up, larger than 8192 pixels a side"},
     {"--up", OptionKind::Switch, "", "levels up instead of down (default: down)"}},
    "derivi pyramid photo.png photo-levels --levels 3", runPyramid);

}  // namespace
}  // namespace derivi
