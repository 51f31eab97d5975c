// The floor of post-processing an ASCII CLDATA toolpath: the least work any
// post-processor must do for it. Maps the file, reads every record's fields
// and writes one formatted NC line ("N<n> G1 X Y Z", 3 decimals, trailing
// zeros dropped) per point of each GOTO record. batch_bench runs it on the
// same file as qvlBatch, in the same run, and prints qvlBatch's time as a
// multiple of it: on a shared machine times scatter, the ratio holds.
//   cldata_floor IN OUT
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Field widths in characters, without the type letter and the signs of a real; a width the
// declaration leaves out keeps its default.
struct Widths {
  int integer = 6, text = 8, mantissa = 5, exponent = 2;
};

// A cursor over the mapped file, which must outlive it. Fields have fixed widths, so a reader
// steps by width and not by looking for a separator; blanks between fields are left to the caller.
class Fields {
 public:
  Fields(const char* at, const char* end, Widths widths) : p_(at), end_(end), w_(widths) {}

  bool AtEnd() const { return p_ >= end_; }
  char Kind() const { return *p_; }
  void SkipBlanks() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }
  // Takes the letter for granted and ends at the field's full width, however few digits it holds.
  // A blank field reads as 0.
  long Integer() {
    const char* q = p_ + 1;
    const char* fieldEnd = q + w_.integer;
    while (q < fieldEnd && *q == ' ') ++q;
    bool negative = false;
    if (q < fieldEnd && (*q == '-' || *q == '+')) negative = *q++ == '-';
    long value = 0;
    while (q < fieldEnd && *q >= '0' && *q <= '9') value = value * 10 + (*q++ - '0');
    p_ = fieldEnd;
    return negative ? -value : value;
  }
  // F, sign, mantissa digits (0.ddd), sign, exponent digits.
  double Real() {
    static const double kPowers[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                     1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    const char* q = p_ + 1;
    const bool negative = *q++ == '-';
    long mantissa = 0;
    for (int i = 0; i < w_.mantissa; ++i) mantissa = mantissa * 10 + (*q++ - '0');
    const bool negativeExponent = *q++ == '-';
    int exponent = 0;
    for (int i = 0; i < w_.exponent; ++i) exponent = exponent * 10 + (*q++ - '0');
    // The digits were read as a whole number, so the exponent drops by their count. With 9
    // mantissa digits, +105000000 and +02 give 105000000 / 1e7 = 10.5.
    exponent = (negativeExponent ? -exponent : exponent) - w_.mantissa;
    double value = static_cast<double>(mantissa);
    value = exponent >= 0 ? value * kPowers[exponent] : value / kPowers[-exponent];
    p_ = q;
    return negative ? -value : value;
  }
  void Skip() {
    switch (*p_) {
      case 'I': p_ += 1 + w_.integer; break;
      case 'A': p_ += 1 + w_.text; break;
      case 'F': p_ += 3 + w_.mantissa + w_.exponent; break;
      // Blanks, line ends and unknown characters go one at a time, so a caller's loop always
      // advances.
      default: ++p_; break;
    }
  }
  // Past the record's ';'.
  void EndRecord() {
    while (p_ < end_ && *p_ != ';') Skip();
    // Whole fields were skipped on the way, so a ';' inside a text field does not end the record.
    ++p_;
  }

 private:
  const char* p_;
  const char* end_;
  Widths w_;
};

// ";I6A8F29;": the integer and text widths, the real's exponent and mantissa digits.
const char* ReadDeclaration(const char* p, Widths& widths) {
  ++p;
  while (*p != ';') {
    const char letter = *p++;
    // The first digit alone is the exponent's width and the rest the mantissa's: F29 means 2 and
    // 9, not 29.
    if (letter == 'F') {
      widths.exponent = *p++ - '0';
      widths.mantissa = std::atoi(p);
    } else if (letter == 'I') {
      widths.integer = std::atoi(p);
    } else {
      widths.text = std::atoi(p);
    }
    while (*p >= '0' && *p <= '9') ++p;
  }
  return p + 1;
}

// Collects NC lines in a buffer and writes it out when nearly full. The destructor writes the
// rest, so the object must end before its file is closed.
class NcLines {
 public:
  explicit NcLines(std::FILE* file) : file_(file) {}
  ~NcLines() { Flush(); }

