// SPDX-License-Identifier: BSD-3-Clause
#include "command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace derivi {
namespace {

// A function-local static is built on first use, so Command objects constructed during static
// initialisation in other files can register whatever the file order.
std::vector<const Command*>& registry() {
  static std::vector<const Command*> all;
  return all;
}

// Stays null until setCurrentCommand is called, and note then leaves the name out.
const char* gCurrentCommand = nullptr;

// The library's families in the order of its header, with the heading that
// `derivi help` gives each.
struct Family {
  const char* name;
  const char* heading;
};
// printOverview walks this table in order. A command whose family is not listed here never appears
// in the overview.
constexpr Family kFamilies[] = {
    {"library", "the library"},
    {"absdiff", "absolute difference"},
    {"accumulators", "accumulators"},
    {"statistics", "statistics"},
    {"norms", "norms"},
    {"filters", "filters"},
    {"features", "features"},
    {"morphology", "morphology"},
    {"distance_fill", "distance transform and flood fill"},
    {"pyramids", "pyramids"},
    {"matching", "template matching"},
    {"motion_geometry", "motion and geometry"},
};

constexpr int kWidth = 78;

// Prints `text` from column `indent` on, broken between words so that no
// line passes kWidth; `column` is where the cursor stands.
void wrap(std::FILE* out, const std::string& text, int indent, int column) {
  // Splits on single spaces, so two spaces in a row yield an empty word that still gets a
  // separating space.
  size_t at = 0;
  bool lineStart = true;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    // Steps past the space. After the last word `end` equals the size, so `at` becomes size + 1
    // and the loop ends.
    at = end + 1;
    // Only breaks after the first word of a line, so a word longer than kWidth is still printed
    // whole on a line of its own.
    if (!lineStart && column + 1 + static_cast<int>(word.size()) > kWidth) {
      std::fprintf(out, "\n%*s", indent, "");
      column = indent;
      lineStart = true;
    }
    if (!lineStart) {
      std::fputc(' ', out);
      ++column;
    }
    std::fputs(word.c_str(), out);
    column += static_cast<int>(word.size());
    lineStart = false;
  }
  // Always ends the paragraph with a newline, and empty text prints just that newline.
  std::fputc('\n', out);
}

}  // namespace

// Appends each required option with its placeholder, and adds " [options]" once if any option is
// optional. For example, "blur" with usage "[IMAGE] [OUT]" and one optional option gives "derivi
// blur [IMAGE] [OUT] [options]".
std::string usageLine(const Command& c) {
  std::string line = std::string("derivi ") + c.name;
  if (*c.usage) line += std::string(" ") + c.usage;
  bool optional = false;
  for (const Option& o : c.options) {
    if (o.required) {
      line += std::string(" ") + o.name + " " + o.placeholder;
    } else {
      optional = true;
    }
  }
  return optional ? line + " [options]" : line;
}

namespace {

// What every command that reads and writes images does with its file names.
std::string filesParagraph(const Command& c) {
  // Empty when the command takes no inputs and has no output. printHelp then skips the paragraph.
  std::string text;
  if (c.maxInputs != 0) {
    text =
        "Inputs are PNG, PGM or PPM files, told apart by their first bytes; the word `sample` "
        "stands for the embedded photograph";
    // For kFrames, the sentence about `sample` being the default input is left out.
    text += c.maxInputs == kFrames ? ". " : ", which is also the input when none is given. ";
  }
  if (c.output == OutputKind::Image) {
    text += std::string(
                "The output is PNG, PGM or PPM by its extension (in any case). Without "
                "an output name the result goes to the first input's name with `.") +
            c.name + ".png` in the current folder (`sample." + c.name +
            ".png` for the sample), and the command fails rather than replace an existing file "
            "of that name. ";
  } else if (c.output == OutputKind::Folder) {
    text += std::string("Without OUTDIR the folder is the input's name with `.") + c.name +
            "` in the current folder, which must not exist yet. ";
  }
  if (c.output != OutputKind::None) {
    text +=
        "No output may be one of the inputs, by any name; each is written whole under a "
        "temporary name and replaces an existing file only when the command succeeds.";
  }
  return text;
}

}  // namespace

// Inserts `this` at the upper bound by strcmp order, so the registry stays sorted by name. A
// duplicate name lands after the existing entry, and findCommand returns the earlier one.
Command::Command(const char* name_, const char* family_, const char* usage_, int maxInputs_,
                 OutputKind output_, const char* summary_, std::string description_,
                 std::initializer_list<Option> options_, const char* example_,
                 int (*run_)(const Invocation&))
    : name(name_),
      family(family_),
      usage(usage_),
      maxInputs(maxInputs_),
      output(output_),
      summary(summary_),
      description(std::move(description_)),
      options(options_),
      example(example_),
      run(run_) {
  auto& all = registry();
  all.insert(std::upper_bound(all.begin(), all.end(), this,
                              [](const Command* a, const Command* b) {
                                return std::strcmp(a->name, b->name) < 0;
                              }),
             this);
}

// Linear exact match on the flag text, returning nullptr when nothing matches.
const Option* Command::option(const std::string& flag) const {
  for (const Option& o : options) {
    if (flag == o.name) return &o;
  }
  return nullptr;
}

const std::vector<const Command*>& commands() { return registry(); }

// Returns the first command with that name in sorted order, or nullptr when none has it.
const Command* findCommand(const std::string& name) {
  for (const Command* c : registry()) {
    if (name == c->name) return c;
  }
  return nullptr;
}

