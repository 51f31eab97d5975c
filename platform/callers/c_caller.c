/* A C11 program that calls libsysport through its C header, in the order of
 * arguments a C caller writes: each text directly followed by its length as an
 * int, every other argument by address. Prints "N passed, N failed". */
#define _DEFAULT_SOURCE
#include <errno.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/sysport.h"

/* Both counts go into the summary line, and failed also decides the exit status. */
static int passed, failed;

/* Counts a failure and goes on, so that one run reports all failing entries. */
static void check(int ok, const char* what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    printf("FAILED: %s\n", what);
  }
}

/* A blank-padded field of n characters holding text. */
static void field(char* buffer, int n, const char* text) {
  memset(buffer, ' ', (size_t)n);
  /* The terminator is not copied, so the callee sees blanks up to the end of the field. The text
     must fit into n characters; the longest path used here has 31 characters (23 for the scratch
     folder, 8 for "/missing") in a field of 60. */
  memcpy(buffer, text, strlen(text));
}

/* What apgtun must give in a field of n characters for text. */
static void expected_field(char* buffer, int n, const char* text) {
  int length = (int)strlen(text);
  memset(buffer, ' ', (size_t)n);
  /* A text that is too long keeps n - 1 characters and a final blank. "root" fills a field of 4
     exactly, becomes "ro " in 3 and a single blank in 1. */
  memcpy(buffer, text, (size_t)(length > n ? n - 1 : length));
}

static void host_and_user_entries(void) {
  char host[257] = {0};
  /* One byte less than the zeroed array is offered, so the name stays terminated even if it is
     cut. */
  gethostname(host, 256);
  char field[8], want[8];
  int count = -1;
  apghnm(field, 8, &count);
  /* The count expected is that of the characters stored, not the name's full length: "buildserver"
     gives "buildser" and 8. */
  int n = (int)strnlen(host, 8);
  memset(want, ' ', 8);
  memcpy(want, host, (size_t)n);
  check(memcmp(field, want, 8) == 0 && count == n, "apghnm into 8 characters");
  apghtp(field, 8, &count);
  check(memcmp(field, "        ", 8) == 0 && count == 0, "apghtp gives a blank field");

  struct passwd* account = getpwuid(geteuid());
  if (!account) {
    check(0, "the caller's account has an entry");
    return;
  }
  char full[256];
  /* The full name is the part of the gecos field before the first comma: "Test User,Room 1" gives
     "Test User". An empty part, or one too long for the buffer with its terminator, is replaced by
     the login name. */
  size_t full_length = strcspn(account->pw_gecos, ",");
  if (full_length == 0 || full_length > 255) {
    snprintf(full, sizeof full, "%s", account->pw_name);
  } else {
    memcpy(full, account->pw_gecos, full_length);
    full[full_length] = '\0';
  }
  /* From a field too short for nearly any name to one with room for padding. 40 is also the size
     of the arrays below, so a larger length needs larger arrays. */
  static const int lengths[] = {1, 4, 40};
  for (int i = 0; i < 3; ++i) {
    int length = lengths[i];
    char user_field[40], name_field[40], user_want[40], name_want[40];
    apgtun(user_field, length, name_field, length);
    expected_field(user_want, length, account->pw_name);
    expected_field(name_want, length, full);
    check(memcmp(user_field, user_want, (size_t)length) == 0 && memcmp(name_field, name_want, (size_t)length) == 0,
          "apgtun against the account's names");
  }
}

/* Each -1 raises the level by one and 0 resets it. The expected 2 counts from a level of 0, so
   nothing may raise it earlier in the process. */
static void break_entries(void) {
  int raise = -1, zero = 0, level = -5;
  apbrks(&raise);
  apbrks(&raise);
  apbrkn(&level);
  check(level == 2, "apbrks -1 twice gives level 2");
  apbrks(&zero);
  apbrkq(&level);
  check(level == 0, "apbrks 0 and apbrkq");
  apbrkc();
}

/* The first check needs a process in which argsgi has not run yet, so this function can pass just
   once per run. */
static void argument_entries(int argc, char** argv) {
  int count = -1;
  nargq(&count);
  check(count == 0, "nargq before argsgi");
  argsgi(argc, argv);
  nargq(&count);
  check(count == argc, "nargq after argsgi");
  char buffer[3] = {'#', '#', '#'};
  int index = 0, length = -5;
  argget(&index, buffer, 3, &length);
  /* Three bytes hold two characters and the terminator, and the length reported is that of the cut
     text. */
  check(length == 2 && buffer[2] == '\0' && memcmp(buffer, argv[0], 2) == 0, "argget into 3 bytes");
  /* Valid indexes run from 0 to argc - 1, so argc is the first one past the end; it gives length
     -1 and an empty text. */
  index = argc;
  argget(&index, buffer, 3, &length);
  check(length == -1 && buffer[0] == '\0', "argget past the end");
}

