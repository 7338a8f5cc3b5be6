// PNG (through libpng's simplified API) and binary PGM/PPM input and output.
#include "image_io.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

extern "C" const unsigned char derivi_sample_png[];
extern "C" const size_t derivi_sample_png_size;

namespace derivi {
namespace {

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Largest image the tool accepts: keeps width x height x channels far from
// overflowing an int step.
constexpr int kMaxSide = 1 << 15;

Image finishPng(png_image& png, const std::string& what) {
  const bool colour = (png.format & PNG_FORMAT_FLAG_COLOR) != 0;
  png.format = colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  if (png.width == 0 || png.height == 0 || png.width > kMaxSide ||
      png.height > kMaxSide) {
    png_image_free(&png);
    throw std::runtime_error(what + ": unsupported image size");
  }
  Image image = makeImage(static_cast<int>(png.width),
                          static_cast<int>(png.height), colour ? 3 : 1);
  if (!png_image_finish_read(&png, nullptr, image.data(), image.step(), nullptr)) {
    const std::string message = png.message;
    png_image_free(&png);
    throw std::runtime_error(what + ": " + message);
  }
  return image;
}

Image readPng(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    throw std::runtime_error(path + ": " + png.message);
  }
  return finishPng(png, path);
}

// Reads the next header number of a PNM file, skipping comments.
int readPnmNumber(std::istream& in, const std::string& path) {
  in >> std::ws;
  while (in.peek() == '#') {
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    in >> std::ws;
  }
  long value = -1;
  if (!(in >> value) || value < 1 || value > kMaxSide) {
    throw std::runtime_error(path + ": bad PGM/PPM header");
  }
  return static_cast<int>(value);
}

Image readPnm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  std::string magic;
  in >> magic;
  if (magic != "P5" && magic != "P6") {
    throw std::runtime_error(path + ": not a binary PGM (P5) or PPM (P6) file");
  }
  const int width = readPnmNumber(in, path);
  const int height = readPnmNumber(in, path);
  const int maxval = readPnmNumber(in, path);
  if (maxval > 255) throw std::runtime_error(path + ": only 8-bit PGM/PPM is supported");
  in.get();  // the single whitespace byte after the header
  Image image = makeImage(width, height, magic == "P6" ? 3 : 1);
  in.read(reinterpret_cast<char*>(image.data()),
          static_cast<std::streamsize>(image.pixels.size()));
  if (!in) throw std::runtime_error(path + ": file ends early");
  return image;
}

}  // namespace

Image makeImage(int width, int height, int channels) {
  Image image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.pixels.assign(static_cast<size_t>(width) * height * channels, 0);
  return image;
}

Image sampleImage() {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, derivi_sample_png, derivi_sample_png_size)) {
    throw std::runtime_error(std::string("embedded sample: ") + png.message);
  }
  return finishPng(png, "embedded sample");
}

Image readImage(const std::string& path) {
  if (path == "sample") return sampleImage();
  if (endsWith(path, ".pgm") || endsWith(path, ".ppm")) return readPnm(path);
  return readPng(path);
}

void writeImage(const std::string& path, const Image& image) {
  if (endsWith(path, ".pgm") || endsWith(path, ".ppm")) {
    std::ofstream out(path, std::ios::binary);
    out << (image.channels == 3 ? "P6" : "P5") << "\n"
        << image.width << " " << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.pixels.size()));
    if (!out) throw std::runtime_error(path + ": cannot write");
    return;
  }
  if (!endsWith(path, ".png")) {
    throw std::runtime_error(path + ": output must end in .png, .pgm or .ppm");
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = image.channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.data(), image.step(), nullptr)) {
    throw std::runtime_error(path + ": " + png.message);
  }
}

Image toGrey(const Image& image) {
  if (image.channels == 1) return image;
  Image grey = makeImage(image.width, image.height, 1);
  for (size_t i = 0; i < grey.pixels.size(); ++i) {
    const uint8_t* p = &image.pixels[i * 3];
    // ITU-R BT.601 luma in fixed point, rounded.
    grey.pixels[i] = static_cast<uint8_t>((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
  }
  return grey;
}

}  // namespace derivi
