// PNG (through libpng's simplified API, or row by row through its
// row-wise interface) and binary PGM/PPM input and output.
#include "image_io.h"

#include <png.h>

#include <cstddef>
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

void greyRow(const uint8_t* rgb, uint8_t* grey, int width) {
  for (int i = 0; i < width; ++i) {
    const uint8_t* p = rgb + 3 * static_cast<ptrdiff_t>(i);
    // ITU-R BT.601 luma in fixed point, rounded.
    grey[i] = static_cast<uint8_t>((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
  }
}

Image toGrey(const Image& image) {
  if (image.channels == 1) return image;
  Image grey = makeImage(image.width, image.height, 1);
  for (int y = 0; y < image.height; ++y) {
    greyRow(image.data() + static_cast<ptrdiff_t>(y) * image.step(),
            grey.data() + static_cast<ptrdiff_t>(y) * grey.step(), image.width);
  }
  return grey;
}

namespace {

// libpng reports errors through this function, which keeps the message in
// the reader's or writer's buffer and jumps back to the setjmp of the call
// that failed.
void pngError(png_structp png, png_const_charp message) {
  auto* buffer = static_cast<char*>(png_get_error_ptr(png));
  std::snprintf(buffer, kPngErrorSize, "%s", message);
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

}  // namespace

RowReader::RowReader(const std::string& path) : path_(path) {
  if (endsWith(path, ".pgm") || endsWith(path, ".ppm")) {
    pnm_.open(path, std::ios::binary);
    if (!pnm_) throw std::runtime_error(path + ": cannot open");
    std::string magic;
    pnm_ >> magic;
    if (magic != "P5" && magic != "P6") {
      throw std::runtime_error(path + ": not a binary PGM (P5) or PPM (P6) file");
    }
    width_ = readPnmNumber(pnm_, path);
    height_ = readPnmNumber(pnm_, path);
    if (readPnmNumber(pnm_, path) > 255) {
      throw std::runtime_error(path + ": only 8-bit PGM/PPM is supported");
    }
    pnm_.get();
    channels_ = magic == "P6" ? 3 : 1;
    return;
  }
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) throw std::runtime_error(path + ": cannot open");
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, error_, pngError, pngWarning);
  info_ = png_ ? png_create_info_struct(png_) : nullptr;
  if (!info_) {
    close();
    throw std::runtime_error(path + ": out of memory");
  }
  if (setjmp(png_jmpbuf(png_))) {
    close();
    throw std::runtime_error(path + ": " + error_);
  }
  png_init_io(png_, file_);
  png_read_info(png_, info_);
  const int depth = png_get_bit_depth(png_, info_);
  const int type = png_get_color_type(png_, info_);
  const bool plain = depth == 8 && (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_RGB) &&
                     png_get_interlace_type(png_, info_) == PNG_INTERLACE_NONE &&
                     !png_get_valid(png_, info_, PNG_INFO_tRNS);
  // A gamma other than sRGB's would be converted by the whole-image reader.
  png_fixed_point gamma = 0;
  const bool srgbGamma = !png_get_gAMA_fixed(png_, info_, &gamma) ||
                         png_get_valid(png_, info_, PNG_INFO_sRGB) ||
                         (gamma >= 45000 && gamma <= 46000);
  const png_uint_32 width = png_get_image_width(png_, info_);
  const png_uint_32 height = png_get_image_height(png_, info_);
  if (!plain || !srgbGamma || width > kMaxSide || height > kMaxSide) {
    close();
    throw std::runtime_error(path + ": streaming reads 8-bit grey or RGB PNG files without "
                             "transparency, interlacing or a non-sRGB gamma, of at most " +
                             std::to_string(kMaxSide) + " pixels a side; convert it first");
  }
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  channels_ = type == PNG_COLOR_TYPE_RGB ? 3 : 1;
}

RowReader::~RowReader() { close(); }

void RowReader::close() {
  if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  png_ = nullptr;
  info_ = nullptr;
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void RowReader::read(uint8_t* dst, int rows) {
  if (rows < 0 || rows > height_ - done_) {
    throw std::runtime_error(path_ + ": read past the last row");
  }
  const ptrdiff_t step = this->step();
  if (!png_) {
    pnm_.read(reinterpret_cast<char*>(dst), static_cast<std::streamsize>(rows * step));
    if (!pnm_) throw std::runtime_error(path_ + ": file ends early");
  } else {
    if (setjmp(png_jmpbuf(png_))) throw std::runtime_error(path_ + ": " + error_);
    for (int y = 0; y < rows; ++y) png_read_row(png_, dst + y * step, nullptr);
  }
  done_ += rows;
}

RowWriter::RowWriter(const std::string& path, int width, int height, int channels)
    : path_(path), width_(width), height_(height), channels_(channels) {
  if (endsWith(path, ".pgm") || endsWith(path, ".ppm")) {
    pnm_.open(path, std::ios::binary);
    pnm_ << (channels == 3 ? "P6" : "P5") << "\n" << width << " " << height << "\n255\n";
    if (!pnm_) throw std::runtime_error(path + ": cannot write");
    return;
  }
  if (!endsWith(path, ".png")) {
    throw std::runtime_error(path + ": output must end in .png, .pgm or .ppm");
  }
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) throw std::runtime_error(path + ": cannot write");
  png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, error_, pngError, pngWarning);
  info_ = png_ ? png_create_info_struct(png_) : nullptr;
  if (!info_) {
    close();
    throw std::runtime_error(path + ": out of memory");
  }
  if (setjmp(png_jmpbuf(png_))) {
    close();
    throw std::runtime_error(path + ": " + error_);
  }
  png_init_io(png_, file_);
  png_set_IHDR(png_, info_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB(png_, info_, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png_, info_);
}

RowWriter::~RowWriter() { close(); }

void RowWriter::close() {
  if (png_) png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
  png_ = nullptr;
  info_ = nullptr;
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void RowWriter::write(const uint8_t* src, int rows, int step) {
  if (rows < 0 || rows > height_ - done_) {
    throw std::runtime_error(path_ + ": more rows than the image has");
  }
  if (!png_) {
    for (int y = 0; y < rows; ++y) {
      pnm_.write(reinterpret_cast<const char*>(src + static_cast<ptrdiff_t>(y) * step),
                 static_cast<std::streamsize>(width_) * channels_);
    }
    if (!pnm_) throw std::runtime_error(path_ + ": cannot write");
  } else {
    if (setjmp(png_jmpbuf(png_))) throw std::runtime_error(path_ + ": " + error_);
    for (int y = 0; y < rows; ++y) png_write_row(png_, src + static_cast<ptrdiff_t>(y) * step);
  }
  done_ += rows;
}

void RowWriter::finish() {
  if (done_ != height_) throw std::runtime_error(path_ + ": not every row was written");
  if (!png_) {
    pnm_.close();
    if (!pnm_) throw std::runtime_error(path_ + ": cannot write");
    return;
  }
  if (setjmp(png_jmpbuf(png_))) throw std::runtime_error(path_ + ": " + error_);
  png_write_end(png_, nullptr);
  png_destroy_write_struct(&png_, &info_);
  png_ = nullptr;
  info_ = nullptr;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed) throw std::runtime_error(path_ + ": cannot write");
}

}  // namespace derivi
