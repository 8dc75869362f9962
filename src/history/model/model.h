// Every record of the history module in one include.
#pragma once

#include "history/model/clip.h"
#include "history/model/content_hash.h"
#include "history/model/content_type.h"
#include "history/model/flavor.h"
#include "history/model/json.h"
#include "history/model/metadata.h"
#include "history/model/query.h"
#include "history/model/source_app.h"
