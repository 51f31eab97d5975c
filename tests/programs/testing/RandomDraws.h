#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>

namespace qvtest {

// The draws the random program generators make: one engine a program, so a
// seed and an index give the same program on every machine.
class RandomDraws {
 public:
  explicit RandomDraws(std::uint64_t state) : random_(state) {}

  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  double Real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
  template <typename T>
  T Pick(std::initializer_list<T> values) {
    return *(values.begin() + Uniform(0, static_cast<int>(values.size()) - 1));
  }
  std::mt19937_64& Engine() { return random_; }

 private:
  std::mt19937_64 random_;
};

}  // namespace qvtest
