// SPDX-License-Identifier: BSD-3-Clause
// PNG through libpng's row interface (asking for no transformation that
// changes a value other than the exact expansions below), and binary PGM/PPM.
//
// libpng reports errors by longjmp: every libpng call runs inside a small
// function with its own setjmp and no C++ object that needs destroying, which
// returns false on error; the caller then throws.
#include "image_io.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "command.h"
#include "files.h"
#include "options.h"

// The embedded sample's bytes and length, read from memory when the path equals kSample instead of
// opening a file.
extern "C" const unsigned char derivi_sample_png[];
extern "C" const size_t derivi_sample_png_size;

namespace derivi {

Image makeImage(int width, int height, int channels) {
  Image image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.pixels.assign(static_cast<size_t>(width) * height * channels, 0);
  return image;
}

// Weights sum to 1000 and +500 rounds to nearest, so white stays 255 (255500 / 1000); for example
// (255, 0, 0) gives (76245 + 500) / 1000 = 76.
void greyRow(const uint8_t* rgb, uint8_t* grey, int width) {
  for (int i = 0; i < width; ++i) {
    const uint8_t* p = rgb + 3 * static_cast<ptrdiff_t>(i);
    grey[i] = static_cast<uint8_t>((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
  }
}

Image toGrey(const Image& image) {
  // Grey input is returned as a copy, so callers always get an image they own.
  if (image.channels == 1) return image;
  Image grey = makeImage(image.width, image.height, 1);
  for (int y = 0; y < image.height; ++y) greyRow(image.row(y), grey.row(y), image.width);
  return grey;
}

namespace {

constexpr int kMessageSize = 256;
// The eight-byte PNG signature; the constructor matches its first two bytes to choose the format,
// then the remaining six.
constexpr png_byte kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// round(v * 255 / maxval), halves up.
inline uint8_t scaleSample(unsigned v, unsigned maxval) {
  // Equals floor(v * 255 / maxval + 1/2) in integers; for example v = 512, maxval = 1023 gives
  // (261120 + 1023) / 2046 = 128, and v = 65535 with maxval 65535 gives 255. Needs maxval >= 1,
  // which openPnm and the PNG path ensure.
  return static_cast<uint8_t>((510u * v + maxval) / (2u * maxval));
}

}  // namespace

struct ImageReader::Impl {
  std::string path;
  // `done` counts rows already handed out by read(); error messages and the interlaced row offset
  // both use it.
  int width = 0, height = 0, channels = 1, done = 0;
  std::vector<std::string> converted;

  std::FILE* file = nullptr;  // a file, or the embedded sample in memory
  const uint8_t* memory = nullptr;
  size_t memorySize = 0, memoryAt = 0;

  // Rows as the file holds them (after libpng's exact expansions): depth 8
  // or 16 bits, 1 to 4 channels (grey, grey+alpha, RGB, RGBA).
  int rawChannels = 1, rawDepth = 8;
  size_t rawRowBytes = 0;
  // Sized in openPng or openPnm: one row for streaming, or every row when an interlaced PNG is
  // decoded on opening.
  std::vector<uint8_t> raw;  // one row, or every row of an interlaced PNG
  bool whole = false;        // `raw` holds every row

  png_structp png = nullptr;
  png_infop info = nullptr;
  char error[kMessageSize] = "";
  // The PNG's own layout, before libpng's expansions.
  int fileType = 0, fileDepth = 8;
  bool fileTransparent = false;

  unsigned maxval = 255;  // PGM/PPM

  ~Impl() {
    // Passing info only when it was created lets a half-built reader, failed between the two
    // create calls, still be released.
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (file) std::fclose(file);
  }

  // Gives the same short-count contract for a file and for the embedded buffer, so a short count
  // means the data ended early in both cases.
  size_t readBytes(void* dst, size_t n) {
    if (file) return std::fread(dst, 1, n, file);
    const size_t take = std::min(n, memorySize - memoryAt);
    std::memcpy(dst, memory + memoryAt, take);
    memoryAt += take;
    return take;
  }

  [[noreturn]] void fail(const std::string& what) const { throw Failure(path + ": " + what); }
  [[noreturn]] void endsEarly() const {
    // fread returns short on both end of file and error; ferror separates a real read error, whose
    // errno text is reported, from a truncated file.
    if (file && std::ferror(file)) fail(std::string("cannot read: ") + std::strerror(errno));
    fail("the file ends early, at row " + std::to_string(done) + " of " + std::to_string(height));
  }

  void openPng();
  void openPnm(char kind);
  void convertRow(const uint8_t* src, uint8_t* dst) const;
};

namespace {

// The error buffer is the Impl's `error` array, registered as libpng's error pointer; the message
// is copied there before the longjmp back to the wrapper's setjmp, which returns false so the
// caller can throw.
void pngError(png_structp png, png_const_charp message) {
  auto* buffer = static_cast<char*>(png_get_error_ptr(png));
  std::snprintf(buffer, kMessageSize, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop reading.
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep data, size_t length) {
  auto* r = static_cast<ImageReader::Impl*>(png_get_io_ptr(png));
  // This exact text is what read() compares against to report a truncated PNG through endsEarly.
  if (r->readBytes(data, length) != length) png_error(png, "the file ends early");
}

bool pngReadHeader(ImageReader::Impl* r) {
  if (setjmp(png_jmpbuf(r->png))) return false;
  png_set_read_fn(r->png, r, pngRead);
  // The constructor has already consumed the eight signature bytes through readBytes, so libpng is
  // told not to expect them.
  png_set_sig_bytes(r->png, 8);
  png_read_info(r->png, r->info);
  r->fileType = png_get_color_type(r->png, r->info);
  r->fileDepth = png_get_bit_depth(r->png, r->info);
  r->fileTransparent = png_get_valid(r->png, r->info, PNG_INFO_tRNS) != 0;
  if (r->fileType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r->png);
  if (r->fileType == PNG_COLOR_TYPE_GRAY && r->fileDepth < 8) {
    png_set_expand_gray_1_2_4_to_8(r->png);
  }
  if (png_get_interlace_type(r->png, r->info) != PNG_INTERLACE_NONE) {
    png_set_interlace_handling(r->png);
  }
  // Must follow the expansion requests so that the channels, depth and row bytes read back in
  // openPng describe the expanded rows; 16-bit depth is not stripped here and stays 16.
  png_read_update_info(r->png, r->info);
  return true;
}

bool pngReadRow(ImageReader::Impl* r, uint8_t* row) {
  if (setjmp(png_jmpbuf(r->png))) return false;
  png_read_row(r->png, row, nullptr);
  return true;
}

bool pngReadImage(ImageReader::Impl* r, png_bytepp rows) {
  if (setjmp(png_jmpbuf(r->png))) return false;
  png_read_image(r->png, rows);
  return true;
}

}  // namespace

void ImageReader::Impl::openPng() {
  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, pngError, pngWarning);
  info = png ? png_create_info_struct(png) : nullptr;
  if (!info) fail("out of memory");
  if (!pngReadHeader(this)) fail(error);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // Checked on the unsigned values before the casts to int below.
  if (w > kMaxSide || h > kMaxSide) {
    fail(dims(static_cast<int>(w), static_cast<int>(h)) + " is larger than the " +
         std::to_string(kMaxSide) + " pixels a side that derivi reads");
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);

  // The recorded conversion notes use the file's own type and depth, saved before
  // png_read_update_info changed what info reports.
  const int type = fileType, depth = fileDepth;
  const bool transparent = fileTransparent;
  if (type == PNG_COLOR_TYPE_PALETTE) {
    converted.push_back("palette expanded to RGB");
    if (transparent) converted.push_back("palette transparency dropped");
  } else if (transparent) {
    converted.push_back("transparent colour ignored");
  }
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) {
    converted.push_back(std::to_string(depth) + "-bit grey scaled to 8 bits as v * 255 / " +
                        std::to_string((1 << depth) - 1));
  }
  if (depth == 16) converted.push_back("16-bit samples scaled to 8 bits as round(v * 255 / 65535)");
  if (type & PNG_COLOR_MASK_ALPHA) converted.push_back("alpha dropped");

  rawChannels = png_get_channels(png, info);
  rawDepth = png_get_bit_depth(png, info);
  rawRowBytes = png_get_rowbytes(png, info);
  // Raw channel counts 3 and 4 keep three channels and 1 and 2 keep one; convertRow then drops the
  // trailing alpha by copying only the first `channels` samples of each pixel.
  channels = rawChannels >= 3 ? 3 : 1;
  // Guards convertRow's fixed stride of rawChannels * rawDepth / 8 bytes per pixel against any
  // layout the expansions did not produce.
  if ((rawDepth != 8 && rawDepth != 16) || rawChannels < 1 || rawChannels > 4 ||
      rawRowBytes != static_cast<size_t>(width) * rawChannels * (rawDepth / 8)) {
    fail("unexpected PNG layout after expansion");
  }
  whole = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  raw.resize(rawRowBytes * (whole ? static_cast<size_t>(height) : 1));
}

void ImageReader::Impl::openPnm(char kind) {
  // Header numbers: decimal, separated by whitespace and # comments, then
  // exactly one whitespace byte before the samples. A comment may follow a
  // number directly; it ends at its newline, which then delimits the number.
  auto number = [&](const char* what) {
    int c = 0;
    for (;;) {
      c = std::fgetc(file);
      if (c == '#') {
        while (c != '\n' && c != EOF) c = std::fgetc(file);
      } else if (!std::isspace(c)) {
        break;
      }
    }
    long value = 0;
    int digits = 0;
    // Stops accumulating once the value passes 4 * kMaxSide, so `long` cannot overflow; 1000000 is
    // read whole and rejected by the range check, while 10000000 leaves a digit in `c` and fails
    // as a bad header.
    while (c >= '0' && c <= '9' && value <= kMaxSide * 4L) {
      value = value * 10 + (c - '0');
      ++digits;
      c = std::fgetc(file);
    }
    if (digits > 0 && c == '#') {
      while (c != '\n' && c != EOF) c = std::fgetc(file);
    }
    // Also enforces the single whitespace byte that must end the header, since that byte is
    // consumed here and the samples follow it directly.
    if (digits == 0 || !std::isspace(c)) fail(std::string("bad PGM/PPM header (") + what + ")");
    return value;
  };
  const long w = number("width"), h = number("height"), m = number("maxval");
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
    fail("a size of " + std::to_string(w) + "x" + std::to_string(h) + " is outside 1 to " +
         std::to_string(kMaxSide) + " pixels a side");
  }
  if (m < 1 || m > 65535) fail("maxval " + std::to_string(m) + " is outside 1 to 65535");
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  maxval = static_cast<unsigned>(m);
  channels = rawChannels = kind == '6' ? 3 : 1;
  // Maxval above 255 means two bytes per sample, read big-endian in convertRow.
  rawDepth = maxval > 255 ? 16 : 8;
  rawRowBytes = static_cast<size_t>(width) * rawChannels * (rawDepth / 8);
  // A file shorter than its header promises is refused before any image
  // memory is taken for it (a 20-byte header can promise gigabytes).
  struct stat st;
  const long at = std::ftell(file);
  // Only a regular file has a meaningful size, so pipes and devices skip this check and are caught
  // by the short-read path instead.
  if (::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode) && at >= 0) {
    const long long needed = static_cast<long long>(rawRowBytes) * height;
    const long long held = static_cast<long long>(st.st_size) - at;
    if (held < needed) {
      // Reports how many whole rows the file does hold, e.g. 1000 bytes left with 300-byte rows
      // gives row 3.
      done = static_cast<int>(std::max(held, 0LL) / static_cast<long long>(rawRowBytes));
      endsEarly();
    }
  }
  raw.resize(rawRowBytes);
  if (maxval != 255) {
    converted.push_back("samples scaled from maxval " + std::to_string(maxval) +
                        " to 255 as round(v * 255 / " + std::to_string(maxval) + ")");
  }
}

