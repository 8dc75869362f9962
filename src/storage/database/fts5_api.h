// The connection's FTS5 extension interface, through which the store adds
// its own tokenizer and its own per-row function to FTS5.
#pragma once

#include "error/app_error.h"

struct fts5_api;

namespace jorvabel::storage::sqlite {
class Connection;
}

namespace jorvabel::storage::database {

// The fts5_api of `conn` (version 2 or later). Fails with Storage when FTS5
// is missing.
error::Result<fts5_api*> fts5_api_of(sqlite::Connection& conn);

}  // namespace jorvabel::storage::database
