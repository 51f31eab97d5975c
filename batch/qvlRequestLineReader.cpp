#include "batch/qvlRequestLineReader.h"

qvlLineRead ReadRequestLine(std::istream& in, std::string& line, std::size_t bound) {
  line.clear();
  bool tooLong = false;
  bool readAny = false;
  char chunk[64 * 1024];
  for (;;) {
    in.getline(chunk, sizeof chunk);
    std::size_t got = static_cast<std::size_t>(in.gcount());
    // A full chunk without a line end sets failbit and leaves the rest of
    // the line to read; the end of the input sets eofbit. A line end that
    // was read is counted but not stored.
    const bool lineEnded = !in.fail() && !in.eof();
    if (lineEnded) --got;
    readAny = readAny || got > 0 || lineEnded;
    if (!tooLong && line.size() + got > bound) {
      tooLong = true;
      std::string().swap(line);
    }
    if (!tooLong) line.append(chunk, got);
    if (lineEnded || in.eof() || in.bad()) break;
    in.clear();
  }
  if (!readAny) return qvlLineRead::kEnd;
  return tooLong ? qvlLineRead::kTooLong : qvlLineRead::kLine;
}
