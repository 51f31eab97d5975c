/* A C11 program that calls libsysport through its C header, in the order of
 * arguments a C caller writes: each text directly followed by its length as an
 * int, every other argument by address. Prints "N passed, N failed". */
#define _DEFAULT_SOURCE
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/sysport.h"

static int passed, failed;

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
  memcpy(buffer, text, strlen(text));
}

int main(void) {
  char scratch[] = "/tmp/qv-c-caller-XXXXXX";
  if (!mkdtemp(scratch)) return 2;
  char path[80];
  int n, error, kind, identity[2], result, error_class;

  char text[10];
  field(text, 10, "ab");
  check(ncha(text, 10) == 2, "ncha of ab and eight blanks");
  int upper = 1;
  field(text, 10, "ab1Cd+");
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
  check(after - before >= 0.015 && before > 1.6e9, "timedp around apwait");

  n = (int)strlen(scratch);
  field(padded, 60, scratch);
  fcuddl(padded, 60, &n, &result);
  check(result == 0 && access(scratch, F_OK) != 0, "fcuddl of the scratch folder");

  printf("%d passed, %d failed\n", passed, failed);
  return failed ? 1 : 0;
}