void ImageReader::Impl::convertRow(const uint8_t* src, uint8_t* dst) const {
  const int keep = channels;  // alpha, the last raw channel of 2 or 4, is dropped
  if (png) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = src + static_cast<ptrdiff_t>(x) * rawChannels * (rawDepth / 8);
      for (int c = 0; c < keep; ++c) {
        dst[x * keep + c] =
            rawDepth == 8 ? p[c] : scaleSample((p[2 * c] << 8) | p[2 * c + 1], 65535);
      }
    }
    return;
  }
  const size_t samples = static_cast<size_t>(width) * channels;
  for (size_t i = 0; i < samples; ++i) {
    const unsigned v = rawDepth == 8 ? src[i] : (src[2 * i] << 8) | src[2 * i + 1];
    // Samples above maxval are refused rather than clipped, since scaling them would exceed 255.
    if (v > maxval) {
      fail("a sample of " + std::to_string(v) + " in row " + std::to_string(done) +
           " is above the maxval " + std::to_string(maxval));
    }
    dst[i] = maxval == 255 ? static_cast<uint8_t>(v) : scaleSample(v, maxval);
  }
}

ImageReader::ImageReader(const std::string& path, bool streaming) : impl_(new Impl) {
  Impl& r = *impl_;
  r.path = path;
  // The sample is read from memory and reported under a descriptive name in messages.
  if (path == kSample) {
    r.path = "the embedded sample";
    r.memory = derivi_sample_png;
    r.memorySize = derivi_sample_png_size;
  } else {
    r.file = std::fopen(path.c_str(), "rb");
    if (!r.file) r.fail(std::string("cannot open: ") + std::strerror(errno));
    struct stat st;
    if (::fstat(::fileno(r.file), &st) == 0 && S_ISDIR(st.st_mode))
      r.fail("a folder, not an image");
  }
  // Zeroed so a one-byte file leaves head[1] at zero and falls through to the final rejection.
  unsigned char head[8] = {0};
  const size_t got = r.readBytes(head, 2);
  if (got == 0) r.fail("the file is empty");
  if (got == 2 && head[0] == 'P' && (head[1] == '5' || head[1] == '6')) {
    // openPnm reads the header with fgetc from `file`, so PGM/PPM input is accepted only from a
    // real file.
    if (!r.file) r.fail("the embedded sample is not a PNG");
    r.openPnm(static_cast<char>(head[1]));
  } else if (got == 2 && head[0] == kPngSignature[0] && head[1] == kPngSignature[1]) {
    if (r.readBytes(head + 2, 6) != 6 || std::memcmp(head, kPngSignature, 8) != 0) {
      r.fail("not a PNG file (its signature is damaged)");
    }
    r.openPng();
  } else if (head[0] == 'P' && got == 2 && head[1] >= '1' && head[1] <= '7') {
    r.fail(std::string("a P") + static_cast<char>(head[1]) +
           " file; derivi reads binary PGM (P5) and PPM (P6), and PNG");
  } else {
    r.fail("not a PNG, PGM or PPM file");
  }
  // An interlaced PNG must be decoded in full before any row is final, so it is read here and
  // read() then only copies rows out of `raw`.
  if (r.whole) {
    if (streaming) {
      r.fail(
          "an interlaced PNG cannot be read row by row: run without --stream, or save it "
          "without interlacing");
    }
    std::vector<png_bytep> rows(static_cast<size_t>(r.height));
    // libpng wants one pointer per row into the single `raw` buffer.
    for (int y = 0; y < r.height; ++y) rows[y] = r.raw.data() + y * r.rawRowBytes;
    if (!pngReadImage(&r, rows.data())) r.fail(r.error);
  }
}

