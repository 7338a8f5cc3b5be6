// derivi: runs the library's operations on image files from the command line.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "command.h"

namespace {

void printUsage(std::FILE* out) {
  std::fprintf(out, "usage: derivi COMMAND [ARGS]\n\ncommands:\n");
  for (const derivi::Command* c : derivi::commands()) {
    std::fprintf(out, "  %s %s\n      %s\n", c->name, c->usage, c->summary);
  }
  std::fprintf(out,
               "\nImage files are PNG, PGM or PPM; the name \"sample\" stands for the\n"
               "embedded sample photograph, which is also used when no input is given.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0 ||
      std::strcmp(argv[1], "-h") == 0) {
    printUsage(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string name = argv[1];
  for (const derivi::Command* c : derivi::commands()) {
    if (name != c->name) continue;
    try {
      return c->run(derivi::Args(argv + 2, argv + argc));
    } catch (const derivi::UsageError& e) {
      std::fprintf(stderr, "derivi %s: %s\nusage: derivi %s %s\n", c->name, e.what(), c->name,
                   c->usage);
      return 2;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "derivi %s: %s\n", c->name, e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "derivi: unknown command '%s'\n\n", name.c_str());
  printUsage(stderr);
  return 2;
}
