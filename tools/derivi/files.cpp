// SPDX-License-Identifier: BSD-3-Clause
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "command.h"
#include "options.h"

namespace fs = std::filesystem;

namespace derivi {
namespace {

bool statFile(const std::string& path, struct stat* st) { return ::stat(path.c_str(), st) == 0; }

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string folderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

// An output that does not exist yet is compared with the other outputs by
// its absolute name with the links of its folders resolved.
std::string comparableName(const std::string& path) {
  std::error_code error;
  const fs::path name = fs::weakly_canonical(fs::absolute(path), error);
  return error ? path : name.string();
}

}  // namespace

void checkOutputs(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                  bool newFolder) {
  for (size_t k = 0; k < outputs.size(); ++k) {
    const std::string& out = outputs[k];
    struct stat outStat;
    const bool exists = statFile(out, &outStat);
    if (exists && S_ISDIR(outStat.st_mode)) throw UsageError("the output " + out + " is a folder");
    if (!exists && !newFolder && !fs::is_directory(folderOf(out))) {
      throw UsageError("cannot write " + out + ": there is no folder " + folderOf(out));
    }
    for (const std::string& in : inputs) {
      struct stat inStat;
      if (in == kSample || !exists || !statFile(in, &inStat) || !sameFile(inStat, outStat)) {
        continue;
      }
      throw UsageError(in == out ? "the output " + out + " is also an input: name another output"
                                 : "the output " + out + " is the input " + in +
                                       " under another name: name another output");
    }
    for (size_t j = 0; j < k; ++j) {
      struct stat otherStat;
      const bool same = exists && statFile(outputs[j], &otherStat)
                            ? sameFile(otherStat, outStat)
                            : comparableName(outputs[j]) == comparableName(out);
      if (same) throw UsageError(outputs[j] + " and " + out + " would be written to the same file");
    }
  }
}

std::string imageExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".png" || ext == ".pgm" || ext == ".ppm" ? ext : "";
}

std::string derivedOutput(const std::string& input, const std::string& command,
                          const std::string& extension) {
  const std::string stem =
      input == kSample ? std::string(kSample) : fs::path(input).filename().stem().string();
  const std::string name = (stem.empty() ? std::string("out") : stem) + "." + command + extension;
  std::error_code error;
  if (fs::exists(fs::symlink_status(name, error))) {
    throw Failure(name +
                  " exists already and is not replaced by a name derived from the "
                  "input; give it as the output to replace it");
  }
  return name;
}

namespace {

// Temporary files that an interrupt removes. The signal handler may only
// read fixed storage, hence fixed slots of whole paths.
constexpr int kSlots = 32;
constexpr size_t kSlotBytes = 4096;
char gTemporary[kSlots][kSlotBytes];
volatile std::sig_atomic_t gInUse[kSlots];

int claimSlot(const std::string& path) {
  if (path.size() >= kSlotBytes) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (gInUse[i]) continue;
    std::memcpy(gTemporary[i], path.c_str(), path.size() + 1);
    gInUse[i] = 1;
    return i;
  }
  return -1;
}

extern "C" void removeTemporaries(int signal) {
  for (int i = 0; i < kSlots; ++i) {
    if (gInUse[i]) ::unlink(gTemporary[i]);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void removeTemporariesOnSignals() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, removeTemporaries);
}

OutputFile::OutputFile(const std::string& path) : path_(path), target_(path) {
  // An existing output that is not a regular file (a terminal, a pipe,
  // /dev/null or /dev/stdout) is written into as it is: renaming a file over
  // it would replace the device or pipe itself.
  struct stat existing;
  if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    if (S_ISDIR(existing.st_mode)) throw Failure(path + " is a folder, not a file");
    if (S_ISBLK(existing.st_mode)) throw Failure("will not write over the device " + path);
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) throw Failure("cannot write " + path + ": " + std::strerror(errno));
    return;
  }
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(path, error))) {
    target_ = fs::weakly_canonical(fs::absolute(path), error).string();
    if (error) throw Failure("cannot follow the link " + path + ": " + error.message());
  }
  temp_ = folderOf(target_) + "/." + fs::path(target_).filename().string() + ".derivi-XXXXXX";
  std::vector<char> name(temp_.begin(), temp_.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) throw Failure("cannot write " + path + ": " + std::strerror(errno));
  temp_ = name.data();
  slot_ = claimSlot(temp_);
  // The output keeps the permissions of the file it replaces, or gets those
  // of any new file.
  struct stat old;
  ::fchmod(fd, statFile(target_, &old) ? (old.st_mode & 07777) : newFileMode());
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    discard();
    throw Failure("cannot write " + path + ": " + std::strerror(errno));
  }
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  if (slot_ >= 0) gInUse[slot_] = 0;
  slot_ = -1;
}

void OutputFile::checkWrites() {
  if (file_ && std::ferror(file_)) {
    throw Failure("cannot write " + path_ + ": " + std::strerror(errno));
  }
}

void OutputFile::finish() {
  if (!file_) throw Failure("cannot write " + path_ + ": written already");
  // Buffered bytes reach the disk here, so a full disk shows here at the
  // latest: fsync waits for the file's blocks.
  const bool written = std::fflush(file_) == 0 && !std::ferror(file_) &&
                       (temp_.empty() || ::fsync(::fileno(file_)) == 0);
  const int writeError = errno;
  const bool closed = std::fclose(file_) == 0;
  const int closeError = errno;
  file_ = nullptr;
  if (!written || !closed) {
    discard();
    throw Failure("cannot write " + path_ + ": " + std::strerror(written ? closeError : writeError));
  }
}

void OutputFile::publish() {
  // Written straight into a device or pipe: nothing to rename.
  if (temp_.empty()) return;
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int renameError = errno;
    discard();
    throw Failure("cannot write " + path_ + ": " + std::strerror(renameError));
  }
  temp_.clear();
  if (slot_ >= 0) gInUse[slot_] = 0;
  slot_ = -1;
}

void OutputFile::commit() {
  finish();
  publish();
}

void commitAll(const std::vector<OutputFile*>& outputs) {
  // Every output is complete on disk before the first one replaces a file,
  // so a write that fails (a full disk) leaves all of them as they were.
  for (OutputFile* out : outputs) {
    if (out) out->finish();
  }
  for (OutputFile* out : outputs) {
    if (out) out->publish();
  }
}

}  // namespace derivi
