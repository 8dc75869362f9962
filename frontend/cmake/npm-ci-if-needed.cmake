# Installs the front end's packages with `npm ci` when node_modules is missing or older than the
# lock file, then generates SvelteKit's files (svelte-kit sync). Run as: cmake -DNPM=<npm> -DFRONTEND_DIR=<dir> -P <this file>.
# npm writes node_modules/.package-lock.json at the end of every install, so it marks a finished one:
# an install that was cut short leaves it missing or stale and is redone.
if(NOT NPM OR NOT FRONTEND_DIR)
  message(FATAL_ERROR "NPM and FRONTEND_DIR must be set")
endif()

set(lock "${FRONTEND_DIR}/package-lock.json")
set(stamp "${FRONTEND_DIR}/node_modules/.package-lock.json")

if(EXISTS "${stamp}" AND NOT "${lock}" IS_NEWER_THAN "${stamp}")
  message(STATUS "front-end packages are up to date")
else()
  message(STATUS "installing front-end packages: npm ci")
  execute_process(
    COMMAND "${NPM}" ci --no-audit --no-fund
    WORKING_DIRECTORY "${FRONTEND_DIR}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci failed (${result})")
  endif()
endif()

# tsconfig.json extends .svelte-kit/tsconfig.json, which SvelteKit generates;
# every suite that loads TypeScript needs it, and a clean clone has none.
execute_process(
  COMMAND "${NPM}" exec --no -- svelte-kit sync
  WORKING_DIRECTORY "${FRONTEND_DIR}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "svelte-kit sync failed (${result})")
endif()
