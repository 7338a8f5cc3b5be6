// Images of the derivi tool: 8-bit grey or RGB, rows back to back.
#ifndef DERIVI_IMAGE_IO_H_
#define DERIVI_IMAGE_IO_H_

#include <cstdint>
#include <string>
#include <vector>

namespace derivi {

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

}  // namespace derivi

#endif  // DERIVI_IMAGE_IO_H_