void printOverview(std::FILE* out) {
  std::fprintf(out,
               "usage: derivi COMMAND [INPUT...] [OUTPUT] [options]\n"
               "       derivi COMMAND --help   (or derivi help COMMAND): its options and an "
               "example\n");
  // A heading is printed only before a family's first command, so families without commands print
  // nothing.
  for (const Family& f : kFamilies) {
    bool heading = false;
    for (const Command* c : registry()) {
      if (std::strcmp(c->family, f.name) != 0) continue;
      if (!heading) std::fprintf(out, "\n%s:\n", f.heading);
      heading = true;
      // Two spaces plus a 12-wide name put the summary at column 14, which is the indent and
      // column passed to wrap.
      std::fprintf(out, "  %-12s", c->name);
      wrap(out, c->summary, 14, 14);
    }
  }
  std::fputc('\n', out);
  wrap(out,
       "Arguments: the inputs first, then the output. A lone argument is an input, and the "
       "output then gets a name derived from it in the current folder (photo.png -> "
       "photo.sobel.png), which never replaces an existing file. The word `sample` is the "
       "embedded photograph (tools/sample/camera.png), also used when no input is given; a file "
       "named sample is ./sample.",
       0, 0);
  std::fputc('\n', out);
  wrap(out,
       "Images: PNG, PGM and PPM (binary), recognised by their first bytes. Pixels are read as "
       "stored, with no gamma and no compositing; what does not fit 8-bit grey or RGB is "
       "converted exactly and a note on standard error says so: 16-bit and PGM/PPM samples with "
       "a maxval M other than 255 become round(v * 255 / M), grey of 1, 2 or 4 bits is scaled "
       "likewise, palettes are expanded, alpha is dropped.",
       0, 0);
  std::fputc('\n', out);
  wrap(out,
       "Exit status: 0 success, 1 failure of an input or of the operation, 2 a wrong command "
       "line or option value.",
       0, 0);
}

void printHelp(std::FILE* out, const Command& c) {
  std::fprintf(out, "usage: %s\n\n", usageLine(c).c_str());
  wrap(out, c.summary, 0, 0);
  if (!c.description.empty()) {
    std::fputc('\n', out);
    wrap(out, c.description, 0, 0);
  }
  const std::string files = filesParagraph(c);
  if (!files.empty()) {
    std::fputc('\n', out);
    wrap(out, files, 0, 0);
  }
  std::fprintf(out, "\noptions:\n");
  // Starts from the width of "-h, --help" (10) and widens to the longest option head. With a
  // longest head of "--levels N" (10), indent is 14 and each head is padded to 12 after two
  // spaces.
  size_t column = std::strlen("-h, --help");
  for (const Option& o : c.options) {
    // A Switch shows no placeholder, so its width is the name alone.
    const size_t width =
        std::strlen(o.name) + (o.kind == OptionKind::Switch ? 0 : 1 + std::strlen(o.placeholder));
    column = std::max(column, width);
  }
  const int indent = static_cast<int>(column) + 4;
  for (const Option& o : c.options) {
    std::string head = o.name;
    if (o.kind != OptionKind::Switch) head += std::string(" ") + o.placeholder;
    std::fprintf(out, "  %-*s", indent - 2, head.c_str());
    wrap(out, o.help, indent, indent);
  }
  std::fprintf(out, "  %-*s", indent - 2, "-h, --help");
  wrap(out, "print this help", indent, indent);
  std::fprintf(out, "\nexample:\n  %s\n", c.example);
}

// Gives "name, number" for a known status, and "unknown status N" for any other value.
std::string statusName(RuxStatus status) {
  struct Named {
    RuxStatus status;
    const char* name;
  };
  static const Named kNames[] = {
      {ruxStatusOk, "ruxStatusOk"},
      {ruxStatusNoOperation, "ruxStatusNoOperation"},
      {ruxStatusError, "ruxStatusError"},
      {ruxStatusBadArg, "ruxStatusBadArg"},
      {ruxStatusBadSize, "ruxStatusBadSize"},
      {ruxStatusNullPtr, "ruxStatusNullPtr"},
      {ruxStatusNoMemory, "ruxStatusNoMemory"},
      {ruxStatusOutOfRange, "ruxStatusOutOfRange"},
      {ruxStatusUnsupported, "ruxStatusUnsupported"},
      {ruxStatusBadStep, "ruxStatusBadStep"},
      {ruxStatusStateMismatch, "ruxStatusStateMismatch"},
      {ruxStatusBadCoi, "ruxStatusBadCoi"},
      {ruxStatusBadChannels, "ruxStatusBadChannels"},
      {ruxStatusStepNotAligned, "ruxStatusStepNotAligned"},
  };
  for (const Named& n : kNames) {
    if (n.status == status) return std::string(n.name) + ", " + std::to_string(status);
  }
  return "unknown status " + std::to_string(status);
}

// An ok status returns at once. Otherwise the first Fault with the same status decides, by its
// `usage` field, between a UsageError and a Failure carrying its own message. With no match, a
// Failure names `function`.
void require(RuxStatus status, const char* function, std::initializer_list<Fault> faults) {
  if (status == ruxStatusOk) return;
  for (const Fault& f : faults) {
    if (f.status != status) continue;
    const std::string message = f.message + " (" + statusName(status) + ")";
    if (f.usage) throw UsageError(message);
    throw Failure(message);
  }
  throw Failure(std::string(function) + " failed (" + statusName(status) + ")");
}

// Every later call to note is prefixed with this name.
void setCurrentCommand(const char* name) { gCurrentCommand = name; }

// Writes to standard error as "derivi NAME: text", or as "derivi: text" when no command is set.
void note(const std::string& text) {
  std::fprintf(stderr, "derivi%s%s: %s\n", gCurrentCommand ? " " : "",
               gCurrentCommand ? gCurrentCommand : "", text.c_str());
}

}  // namespace derivi
