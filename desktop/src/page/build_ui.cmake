# Builds the page in UI_DIR with NPM: "npm ci" (or "npm install" without a lock file) when node_modules is missing
# or older than the lock file (a checkout that added a package), then "npm run build" (which writes UI_DIR/dist).
# Run with cmake -P.
cmake_minimum_required(VERSION 3.25)
set(installed_lock "${UI_DIR}/node_modules/.package-lock.json")
if(NOT EXISTS "${UI_DIR}/node_modules" OR NOT EXISTS "${installed_lock}"
   OR "${UI_DIR}/package-lock.json" IS_NEWER_THAN "${installed_lock}")
  set(install_verb ci)
  if(NOT EXISTS "${UI_DIR}/package-lock.json")
    set(install_verb install)
  endif()
  execute_process(COMMAND "${NPM}" ${install_verb} --no-audit --no-fund WORKING_DIRECTORY "${UI_DIR}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "npm ${install_verb} failed in ${UI_DIR}")
  endif()
endif()
execute_process(COMMAND "${NPM}" run build WORKING_DIRECTORY "${UI_DIR}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "npm run build failed in ${UI_DIR}")
endif()
