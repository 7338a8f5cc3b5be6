// SPDX-License-Identifier: BSD-3-Clause
// Images of the derivi tool: 8-bit grey or RGB, rows back to back, read from
// and written to PNG and binary PGM/PPM files.
//
// Pixels arrive as stored or are converted exactly, never silently: no gamma
// and no compositing. 16-bit samples, and PGM/PPM samples with a maxval M
// other than 255, become round(v * 255 / M); grey of 1, 2 or 4 bits is scaled
// the same way; palettes are expanded to RGB; alpha (and a PNG's transparent
// colour) is dropped. The reader lists what it converted, and the load
// functions print it as one note.
#ifndef DERIVI_IMAGE_IO_H_
#define DERIVI_IMAGE_IO_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace derivi {

class OutputFile;

struct Image {
  int width = 0;
  int height = 0;
  int channels = 1;  // 1 grey, 3 RGB
  std::vector<uint8_t> pixels;

  int step() const { return width * channels; }
  uint8_t* data() { return pixels.data(); }
  const uint8_t* data() const { return pixels.data(); }
  uint8_t* row(int y) { return pixels.data() + static_cast<ptrdiff_t>(y) * step(); }
  const uint8_t* row(int y) const { return pixels.data() + static_cast<ptrdiff_t>(y) * step(); }
};

Image makeImage(int width, int height, int channels);

// Largest side the tool reads: keeps width x height x channels far from
// overflowing an int step.
constexpr int kMaxSide = 1 << 15;

// Reads an image row block by row block, holding only what one PNG row or
// one block needs (an interlaced PNG is decoded whole on opening, and cannot
// be streamed). The format is decided by the file's first bytes. The name
// kSample reads the embedded sample photograph.
class ImageReader {
 public:
  explicit ImageReader(const std::string& path, bool streaming = false);
  ~ImageReader();
  ImageReader(const ImageReader&) = delete;
  ImageReader& operator=(const ImageReader&) = delete;

  int width() const;
  int height() const;
  int channels() const;  // 1 or 3 after conversion
  int step() const { return width() * channels(); }
  // What was converted, e.g. {"16-bit samples scaled to 8 bits as round(v *
  // 255 / 65535)", "alpha dropped"}; empty when the pixels are as stored.
  const std::vector<std::string>& conversions() const;
  // Reads the next `rows` rows into `dst`, rows back to back.
  void read(uint8_t* dst, int rows);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Reads a whole image and prints what was converted as one note.
Image loadImage(const std::string& path);
// The same, turned grey (RGB by BT.601 luma weights, which the note says).
Image loadGrey(const std::string& path);

// Grey frames of one size, for the commands over frame sequences; with no
// names, `sampleCount` frames of the sample with a bright square sliding 6
// pixels from frame to frame.
std::vector<Image> loadFrames(const std::vector<std::string>& paths, int sampleCount);

// The note about what was converted in reading `path`, printed when there is
// something to say (`grey`: RGB turned grey as well).
void noteConversions(const std::string& path, const ImageReader& reader, bool grey);

// RGB to grey by BT.601 luma weights in fixed point, rounded.
void greyRow(const uint8_t* rgb, uint8_t* grey, int width);
Image toGrey(const Image& image);

// Writes an image into an output file row block by row block, as PNG, or as
// PGM (grey) / PPM (RGB) when the output's name ends in .pgm or .ppm.
class ImageWriter {
 public:
  ImageWriter(OutputFile& out, int width, int height, int channels);
  ~ImageWriter();
  ImageWriter(const ImageWriter&) = delete;
  ImageWriter& operator=(const ImageWriter&) = delete;

  // Appends `rows` rows of width x channels bytes, `step` bytes apart.
  void write(const uint8_t* src, int rows, ptrdiff_t step);
  // Ends the image once every row is written; the file is then ready to be
  // committed.
  void finish();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

void writeImage(OutputFile& out, const Image& image);
// Writes the image to `path` through a temporary file, and prints
// "wrote PATH (WxH)".
void saveImage(const std::string& path, const Image& image);

}  // namespace derivi

#endif  // DERIVI_IMAGE_IO_H_
