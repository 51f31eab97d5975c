# Duktape, compiled here from the amalgamated source that the duktape-dev
# package ships (duktape.c, duktape.h, duk_config.h in /usr/share/duktape).
# The packaged library is configured without the interrupt counter, so a
# script that loops cannot be stopped; this build turns on the counter and
# the execution-timeout check, which asks the host (qvDuktapeInterruptCheck,
# compat/script/heap.cpp) whether the running script must stop. Time spent
# inside one built-in call counts no instructions, so two more changes reach
# it there: the regular-expression matcher asks the host too every so many
# steps (qvDuktapeRegexpCheck: a backtracking pattern runs for seconds
# between two instructions), and the host
# can make the next instruction interrupt (qvDuktapeInterruptSoon) once it
# has refused an allocation to a stopped script, so that no catch in the
# script runs on. Its API symbols stay hidden inside qvcompat, so that no
# other copy of Duktape in a process can bind to them. The configuration is
# made at configure time from the package's own files; nothing of them is
# kept in the source tree.
set(QV_DUKTAPE_SOURCE_DIR /usr/share/duktape CACHE PATH "Duktape's amalgamated source (package duktape-dev)")
set(qvDuktapeOut ${CMAKE_BINARY_DIR}/generated/duktape)
foreach(file duktape.c duktape.h duk_config.h)
  if(NOT EXISTS ${QV_DUKTAPE_SOURCE_DIR}/${file})
    message(FATAL_ERROR "${QV_DUKTAPE_SOURCE_DIR}/${file} is missing: install duktape-dev")
  endif()
endforeach()
# Copied beside the configuration: each includes the other by a quoted name,
# which is looked for first in the including file's own folder.
configure_file(${QV_DUKTAPE_SOURCE_DIR}/duktape.h ${qvDuktapeOut}/duktape.h COPYONLY)

# Each change must find its text: a Duktape that reads otherwise needs this
# file looked at again. `variable` holds the text of `file`.
function(qv_duktape_replace variable file from to)
  string(FIND "${${variable}}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${QV_DUKTAPE_SOURCE_DIR}/${file}: no text \"${from}\"")
  endif()
  string(REPLACE "${from}" "${to}" changed "${${variable}}")
  set(${variable} "${changed}" PARENT_SCOPE)
endfunction()
# Rewritten only when its text changes, so that a new configure run
# recompiles nothing.
function(qv_duktape_write file text)
  set(before "")
  if(EXISTS ${qvDuktapeOut}/${file})
    file(READ ${qvDuktapeOut}/${file} before)
  endif()
  if(NOT before STREQUAL text)
    file(WRITE ${qvDuktapeOut}/${file} "${text}")
  endif()
endfunction()

