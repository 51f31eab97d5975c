# Duktape, compiled here from the amalgamated source that the duktape-dev
# package ships (duktape.c, duktape.h, duk_config.h in /usr/share/duktape).
# The packaged library is configured without the interrupt counter, so a
# script that loops cannot be stopped; this build turns on the counter and
# the execution-timeout check, which asks the host (qvDuktapeInterruptCheck,
# compat/script/heap.cpp) whether the running script must stop. Its API
# symbols stay hidden inside qvcompat, so that no other copy of Duktape in a
# process can bind to them. The configuration is made at configure time from
# the package's own files; nothing of them is kept in the source tree.
set(QV_DUKTAPE_SOURCE_DIR /usr/share/duktape CACHE PATH "Duktape's amalgamated source (package duktape-dev)")
set(qvDuktapeOut ${CMAKE_BINARY_DIR}/generated/duktape)
foreach(file duktape.c duktape.h duk_config.h)
  if(NOT EXISTS ${QV_DUKTAPE_SOURCE_DIR}/${file})
    message(FATAL_ERROR "${QV_DUKTAPE_SOURCE_DIR}/${file} is missing: install duktape-dev")
  endif()
endforeach()
# Copied beside the configuration: each includes the other by a quoted name,
# which is looked for first in the including file's own folder.
configure_file(${QV_DUKTAPE_SOURCE_DIR}/duktape.c ${qvDuktapeOut}/duktape.c COPYONLY)
configure_file(${QV_DUKTAPE_SOURCE_DIR}/duktape.h ${qvDuktapeOut}/duktape.h COPYONLY)

file(READ ${QV_DUKTAPE_SOURCE_DIR}/duk_config.h qvDuktapeConfig)
# Each change must find its line: a Duktape whose configuration reads
# otherwise needs this file looked at again.
function(qv_duktape_config_replace from to)
  string(FIND "${qvDuktapeConfig}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${QV_DUKTAPE_SOURCE_DIR}/duk_config.h: no line \"${from}\"")
  endif()
  string(REPLACE "${from}" "${to}" changed "${qvDuktapeConfig}")
  set(qvDuktapeConfig "${changed}" PARENT_SCOPE)
endfunction()
qv_duktape_config_replace("#undef DUK_USE_INTERRUPT_COUNTER\n" "#define DUK_USE_INTERRUPT_COUNTER\n")
qv_duktape_config_replace("#undef DUK_USE_EXEC_TIMEOUT_CHECK\n"
  "#if defined(__cplusplus)\nextern \"C\"\n#endif\nint qvDuktapeInterruptCheck(void *heap_udata);\n#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) qvDuktapeInterruptCheck((udata))\n")
qv_duktape_config_replace("__attribute__ ((visibility(\"default\")))" "__attribute__ ((visibility(\"hidden\")))")
# Rewritten only when its text changes, so that a new configure run
# recompiles nothing.
set(qvDuktapeConfigFile ${qvDuktapeOut}/duk_config.h)
set(qvDuktapeConfigBefore "")
if(EXISTS ${qvDuktapeConfigFile})
  file(READ ${qvDuktapeConfigFile} qvDuktapeConfigBefore)
endif()
if(NOT qvDuktapeConfigBefore STREQUAL qvDuktapeConfig)
  file(WRITE ${qvDuktapeConfigFile} "${qvDuktapeConfig}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QV_DUKTAPE_SOURCE_DIR}/duk_config.h)

add_library(qvDuktape OBJECT ${qvDuktapeOut}/duktape.c)
target_include_directories(qvDuktape PUBLIC ${qvDuktapeOut})
# Not our code: its warnings are not ours to mend, and the undefined-behaviour
# checks stop at what it does on purpose (AddressSanitizer stays on).
target_compile_options(qvDuktape PRIVATE -w $<$<BOOL:${QV_SANITIZE}>:-fno-sanitize=undefined>)
set_target_properties(qvDuktape PROPERTIES C_VISIBILITY_PRESET hidden POSITION_INDEPENDENT_CODE ON)
