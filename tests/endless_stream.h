// A stream source that never ends and never holds a line end: readers must
// stop at their limits instead of reading it whole.
#pragma once

#include <streambuf>

namespace lumivex::test {

class EndlessZeros : public std::streambuf {
  public:
    EndlessZeros() { setg(block_, block_, block_ + sizeof block_); }

  protected:
    int_type underflow() override {
        setg(block_, block_, block_ + sizeof block_);
        return traits_type::to_int_type('0');
    }

  private:
    char block_[4096] = {};
};

}  // namespace lumivex::test
