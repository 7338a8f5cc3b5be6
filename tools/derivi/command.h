// Subcommands of the derivi tool. Each cmd_*.cpp file registers its own
// through a static Command object, so adding one touches no other file.
#ifndef DERIVI_COMMAND_H_
#define DERIVI_COMMAND_H_

#include <stdexcept>
#include <string>
#include <vector>

#include "derivi6.h"

namespace derivi {

using Args = std::vector<std::string>;

struct Command {
  const char* name;
  const char* usage;    // arguments, e.g. "A B OUT"
  const char* summary;  // one line
  int (*run)(const Args& args);

  Command(const char* name, const char* usage, const char* summary,
          int (*run)(const Args&));
};

const std::vector<const Command*>& commands();

// A wrong command line: main prints the message and the usage, exits 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The name of a library status, e.g. "ruxStatusBadSize (-6)".
std::string statusName(RuxStatus status);

// Throws a runtime_error naming the function and status when a call failed.
void require(RuxStatus status, const char* function);

// Value of "--flag V" in args (removed from args), or fallback.
std::string takeOption(Args& args, const std::string& flag,
                       const std::string& fallback);

}  // namespace derivi

#endif  // DERIVI_COMMAND_H_
