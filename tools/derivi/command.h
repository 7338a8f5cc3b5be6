// SPDX-License-Identifier: BSD-3-Clause
// Subcommands of the derivi tool. Each file under commands/ registers its
// family's subcommands through static Command objects, so adding one touches
// no other file. A Command describes its positional arguments and options
// once; the parser, the same-file checks and `--help` all read that
// description.
#ifndef DERIVI_COMMAND_H_
#define DERIVI_COMMAND_H_

#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "derivi6.h"

namespace derivi {

class Invocation;

enum class OptionKind {
  Switch,       // present or not
  Value,        // takes a value
  InputImage,   // takes the name of an image that is read
  OutputImage,  // takes the name of an image that is written
  OutputFile,   // takes the name of a file (not an image) that is written
};

struct Option {
  const char* name;  // "--ksize"
  OptionKind kind;
  const char* placeholder;  // "K" in "--ksize K"; unused by switches
  const char* help;         // what it sets, its allowed values and default
  bool required = false;
};

// What the positional arguments are: up to `maxInputs` inputs (`kFrames`:
// any number, the output then comes with --out), then the output when the
// command writes one. With no positional argument at all the one input is
// the embedded sample.
constexpr int kFrames = -1;
enum class OutputKind { None, Image, Folder };

struct Command {
  const char* name;
  const char* family;  // the library family, for `derivi help`
  const char* usage;   // positional arguments, e.g. "[IMAGE [OUT]]"
  int maxInputs;
  OutputKind output;
  const char* summary;      // one line
  std::string description;  // what it computes, its border rule and saturation
  std::vector<Option> options;
  const char* example;
  int (*run)(const Invocation&);

  Command(const char* name, const char* family, const char* usage, int maxInputs, OutputKind output,
          const char* summary, std::string description, std::initializer_list<Option> options,
          const char* example, int (*run)(const Invocation&));

  const Option* option(const std::string& name) const;
};

const std::vector<const Command*>& commands();
const Command* findCommand(const std::string& name);

// `derivi help` and `derivi CMD --help`.
void printOverview(std::FILE* out);
void printHelp(std::FILE* out, const Command& command);
// "derivi fill [IMAGE [OUT]] --seed X,Y --value V [options]".
std::string usageLine(const Command& command);

// A wrong command line, or an option value that the operation refuses: main
// prints the message and where to find the usage, and exits 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A failure of the input or of the operation: main prints it and exits 1.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The name of a library status with its number, e.g. "ruxStatusBadSize, -6".
std::string statusName(RuxStatus status);

// A status the caller can blame on something the user typed (an option:
// `usage`, or an input), with the message that names it.
struct Fault {
  RuxStatus status;
  std::string message;
  bool usage = true;
};

// Returns when the call succeeded. Otherwise throws the matching fault's
// message (a UsageError for an option, else a Failure), or a Failure naming
// the function; each ends with the status name, for those who look it up.
void require(RuxStatus status, const char* function, std::initializer_list<Fault> faults = {});

// A line on standard error that is neither an error nor output, e.g. what was
// converted on reading an image.
void note(const std::string& text);
// The subcommand running, for the prefix of notes and errors.
void setCurrentCommand(const char* name);

}  // namespace derivi

#endif  // DERIVI_COMMAND_H_
