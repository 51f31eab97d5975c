// fcuerr: the C error number as the library's pair of error class and number.
#include <errno.h>

#include "platform/sysport.h"

namespace {

// Negative, so it cannot meet one of the errno values in the switch, which are positive; it is
// tested before them.
constexpr int kLibraryMarker = -1000;

struct Translation {
  int error_class;
  int number;
};

// Several errors share a pair, for example ENOENT and EINVAL, so the number cannot be turned back
// into an errno. EINTR counts as no error, and a value not listed gives 12 and 120.
Translation translate(int error) {
  if (error == kLibraryMarker) return {20, 140};
  switch (error) {
    case 0: return {0, 0};
    case EPERM: return {7, 72};
    case ENOENT: return {1, 11};
    case EINTR: return {0, 0};
    case EIO: return {3, 35};
    case EBADF: return {1, 32};
    case EAGAIN: return {9, 91};
    case EACCES: return {7, 71};
    case EBUSY: return {8, 84};
    case EEXIST: return {4, 41};
    case ENODEV: return {8, 85};
    case ENOTDIR: return {1, 13};
    case EISDIR: return {1, 15};
    case EINVAL: return {1, 11};
    case ENFILE: return {9, 92};
    case EMFILE: return {3, 38};
    case ENOSPC: return {8, 82};
    case EROFS: return {7, 74};
    case ENAMETOOLONG: return {1, 13};
    case ENOTEMPTY: return {2, 23};
    default: return {12, 120};
  }
}

}  // namespace

extern "C" {

// A null error is read as 0 and gives 0 and 0. Either output may be null and is then skipped,
// which fcmcer uses to get the class alone.
void fcuerr(const int* error, int* error_class, int* number) {
  Translation t = translate(error ? *error : 0);
  if (error_class) *error_class = t.error_class;
  if (number) *number = t.number;
}
void fcuerr_(const int* error, int* error_class, int* number) { fcuerr(error, error_class, number); }

void fcmcer(const int* error, int* error_class) { fcuerr(error, error_class, nullptr); }
void fcmcer_(const int* error, int* error_class) { fcmcer(error, error_class); }

}  // extern "C"
