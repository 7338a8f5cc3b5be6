#include "command.h"

#include <algorithm>
#include <cstring>

namespace derivi {
namespace {

std::vector<const Command*>& registry() {
  static std::vector<const Command*> all;
  return all;
}

}  // namespace

Command::Command(const char* name_, const char* usage_, const char* summary_,
                 int (*run_)(const Args&))
    : name(name_), usage(usage_), summary(summary_), run(run_) {
  auto& all = registry();
  all.insert(std::upper_bound(all.begin(), all.end(), this,
                              [](const Command* a, const Command* b) {
                                return std::strcmp(a->name, b->name) < 0;
                              }),
             this);
}

const std::vector<const Command*>& commands() { return registry(); }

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
    if (n.status == status) return std::string(n.name) + " (" + std::to_string(status) + ")";
  }
  return "unknown status (" + std::to_string(status) + ")";
}

void require(RuxStatus status, const char* function) {
  if (status != ruxStatusOk) {
    throw std::runtime_error(std::string(function) + " returned " + statusName(status));
  }
}

std::string takeOption(Args& args, const std::string& flag, const std::string& fallback) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != flag) continue;
    if (i + 1 >= args.size()) throw UsageError(flag + " needs a value");
    std::string value = args[i + 1];
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    return value;
  }
  return fallback;
}

}  // namespace derivi
