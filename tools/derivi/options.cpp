// SPDX-License-Identifier: BSD-3-Clause
#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "files.h"

namespace derivi {
namespace {

// "a, b or c".
std::string listOf(const std::vector<std::string>& items) {
  // With three items, i=1 adds ", " and i=2 adds " or ", giving "a, b or c"; one item gives just
  // that item, and none gives an empty string.
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " or " : ", ";
    text += items[i];
  }
  return text;
}

bool parseLong(const std::string& text, long* value) {
  // Empty text is refused because strtol would return 0 with nothing consumed, and leading
  // whitespace is refused because strtol would skip it silently.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  // errno is cleared so only an ERANGE from this call counts; trailing text such as "12px" leaves
  // *end not at the terminator and is refused.
  errno = 0;
  *value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

// Integers past this are refused as they are read, so no later arithmetic on
// them can overflow.
constexpr long kLargest = 1000000000;

}  // namespace

std::string dims(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

int parseInteger(const std::string& what, const std::string& text, int lo, int hi) {
  long value = 0;
  // The kLargest bound comes before lo/hi, which keeps the int cast in range. For example, "5"
  // with lo 1 and hi 3 passes the first test and fails the second, giving "must be 1 to 3, not 5".
  if (!parseLong(text, &value) || value < -kLargest || value > kLargest) {
    throw UsageError(what + " takes a whole number, not '" + text + "'");
  }
  if (value < lo || value > hi) {
    throw UsageError(what + " must be " + std::to_string(lo) + " to " + std::to_string(hi) +
                     ", not " + text);
  }
  return static_cast<int>(value);
}

// Splits at the first separator, so "5x5" gives 5 and 5, while "5x" fails because parseLong
// refuses the empty second part. Negative and zero values pass here; the separator only picks
// which form the message shows.
RuxiPoint parsePair(const std::string& what, const std::string& text, char separator) {
  const size_t at = text.find(separator);
  long a = 0, b = 0;
  if (at == std::string::npos || !parseLong(text.substr(0, at), &a) ||
      !parseLong(text.substr(at + 1), &b) || std::labs(a) > kLargest || std::labs(b) > kLargest) {
    const std::string form = separator == 'x' ? "WIDTHxHEIGHT, e.g. 5x5" : "X,Y, e.g. 20,30";
    throw UsageError(what + " takes " + form + ", not '" + text + "'");
  }
  return {static_cast<int>(a), static_cast<int>(b)};
}

bool Invocation::has(const std::string& flag) const { return given_.count(flag) != 0; }

std::string Invocation::text(const std::string& flag, const std::string& fallback) const {
  const auto it = given_.find(flag);
  return it == given_.end() ? fallback : it->second;
}

int Invocation::integer(const std::string& flag, int fallback, int lo, int hi) const {
  return has(flag) ? parseInteger(flag, text(flag), lo, hi) : fallback;
}

int Invocation::choice(const std::string& flag, int fallback,
                       std::initializer_list<int> allowed) const {
  // The value must parse as a whole number equal to one of the allowed values. When it does not,
  // the loop has already collected every allowed value, so the message lists them all.
  if (!has(flag)) return fallback;
  const std::string given = text(flag);
  long value = 0;
  const bool number = parseLong(given, &value);
  std::vector<std::string> names;
  for (int a : allowed) {
    if (number && value == a) return a;
    names.push_back(std::to_string(a));
  }
  throw UsageError(flag + " must be " + listOf(names) + ", not " + given);
}

double Invocation::number(const std::string& flag, double fallback) const {
  if (!has(flag)) return fallback;
  const std::string given = text(flag);
  char* end = nullptr;
  // strtod is skipped on empty text, and given.empty() is tested first, so end is never
  // dereferenced while null; isfinite refuses "inf", "nan" and overflow.
  const double value = given.empty() ? NAN : std::strtod(given.c_str(), &end);
  if (given.empty() || *end != '\0' || !std::isfinite(value) ||
      std::isspace(static_cast<unsigned char>(given[0]))) {
    throw UsageError(flag + " takes a number, not '" + given + "'");
  }
  return value;
}

int Invocation::keyword(const std::string& flag, const std::string& fallback,
                        std::initializer_list<const char*> names) const {
  // The fallback goes through the same match as a given value, so the result is always an index
  // into names. Given "b" among {"a","b"}, all holds one name when "b" matches, so 1 is returned.
  const std::string given = text(flag, fallback);
  std::vector<std::string> all;
  for (const char* name : names) {
    if (given == name) return static_cast<int>(all.size());
    all.emplace_back(name);
  }
  throw UsageError(flag + " must be " + listOf(all) + ", not '" + given + "'");
}

RuxiSize Invocation::size(const std::string& flag, RuxiSize fallback) const {
  if (!has(flag)) return fallback;
  const std::string given = text(flag);
  const RuxiPoint p = parsePair(flag, given, 'x');
  // This check is needed because parsePair accepts zero and negative parts, as in "0x5" or "-3x4".
  if (p.x < 1 || p.y < 1) {
    throw UsageError(flag + " " + given + ": width and height must be at least 1");
  }
  return {p.x, p.y};
}

RuxiPoint Invocation::point(const std::string& flag, RuxiPoint fallback) const {
  return has(flag) ? parsePair(flag, text(flag), ',') : fallback;
}

std::vector<std::string> Invocation::inputFiles() const {
  // Positional inputs come first, then each given InputImage option value in the command's option
  // order.
  std::vector<std::string> files = inputs;
  for (const Option& o : command.options) {
    if (o.kind == OptionKind::InputImage && has(o.name)) files.push_back(text(o.name));
  }
  return files;
}

std::vector<std::string> Invocation::outputFiles() const {
  std::vector<std::string> files;
  // The main output is listed only for image commands, though out may hold a derived name for
  // others too.
  if (command.output == OutputKind::Image) files.push_back(out);
  for (const Option& o : command.options) {
    if ((o.kind == OptionKind::OutputImage || o.kind == OptionKind::OutputFile) && has(o.name)) {
      files.push_back(text(o.name));
    }
  }
  return files;
}

Invocation parseArguments(const Command& command, const std::vector<std::string>& args) {
  // A first pass up to "--" lets -h anywhere before it win over any error later in the line, such
  // as an unknown option.
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "-h" || a == "--help") throw HelpRequested{};
  }
  Invocation call(command);
  std::vector<std::string> positional;
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" and any word not starting with '-' are positional, and after "--" every word is.
    if (optionsEnd || a.size() < 2 || a[0] != '-') {
      positional.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnd = true;
      continue;
    }
    const size_t equals = a.find('=');
    // The name is the part before '=', so --k=3 and --k 3 both store under "--k".
    const std::string name = a.substr(0, equals);
    // Only "--" forms are looked up, so a single-dash word such as -x gets a null option and is
    // refused as unknown.
    const Option* option = a.compare(0, 2, "--") == 0 ? command.option(name) : nullptr;
    if (!option) throw UsageError("unknown option " + name);
    if (call.has(name)) throw UsageError(name + " is given twice");
    if (option->kind == OptionKind::Switch) {
      if (equals != std::string::npos) throw UsageError(name + " takes no value");
      call.given_[name] = "";
    } else if (equals != std::string::npos) {
      call.given_[name] = a.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next word is taken as the value even when it starts with '-', so a negative number can
      // follow its flag.
      call.given_[name] = args[++i];
    } else {
      throw UsageError(name + " needs a value (" + option->placeholder + ")");
    }
  }

  for (const Option& o : command.options) {
    if (o.required && !call.has(o.name)) {
      throw UsageError(std::string(o.name) + " " + o.placeholder + " is required");
    }
  }

  const size_t count = positional.size();
  // Frame commands take every positional word as input and take the output only from --out. That
  // entry is then erased from the options.
  if (command.maxInputs == kFrames) {
    call.inputs = positional;
    call.out = call.text("--out");
    call.given_.erase("--out");
  } else if (command.output != OutputKind::None &&
             count == static_cast<size_t>(command.maxInputs) + 1) {
    call.inputs.assign(positional.begin(), positional.end() - 1);
    call.out = positional.back();
  } else if (count <= static_cast<size_t>(command.maxInputs)) {
    call.inputs = positional;
  } else {
    throw UsageError("too many arguments (" + std::to_string(count) + ")");
  }
  // A frame list may stay empty: the command then animates the sample.
  if (call.inputs.empty() && command.maxInputs > 0) call.inputs.push_back(kSample);

  if (command.output != OutputKind::None && call.out.empty()) {
    // Without an output, the name is derived from the first input, or from the sample, together
    // with the command name.
    call.out = derivedOutput(call.inputs.empty() ? kSample : call.inputs.front(), command.name,
                             command.output == OutputKind::Image ? ".png" : "");
  }
  // The extension check runs after derivation, so a given output with an unknown ending is
  // refused.
  if (command.output == OutputKind::Image && imageExtension(call.out).empty()) {
    throw UsageError("the output " + call.out + " must end in .png, .pgm or .ppm");
  }
  for (const Option& o : command.options) {
    if (o.kind == OptionKind::OutputImage && call.has(o.name) &&
        imageExtension(call.text(o.name)).empty()) {
      throw UsageError(std::string(o.name) + " " + call.text(o.name) +
                       ": an image must end in .png, .pgm or .ppm");
    }
  }
  return call;
}

}  // namespace derivi
