/*
 * Answers two file-system questions through POSIX calls: a file's size and the folder of the
 * running executable.
 */
#include "platform/app_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

int64_t FileSizeOf(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return -1;
  return static_cast<int64_t>(info.st_size);
}

std::string AppPath() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "./";
  // readlink adds no terminating zero, so the length must be passed explicitly.
  std::string file(path, static_cast<std::size_t>(length));
  return file.substr(0, file.rfind('/') + 1);
}
