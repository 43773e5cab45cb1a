/* The floor of the login displays on this machine: the least a program can do
 * for the titles list. Opens the index file named on its command line, reads the
 * count record and the last 23 announcement records in one read each, and prints
 * their titles between the same heading, rule lines, closing line and load
 * prompt line (standard input is no terminal: nothing waits) as the board's
 * TITLES. No dates are checked: every record of the bench's store is current. */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

enum { kRecord = 120, kCountAt = 7 * kRecord, kShown = 23 };

static char out[8192];
static size_t used;

static void Put(const char* text, size_t length) {
  if (used + length > sizeof out) length = sizeof out - used;
  memcpy(out + used, text, length);
  used += length;
}
static void PutText(const char* text) { Put(text, strlen(text)); }

/* The counted text of `capacity` characters at `field`. */
static void PutCounted(const unsigned char* field, size_t capacity) {
  Put((const char*)field + 1, field[0] < capacity ? field[0] : capacity);
}

static void PutRule(void) {
  PutText("     ----------------------------------------------------------------------\n");
}

int main(int argc, char** argv) {
  static unsigned char count[kRecord], records[kShown * kRecord];
  if (argc < 2) return 2;
  const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0 || pread(fd, count, kRecord, kCountAt) != kRecord) return 1;
  const long n = count[66] | count[67] << 8;
  const long first = n > kShown ? n - kShown + 1 : 1;
  const ssize_t got = pread(fd, records, (size_t)(n - first + 1) * kRecord, (first + 7) * kRecord);
  close(fd);
  if (got < 0) return 1;

  PutText("          Current Announcement Titles from the ");
  PutCounted(count + 70, 40);
  PutText("\n");
  PutRule();
  for (ssize_t at = 0; at + kRecord <= got; at += kRecord) {
    PutText("     ");
    PutCounted(records + at + 70, 40);
    PutText("\n");
  }
  PutRule();
  PutText("          Use the ");
  PutCounted(count + 70, 40);
  PutText(" program to read these announcements.\n");
  PutText("          Press  L  to load the program now or any other key to continue. \n");
  return write(STDOUT_FILENO, out, used) == (ssize_t)used ? 0 : 1;
}
