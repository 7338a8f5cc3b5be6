// Images of the derivi tool: 8-bit grey or RGB, rows back to back.
#ifndef DERIVI_IMAGE_IO_H_
#define DERIVI_IMAGE_IO_H_

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <png.h>

namespace derivi {

constexpr int kPngErrorSize = 256;

struct Image {
  int width = 0;
  int height = 0;
  int channels = 1;  // 1 grey, 3 RGB
  std::vector<uint8_t> pixels;

  int step() const { return width * channels; }
  uint8_t* data() { return pixels.data(); }
  const uint8_t* data() const { return pixels.data(); }
};

Image makeImage(int width, int height, int channels);

// Reads a PNG (.png) or binary PGM/PPM (.pgm, .ppm) file. The name
// "sample" gives the embedded sample photograph.
Image readImage(const std::string& path);
// Writes by extension: .png, or .pgm/.ppm.
void writeImage(const std::string& path, const Image& image);
Image sampleImage();
// One grey channel: RGB images are converted with integer luma weights.
Image toGrey(const Image& image);
// The same conversion for `width` RGB pixels.
void greyRow(const uint8_t* rgb, uint8_t* grey, int width);

// Reads an image file row block by row block, holding no more than the rows
// asked for: a PNG of 8-bit grey or RGB pixels that is not interlaced, or a
// binary PGM/PPM. Other PNG layouts are refused (convert them first).
class RowReader {
 public:
  explicit RowReader(const std::string& path);
  ~RowReader();
  RowReader(const RowReader&) = delete;
  RowReader& operator=(const RowReader&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int channels() const { return channels_; }
  int step() const { return width_ * channels_; }
  // Reads the next `rows` rows into `dst`, rows back to back.
  void read(uint8_t* dst, int rows);

 private:
  std::string path_;
  int width_ = 0, height_ = 0, channels_ = 1, done_ = 0;
  std::FILE* file_ = nullptr;  // PNG
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::ifstream pnm_;          // PGM/PPM
  char error_[kPngErrorSize] = "";

  void close();
};

// Writes an image file (.png, .pgm or .ppm) row by row as rows come.
class RowWriter {
 public:
  RowWriter(const std::string& path, int width, int height, int channels);
  ~RowWriter();
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  // Appends `rows` rows of width x channels bytes, `step` bytes apart.
  void write(const uint8_t* src, int rows, int step);
  // Ends the file once every row is written.
  void finish();

 private:
  std::string path_;
  int width_, height_, channels_, done_ = 0;
  std::FILE* file_ = nullptr;  // PNG
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::ofstream pnm_;
  char error_[kPngErrorSize] = "";

  void close();
};

}  // namespace derivi

#endif  // DERIVI_IMAGE_IO_H_