file(READ ${QV_DUKTAPE_SOURCE_DIR}/duktape.c qvDuktapeSource)
# The matcher's step bound (10^9 steps, then a RangeError) is reached in
# slices, with the stop check between them.
qv_duktape_replace(qvDuktapeSource duktape.c
  "DUK_LOCAL const duk_uint8_t *duk__match_regexp(duk_re_matcher_ctx *re_ctx, const duk_uint8_t *pc, const duk_uint8_t *sp) {"
  "int qvDuktapeRegexpCheck(void *heap_udata);
#define QV_RE_STEPS_BETWEEN_CHECKS 65536L
DUK_LOCAL duk_bool_t qv__re_next_slice(duk_re_matcher_ctx *re_ctx) {
	if (re_ctx->steps_limit >= DUK_RE_EXECUTE_STEPS_LIMIT || qvDuktapeRegexpCheck(re_ctx->thr->heap->heap_udata)) {
		return 0;
	}
	re_ctx->steps_limit += QV_RE_STEPS_BETWEEN_CHECKS;
	if (re_ctx->steps_limit > DUK_RE_EXECUTE_STEPS_LIMIT) {
		re_ctx->steps_limit = DUK_RE_EXECUTE_STEPS_LIMIT;
	}
	return 1;
}
DUK_LOCAL const duk_uint8_t *duk__match_regexp(duk_re_matcher_ctx *re_ctx, const duk_uint8_t *pc, const duk_uint8_t *sp) {")
qv_duktape_replace(qvDuktapeSource duktape.c
  "if (re_ctx->steps_count >= re_ctx->steps_limit) {"
  "if (re_ctx->steps_count >= re_ctx->steps_limit && !qv__re_next_slice(re_ctx)) {")
qv_duktape_replace(qvDuktapeSource duktape.c
  "re_ctx.steps_limit = DUK_RE_EXECUTE_STEPS_LIMIT;"
  "re_ctx.steps_limit = QV_RE_STEPS_BETWEEN_CHECKS;")
# A stopped script's refused allocation fails at once: the collections
# Duktape would run first, ten of them, are of no use while the stop refuses
# every allocation, and a script that catches its errors in every frame of
# a deep recursion would pay them again in each catch it unwinds through.
qv_duktape_replace(qvDuktapeSource duktape.c
  "DUK_LOCAL DUK_NOINLINE_PERF DUK_COLD void *duk__heap_mem_alloc_slowpath(duk_heap *heap, duk_size_t size) {"
  "int qvDuktapeStopRefuses(void *heap_udata);
DUK_LOCAL DUK_NOINLINE_PERF DUK_COLD void *duk__heap_mem_alloc_slowpath(duk_heap *heap, duk_size_t size) {")
qv_duktape_replace(qvDuktapeSource duktape.c
  "for (i = 0; i < DUK_HEAP_ALLOC_FAIL_MARKANDSWEEP_LIMIT; i++) {"
  "for (i = 0; i < DUK_HEAP_ALLOC_FAIL_MARKANDSWEEP_LIMIT && !qvDuktapeStopRefuses(heap->heap_udata); i++) {")
# The executor interrupts before its next instruction, as Duktape itself
# forces it for the debugger.
string(APPEND qvDuktapeSource "
void qvDuktapeInterruptSoon(duk_context *ctx);
void qvDuktapeInterruptSoon(duk_context *ctx) {
	duk_hthread *thr = ((duk_hthread *) ctx)->heap->curr_thread;
	if (thr != NULL) {
		thr->interrupt_init -= thr->interrupt_counter;
		thr->interrupt_counter = 0;
	}
}
")
qv_duktape_write(duktape.c "${qvDuktapeSource}")

file(READ ${QV_DUKTAPE_SOURCE_DIR}/duk_config.h qvDuktapeConfig)
function(qv_duktape_config_replace from to)
  qv_duktape_replace(qvDuktapeConfig duk_config.h "${from}" "${to}")
  set(qvDuktapeConfig "${qvDuktapeConfig}" PARENT_SCOPE)
endfunction()
qv_duktape_config_replace("#undef DUK_USE_INTERRUPT_COUNTER\n" "#define DUK_USE_INTERRUPT_COUNTER\n")
qv_duktape_config_replace("#undef DUK_USE_EXEC_TIMEOUT_CHECK\n"
  "#if defined(__cplusplus)\nextern \"C\"\n#endif\nint qvDuktapeInterruptCheck(void *heap_udata);\n#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) qvDuktapeInterruptCheck((udata))\n")
qv_duktape_config_replace("__attribute__ ((visibility(\"default\")))" "__attribute__ ((visibility(\"hidden\")))")
qv_duktape_write(duk_config.h "${qvDuktapeConfig}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${QV_DUKTAPE_SOURCE_DIR}/duk_config.h ${QV_DUKTAPE_SOURCE_DIR}/duktape.c)

add_library(qvDuktape OBJECT ${qvDuktapeOut}/duktape.c)
target_include_directories(qvDuktape PUBLIC ${qvDuktapeOut})
# Not our code: its warnings are not ours to mend, and the undefined-behaviour
# checks stop at what it does on purpose (AddressSanitizer stays on). It is
# optimised in every build, as the packaged library was: a debug build's
# scripts (and the fuzz targets that run them) would otherwise crawl.
target_compile_options(qvDuktape PRIVATE -w -Wno-error -O2 $<$<BOOL:${QV_SANITIZE}>:-fno-sanitize=undefined>)
set_target_properties(qvDuktape PROPERTIES C_VISIBILITY_PRESET hidden POSITION_INDEPENDENT_CODE ON)