ImageReader::~ImageReader() = default;

int ImageReader::width() const { return impl_->width; }
int ImageReader::height() const { return impl_->height; }
int ImageReader::channels() const { return impl_->channels; }
const std::vector<std::string>& ImageReader::conversions() const { return impl_->converted; }

void ImageReader::read(uint8_t* dst, int rows) {
  Impl& r = *impl_;
  // Rows must come in order and no more than remain; read(dst, 0) is allowed and does nothing.
  if (rows < 0 || rows > r.height - r.done) r.fail("read past the last row");
  const ptrdiff_t step = this->step();
  for (int y = 0; y < rows; ++y, ++r.done) {
    // For non-interlaced input `src` points at the one-row buffer, which the branches below fill
    // before convertRow reads it.
    const uint8_t* src = r.raw.data();
    if (r.whole) {
      src += static_cast<size_t>(r.done) * r.rawRowBytes;
    } else if (r.png) {
      if (!pngReadRow(&r, r.raw.data())) {
        // A truncated stream keeps the same message and file-error check as PGM/PPM input.
        if (std::strcmp(r.error, "the file ends early") == 0) r.endsEarly();
        r.fail(std::string(r.error) + ", at row " + std::to_string(r.done) + " of " +
               std::to_string(r.height));
      }
    } else if (r.readBytes(r.raw.data(), r.rawRowBytes) != r.rawRowBytes) {
      r.endsEarly();
    }
    r.convertRow(src, dst + y * step);
  }
}