  void Move(double x, double y, double z) {
    number_ += 10;
    *at_++ = 'N';
    Digits(number_);
    Put(" G1 X");
    Number(x);
    Put(" Y");
    Number(y);
    Put(" Z");
    Number(z);
    Put("\r\n");
    // Nothing checks for room while a line is built; the 256 bytes kept free here hold the longest
    // line, which is under 100 characters.
    if (at_ - buffer_ > static_cast<long>(sizeof buffer_) - 256) Flush();
  }

 private:
  void Flush() {
    std::fwrite(buffer_, 1, static_cast<std::size_t>(at_ - buffer_), file_);
    at_ = buffer_;
  }
  void Put(const char* text) {
    const std::size_t n = std::strlen(text);
    std::memcpy(at_, text, n);
    at_ += n;
  }
  void Digits(long value) {
    char digits[24];
    int n = 0;
    // Digits come out last first and are then copied backwards. The loop runs at least once, so 0
    // prints as "0"; the value must not be negative.
    do digits[n++] = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    while (n) *at_++ = digits[--n];
  }
  // Three decimals, trailing zeros dropped.
  void Number(double v) {
    // Rounds to whole thousandths, halves away from zero, because the cast cuts towards zero.
    long scaled = static_cast<long>(v * 1000.0 + (v < 0 ? -0.5 : 0.5));
    // The sign is taken after rounding, so -0.0004 prints as "0" and not "-0".
    if (scaled < 0) {
      *at_++ = '-';
      scaled = -scaled;
    }
    Digits(scaled / 1000);
    long fraction = scaled % 1000;
    if (!fraction) return;
    *at_++ = '.';
    // Stops once nothing is left: 2050 thousandths leave a fraction of 50, which prints 0 and then
    // 5, giving "2.05".
    for (long unit = 100; fraction; unit /= 10) {
      *at_++ = static_cast<char>('0' + fraction / unit);
      fraction %= unit;
    }
  }

  std::FILE* file_;
  char buffer_[1 << 16];
  char* at_ = buffer_;
  long number_ = 0;
};

}  // namespace

// Exits with 2 for missing arguments, 1 when a file cannot be opened, mapped or closed, and 0
// otherwise.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "cldata_floor IN OUT\n");
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY);
  struct stat status {};
  // An empty file is turned away here because mmap refuses a length of zero.
  if (fd < 0 || ::fstat(fd, &status) != 0 || status.st_size == 0) {
    std::perror(argv[1]);
    return 1;
  }
  void* mapped = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED) {
    std::perror(argv[1]);
    return 1;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  const char* begin = static_cast<const char*>(mapped);
  Widths widths;
  const char* first = ReadDeclaration(begin, widths);
  Fields fields(first, begin + status.st_size, widths);
  {
    // The inner scope ends this object, and so writes its last lines, before fclose below.
    NcLines lines(out);
    for (;;) {
      fields.SkipBlanks();
      if (fields.AtEnd()) break;
      fields.Integer();  // words
      fields.SkipBlanks();
      fields.Integer();  // sequence
      fields.SkipBlanks();
      const long recordClass = fields.Integer();
      fields.SkipBlanks();
      // The end record has no code: its ';' follows the class directly, and 0 stands in.
      const long code = fields.Kind() == 'I' ? fields.Integer() : 0;
      fields.SkipBlanks();
      // The two fields before the coordinates are stepped over unread; then each three reals make
      // one line, so a record with six gives two.
      if (recordClass == 5000 && code == 5) {
        fields.Skip();
        fields.SkipBlanks();
        fields.Skip();
        fields.SkipBlanks();
        while (fields.Kind() == 'F') {
          const double x = fields.Real();
          fields.SkipBlanks();
          const double y = fields.Real();
          fields.SkipBlanks();
          const double z = fields.Real();
          fields.SkipBlanks();
          lines.Move(x, y, z);
        }
      }
      fields.EndRecord();
      // Whatever follows the end record is not read.
      if (recordClass == 14000) break;
    }
  }
  // Closing writes out what stdio still holds, so a full disk can first show here.
  return std::fclose(out) == 0 ? 0 : 1;
}
