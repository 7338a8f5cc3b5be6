// SPDX-License-Identifier: BSD-3-Clause
// The one command-line parser of the derivi tool, and the readers of option
// values. Every message names what the user typed.
#ifndef DERIVI_OPTIONS_H_
#define DERIVI_OPTIONS_H_

#include <map>
#include <string>
#include <vector>

#include "command.h"
#include "derivi6.h"

namespace derivi {

// The word that stands for the embedded sample photograph as an input.
constexpr char kSample[] = "sample";

// A parsed command line: inputs, the output, and the options given.
class Invocation {
 public:
  const Command& command;
  // kSample for the sample, which is the input when none is given (a frame
  // list stays empty instead).
  std::vector<std::string> inputs;
  std::string out;  // the output, given or derived; "" when none

  explicit Invocation(const Command& c) : command(c) {}

  bool has(const std::string& flag) const;
  // The value given to the flag, or `fallback`.
  std::string text(const std::string& flag, const std::string& fallback = "") const;

  // Typed values; each throws a UsageError that quotes the flag and value.
  int integer(const std::string& flag, int fallback, int lo, int hi) const;
  // One of the allowed values ("--ksize must be 3, 5 or 7, not 4").
  int choice(const std::string& flag, int fallback, std::initializer_list<int> allowed) const;
  double number(const std::string& flag, double fallback) const;
  // A keyword from `names`; returns its index.
  int keyword(const std::string& flag, const std::string& fallback,
              std::initializer_list<const char*> names) const;
  // "WxH": both at least 1.
  RuxiSize size(const std::string& flag, RuxiSize fallback) const;
  // "X,Y" (also "A,B" pairs).
  RuxiPoint point(const std::string& flag, RuxiPoint fallback) const;

  // Every file the command reads and every file it writes, as typed.
  std::vector<std::string> inputFiles() const;
  std::vector<std::string> outputFiles() const;

 private:
  friend Invocation parseArguments(const Command&, const std::vector<std::string>&);
  std::map<std::string, std::string> given_;
};

// Thrown by parseArguments when -h or --help is among the arguments.
struct HelpRequested {};

// Splits the arguments into inputs, output and options. The output of a
// lone input (or of the sample) is derived from the input's name in the
// current folder, e.g. photo.png -> photo.sobel.png.
Invocation parseArguments(const Command& command, const std::vector<std::string>& args);

// Parsers of option text, for values that do not come from an option flag.
int parseInteger(const std::string& what, const std::string& text, int lo, int hi);
RuxiPoint parsePair(const std::string& what, const std::string& text, char separator);

// "512x512".
std::string dims(int width, int height);

}  // namespace derivi

#endif  // DERIVI_OPTIONS_H_
