// SPDX-License-Identifier: BSD-3-Clause
// Files as the derivi tool writes them: never over an input, and whole or not
// at all. Each output is written to a temporary file in the output's folder
// and renamed over the output only once everything succeeded; a failure, or
// an interrupt, removes the temporary file and leaves an existing output as
// it was.
#ifndef DERIVI_FILES_H_
#define DERIVI_FILES_H_

#include <cstdio>
#include <string>
#include <vector>

namespace derivi {

// Refuses, before anything is read, an output that is one of the inputs
// (compared by device and inode, so through symbolic and hard links too),
// two outputs that are the same file, an output in a folder that does not
// exist (unless `newFolder`: the outputs go to a folder yet to be created),
// and an output that is a folder. Throws a UsageError.
void checkOutputs(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                  bool newFolder = false);

// The output name derived from an input when the user gave none: the input's
// file name without its extension, then ".<command>", then `extension`
// (empty for a folder), in the current folder: dir/photo.png ->
// photo.sobel.png. Throws a Failure when that name exists already: a name
// the user did not type never replaces a file.
std::string derivedOutput(const std::string& input, const std::string& command,
                          const std::string& extension);

// ".png", ".pgm" or ".ppm" (lower case) of an image file name, compared
// without case; "" for any other name.
std::string imageExtension(const std::string& path);

// One output being written. The temporary file sits beside the output (beside
// the file a symbolic link points to, which is the file replaced).
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  ~OutputFile();  // removes the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* stream() { return file_; }
  const std::string& path() const { return path_; }
  // Throws a Failure when a write into stream() failed.
  void checkWrites();
  // Flushes and closes the temporary file and renames it over the output.
  void commit();
  // commit() in two steps, for several outputs: finish() writes everything
  // out and closes the file (a failure removes the temporary file), then
  // publish() renames it over the output.
  void finish();
  void publish();

 private:
  std::string path_;    // as the user named it
  std::string target_;  // the file replaced: path_, or where its link points
  std::string temp_;
  std::FILE* file_ = nullptr;
  int slot_ = -1;  // in the list of files an interrupt removes
  void discard();
};

// Commits several outputs: each is written out and closed first, and only
// when all of them are complete are they renamed over the outputs, so a
// failed write leaves every output as it was. Null entries are skipped.
void commitAll(const std::vector<OutputFile*>& outputs);

// Removes the temporary files of outputs in progress on SIGINT, SIGTERM,
// SIGHUP and SIGPIPE before the process ends.
void removeTemporariesOnSignals();

}  // namespace derivi

#endif  // DERIVI_FILES_H_