void noteConversions(const std::string& path, const ImageReader& reader, bool grey) {
  std::vector<std::string> list = reader.conversions();
  if (grey && reader.channels() == 3) list.push_back("RGB turned grey (BT.601 luma)");
  if (list.empty()) return;
  std::string text =
      (path == kSample ? std::string("the sample") : path) + " read with conversion: ";
  // Conversions are joined into one line with commas, after the path or "the sample".
  for (size_t i = 0; i < list.size(); ++i) text += (i ? ", " : "") + list[i];
  note(text);
}

Image loadImage(const std::string& path) {
  ImageReader reader(path);
  Image image = makeImage(reader.width(), reader.height(), reader.channels());
  reader.read(image.data(), image.height);
  noteConversions(path, reader, false);
  return image;
}

Image loadGrey(const std::string& path) {
  ImageReader reader(path);
  Image image = makeImage(reader.width(), reader.height(), reader.channels());
  reader.read(image.data(), image.height);
  noteConversions(path, reader, true);
  return toGrey(image);
}

std::vector<Image> loadFrames(const std::vector<std::string>& paths, int sampleCount) {
  std::vector<Image> frames;
  if (paths.empty()) {
    // With no paths, frames are copies of the grey sample with a white 60 by 60 square whose left
    // edge is 40 + 6k; for k = 2 it covers columns 52 to 111, clipped to the image.
    const Image base = loadGrey(kSample);
    for (int k = 0; k < sampleCount; ++k) {
      Image f = base;
      const int x0 = 40 + 6 * k, y0 = base.height / 2 - 30;
      for (int y = std::max(y0, 0); y < y0 + 60 && y < f.height; ++y) {
        for (int x = x0; x < x0 + 60 && x < f.width; ++x) f.row(y)[x] = 255;
      }
      frames.push_back(f);
    }
    return frames;
  }
  for (const std::string& path : paths) {
    frames.push_back(loadGrey(path));
    // Each frame is compared with the first after loading, so a size mismatch names the offending
    // path; the first frame is compared with itself.
    const Image& first = frames.front();
    const Image& frame = frames.back();
    if (frame.width != first.width || frame.height != first.height) {
      throw Failure(path + " is " + dims(frame.width, frame.height) + " but the first frame " +
                    paths.front() + " is " + dims(first.width, first.height));
    }
  }
  return frames;
}

