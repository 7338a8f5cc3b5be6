// SPDX-License-Identifier: BSD-3-Clause
// derivi: runs the library's operations on image files from the command line.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "command.h"
#include "files.h"
#include "options.h"

namespace {

// Exit statuses.
constexpr int kSuccess = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Sets the command's name as current before parsing, then parses and checks the arguments and runs
// the command. Each way it can end becomes an exit status: help prints to stdout and gives
// kSuccess, a UsageError gives kUsage with the usage line, and any other std::exception gives
// kFailed.
int runCommand(const derivi::Command& c, const std::vector<std::string>& args) {
  derivi::setCurrentCommand(c.name);
  try {
    const derivi::Invocation call = derivi::parseArguments(c, args);
    // Before anything is read: no output may be an input.
    derivi::checkOutputs(call.inputFiles(), call.outputFiles());
    // The command's own return value becomes the exit status unchanged.
    return c.run(call);
  } catch (const derivi::HelpRequested&) {
    derivi::printHelp(stdout, c);
    return kSuccess;
  } catch (const derivi::UsageError& e) {
    // Flushing stdout first keeps anything already printed ahead of the error when both streams go
    // to the same terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "derivi %s: %s\nusage: %s\n       (derivi %s --help for more)\n", c.name,
                 e.what(), derivi::usageLine(c).c_str(), c.name);
    return kUsage;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "derivi %s: %s\n", c.name, e.what());
    return kFailed;
  }
}

}  // namespace

int main(int argc, char** argv) {
  derivi::removeTemporariesOnSignals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    derivi::printOverview(stderr);
    return kUsage;
  }
  const std::string& first = args[0];
  // A first word of help, --help or -h followed by nothing prints the overview, and followed by
  // exactly one known command name prints that command's help. Anything else is a usage error; for
  // example, "help NAME extra" finds NAME but has three words, so it reports "takes one command
  // name".
  if (first == "help" || first == "--help" || first == "-h") {
    if (args.size() == 1) {
      derivi::printOverview(stdout);
      return kSuccess;
    }
    const derivi::Command* c = derivi::findCommand(args[1]);
    if (c && args.size() == 2) {
      derivi::printHelp(stdout, *c);
      return kSuccess;
    }
    std::fprintf(stderr, "derivi help: %s\n",
                 c ? "takes one command name" : ("no command named '" + args[1] + "'").c_str());
    return kUsage;
  }
  const derivi::Command* c = derivi::findCommand(first);
  if (!c) {
    std::fprintf(stderr, "derivi: unknown command '%s' (derivi help lists them)\n", first.c_str());
    return kUsage;
  }
  // The command name is dropped, so the parser sees only the words after it.
  return runCommand(*c, std::vector<std::string>(args.begin() + 1, args.end()));
}
