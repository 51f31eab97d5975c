/* A library planted in the folder a user works in, under the names of the
   libraries the programs need: if the loader ever takes it, it leaves a
   mark in the current folder as it is loaded. */
#include <fcntl.h>
#include <unistd.h>

__attribute__((constructor)) static void MarkLoaded(void) {
  const int fd = open("planted-library-loaded", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
}
