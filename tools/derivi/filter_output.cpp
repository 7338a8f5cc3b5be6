#include "filter_output.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace derivi {

FilterIo takeFilterIo(Args& args, const std::string& defaultOut) {
  FilterIo io;
  io.raw = takeOption(args, "--raw", "");
  for (const std::string& a : args) {
    if (a.size() > 1 && a[0] == '-' && a[1] == '-') throw UsageError("unknown option " + a);
  }
  if (args.size() > 2) throw UsageError("expects [IMAGE] [OUT]");
  io.source = toGrey(args.size() == 2 ? readImage(args[0]) : sampleImage());
  io.out = args.empty() ? defaultOut : args.back();
  return io;
}

int takeIntOption(Args& args, const std::string& flag, int fallback) {
  const std::string text = takeOption(args, flag, "");
  if (text.empty()) return fallback;
  char* end = nullptr;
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
  s.values.assign(static_cast<size_t>(width) * height, 0);
  return s;
}

void writeSigned16(const FilterIo& io, const Signed16& result, const std::string& what) {
  int largest = 0;
  for (int16_t v : result.values) largest = std::max(largest, std::abs(int{v}));
  Image picture = makeImage(result.width, result.height, 1);
  for (size_t i = 0; i < result.values.size(); ++i) {
    const int magnitude = std::abs(int{result.values[i]});
    picture.pixels[i] = static_cast<uint8_t>(largest == 0 ? 0 : (magnitude * 255 + largest / 2) / largest);
  }
  writeImage(io.out, picture);
  std::printf("%s: wrote %s (%dx%d, |value| scaled, largest %d -> 255)\n", what.c_str(),
              io.out.c_str(), result.width, result.height, largest);
  if (!io.raw.empty()) {
    std::ofstream raw(io.raw, std::ios::binary);
    for (int16_t v : result.values) {
      const unsigned char bytes[2] = {static_cast<unsigned char>(v & 0xFF),
                                      static_cast<unsigned char>((v >> 8) & 0xFF)};
      raw.write(reinterpret_cast<const char*>(bytes), 2);
    }
    if (!raw) throw std::runtime_error("cannot write " + io.raw);
    std::printf("%s: wrote %s (%dx%d signed 16-bit little-endian, rows back to back)\n",
                what.c_str(), io.raw.c_str(), result.width, result.height);
  }
}

void runStrips(StripFilter filter, const char* name, RuxiConvState* state,
               const Image& source, Signed16& result, int stripRows) {
  if (stripRows < 0) throw UsageError("--strip needs a row count >= 0");
  const int height = source.height;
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
    const int mode = in == 0 ? ruxStripFirst : (in + rows == height ? ruxStripLast : ruxStripMiddle);
    RuxiSize roi{source.width, rows};
    require(filter(source.data() + static_cast<ptrdiff_t>(in) * source.step(), source.step(),
                   result.data() + static_cast<ptrdiff_t>(out) * result.width, result.step(), &roi,
                   state, mode),
            name);
    in += rows;
    out += roi.height;
  }
}

}  // namespace derivi
