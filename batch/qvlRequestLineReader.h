#pragma once
// Reads the server's requests line by line with a bound on a line's length:
// a longer line is read to its end and dropped, never kept whole, so that a
// client cannot make the server hold what it sends without a line end.
#include <cstddef>
#include <istream>
#include <string>

// The longest request line the server reads, line end excluded.
constexpr std::size_t kRequestLineBound = std::size_t{1} << 20;

enum class qvlLineRead {
  kLine,     // `line` holds the next line, without its line end
  kTooLong,  // the next line was longer than the bound and has been skipped
  kEnd,      // the input has ended
};

// The next line of `in`; the last line may lack its line end.
qvlLineRead ReadRequestLine(std::istream& in, std::string& line, std::size_t bound = kRequestLineBound);
