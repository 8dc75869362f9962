#include "assets/file_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace jorvabel::assets {

FileFacts probe_file(const std::filesystem::path& path) {
  FileFacts facts;
  // A path holding a NUL byte names no file; c_str() would cut it short and
  // probe some other file.
  if (path.native().find('\0') != std::string::npos) return facts;
  // O_NONBLOCK keeps a FIFO from holding the pool thread until a writer
  // appears; O_NOCTTY keeps a terminal device from becoming ours.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd >= 0) {
    ::close(fd);
  } else {
    facts.access_denied = errno == EACCES || errno == EPERM;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    facts.is_directory = S_ISDIR(st.st_mode);
    if (S_ISREG(st.st_mode)) facts.byte_size = static_cast<std::uint64_t>(st.st_size);
  }
  return facts;
}

}  // namespace jorvabel::assets
