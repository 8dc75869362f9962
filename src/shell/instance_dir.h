// Where the single-instance lock and socket live: the session's
// $XDG_RUNTIME_DIR when it names an absolute folder, else a private folder
// of our own in the temporary directory ($TMPDIR or /tmp), named
// "<identifier>-<uid>". A login without a runtime folder (a root shell,
// ssh) still gets one running instance, and a second launch hands over.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "error/app_error.h"

namespace jorvabel::shell {

struct InstanceDirEnvironment {
  const char* runtime_dir = nullptr;  // $XDG_RUNTIME_DIR, may be null
  const char* tmp_dir = nullptr;      // $TMPDIR, may be null
  uid_t uid = 0;
};

// The folder to use. The private folder is made with mode 0700 where
// missing; one that exists must be a real folder (not a link), owned by
// `uid`, with no access for group or others, else Platform names the fault
// and the caller runs without the guard.
error::Result<std::filesystem::path> instance_dir(const InstanceDirEnvironment& env, std::string_view identifier);

}  // namespace jorvabel::shell