struct ImageWriter::Impl {
  OutputFile& out;
  // `done` counts rows written, so finish() can refuse an image with rows missing.
  int width, height, channels, done = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char error[kMessageSize] = "";

  Impl(OutputFile& o, int w, int h, int c) : out(o), width(w), height(h), channels(c) {}
  ~Impl() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
  [[noreturn]] void fail(const std::string& what) const {
    throw Failure("cannot write " + out.path() + ": " + what);
  }
};

namespace {

bool pngWriteHeader(ImageWriter::Impl* w) {
  if (setjmp(png_jmpbuf(w->png))) return false;
  png_init_io(w->png, w->out.stream());
  png_set_IHDR(w->png, w->info, static_cast<png_uint_32>(w->width),
               static_cast<png_uint_32>(w->height), 8,
               w->channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Every PNG written carries an sRGB chunk with perceptual intent.
  png_set_sRGB(w->png, w->info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(w->png, w->info);
  return true;
}

bool pngWriteRows(ImageWriter::Impl* w, const uint8_t* src, int rows, ptrdiff_t step) {
  if (setjmp(png_jmpbuf(w->png))) return false;
  for (int y = 0; y < rows; ++y) png_write_row(w->png, src + y * step);
  return true;
}

bool pngWriteEnd(ImageWriter::Impl* w) {
  if (setjmp(png_jmpbuf(w->png))) return false;
  png_write_end(w->png, nullptr);
  return true;
}

}  // namespace

ImageWriter::ImageWriter(OutputFile& out, int width, int height, int channels)
    : impl_(new Impl(out, width, height, channels)) {
  Impl& w = *impl_;
  // Any name whose extension is not .png gets a binary PGM or PPM header, always with maxval 255
  // and one newline before the samples.
  if (imageExtension(out.path()) != ".png") {
    std::fprintf(out.stream(), "%s\n%d %d\n255\n", channels == 3 ? "P6" : "P5", width, height);
    out.checkWrites();
    return;
  }
  // The same error-capture scheme as the reader: libpng errors land in `error` and become a
  // Failure.
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, w.error, pngError, pngWarning);
  w.info = w.png ? png_create_info_struct(w.png) : nullptr;
  if (!w.info) w.fail("out of memory");
  if (!pngWriteHeader(&w)) w.fail(w.error);
}

ImageWriter::~ImageWriter() = default;

void ImageWriter::write(const uint8_t* src, int rows, ptrdiff_t step) {
  Impl& w = *impl_;
  // Rows beyond the declared height are refused before anything is written.
  if (rows < 0 || rows > w.height - w.done) w.fail("more rows than the image has");
  if (w.png) {
    if (!pngWriteRows(&w, src, rows, step)) w.fail(w.error);
  } else {
    const size_t bytes = static_cast<size_t>(w.width) * w.channels;
    // Only width * channels bytes of each row are written, so `step` may exceed the row size.
    for (int y = 0; y < rows; ++y) std::fwrite(src + y * step, 1, bytes, w.out.stream());
    w.out.checkWrites();
  }
  w.done += rows;
}

void ImageWriter::finish() {
  Impl& w = *impl_;
  if (w.done != w.height) w.fail("not every row was written");
  // PGM/PPM needs no trailer; a PNG needs png_write_end to finish the file.
  if (w.png && !pngWriteEnd(&w)) w.fail(w.error);
  w.out.checkWrites();
}

void writeImage(OutputFile& out, const Image& image) {
  ImageWriter writer(out, image.width, image.height, image.channels);
  writer.write(image.data(), image.height, image.step());
  writer.finish();
}

void saveImage(const std::string& path, const Image& image) {
  OutputFile out(path);
  writeImage(out, image);
  // writeImage has already finished the image, so the file is complete when committed.
  out.commit();
  std::printf("wrote %s (%s)\n", path.c_str(), dims(image.width, image.height).c_str());
}

}  // namespace derivi