int main(int argc, char** argv) {
  /* A writable array, because mkdtemp puts the folder's real name over the six X characters. */
  char scratch[] = "/tmp/qv-c-caller-XXXXXX";
  if (!mkdtemp(scratch)) return 2;
  char path[80];
  int n, error, kind, identity[2], result, error_class;

  char text[10];
  field(text, 10, "ab");
  check(ncha(text, 10) == 2, "ncha of ab and eight blanks");
  int upper = 1;
  field(text, 10, "ab1Cd+");
  /* Length 6 covers the letters without the padding; the digit and the plus sign must come through
     unchanged. */
  ccase(text, 6, &upper);
  check(memcmp(text, "AB1CD+    ", 10) == 0, "ccase mode 1");

  /* fcusta on a file, a folder and a missing path, each in a 60-character field. */
  snprintf(path, sizeof path, "%s/file", scratch);
  FILE* f = fopen(path, "w");
  if (f) fclose(f);
  char padded[60];
  field(padded, 60, path);
  n = (int)strlen(path);
  fcusta(padded, 60, &n, identity, &kind, &error);
  check(error == 0 && kind == 1, "fcusta on a file");
  field(padded, 60, scratch);
  n = (int)strlen(scratch);
  fcusta(padded, 60, &n, identity, &kind, &error);
  check(error == 0 && kind == 0, "fcusta on a folder");
  snprintf(path, sizeof path, "%s/missing", scratch);
  field(padded, 60, path);
  n = (int)strlen(path);
  fcusta(padded, 60, &n, identity, &kind, &error);
  /* ENOENT belongs to error class 1 in the table behind fcmcer. */
  fcmcer(&error, &error_class);
  check(error == ENOENT && error_class == 1, "fcusta on a missing path");

  /* Folders and files made and removed. */
  snprintf(path, sizeof path, "%s/made", scratch);
  field(padded, 60, path);
  n = (int)strlen(path);
  fcumkd(padded, 60, &n, &error);
  check(error == 0, "fcumkd");
  int is_folder = 0;
  fcudel(padded, 60, &n, &is_folder, &error);
  check(error == 0, "fcudel of an empty folder");
  snprintf(path, sizeof path, "%s/file", scratch);
  field(padded, 60, path);
  n = (int)strlen(path);
  int is_file = 1;
  fcudel(padded, 60, &n, &is_file, &error);
  check(error == 0 && access(path, F_OK) != 0, "fcudel of a file");

  int date[7] = {0};
  int unused = 0, which = 3;
  /* The field still names the file just removed, which would be class 1; the -1 expected here
     belongs to the value of which. */
  fcdate(padded, 60, &n, &unused, &which, date, &error_class);
  check(error_class == -1, "fcdate with which 3");

  char ddate_field[24];
  ddate(ddate_field, 20);
  check(ddate_field[2] == ' ' && ddate_field[14] == '.' && ddate_field[3] >= 'A' && ddate_field[3] <= 'Z',
        "ddate into 20 characters");
  ddate(ddate_field, 24);
  check(memcmp(ddate_field + 20, "    ", 4) == 0, "ddate into 24 characters");
  char apdate_field[16];
  memset(apdate_field, '#', sizeof apdate_field);
  apdate(apdate_field, 10);
  check(apdate_field[3] == ' ' && apdate_field[10] == '#', "apdate into 10 characters");

  double before = 0, after = 0;
  timedp(&before);
  int ms = 20;
  apwait(&ms);
  timedp(&after);
  /* The limit of 15 ms leaves some slack below the 20 ms wait. 1.6e9 seconds is a moment in
     September 2020, so the second condition shows that timedp counts from 1970 and not from the
     start of the process. */
  check(after - before >= 0.015 && before > 1.6e9, "timedp around apwait");

  n = (int)strlen(scratch);
  field(padded, 60, scratch);
  /* The file and the folder made above are already gone, so the scratch folder is empty here. */
  fcuddl(padded, 60, &n, &result);
  check(result == 0 && access(scratch, F_OK) != 0, "fcuddl of the scratch folder");

  host_and_user_entries();
  break_entries();
  argument_entries(argc, argv);

  printf("%d passed, %d failed\n", passed, failed);
  return failed ? 1 : 0;
}
