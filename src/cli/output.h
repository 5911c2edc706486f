// Standard output of orvex-decode as a stream that remembers why a write failed, so that a full
// disk, a closed pipe or /dev/full ends the command with status 4 and the reason instead of a
// silently shortened output.
#pragma once

#include <array>
#include <iosfwd>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace orvex::cli {

// A buffered stream buffer over a file descriptor. The first failed write sticks: later output
// is dropped and error() keeps its errno.
class FdOutputBuffer : public std::streambuf {
  public:
    explicit FdOutputBuffer(int fd);
    FdOutputBuffer(const FdOutputBuffer&) = delete;
    FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;

    // Writes what is buffered and closes the descriptor; false (and error() set) on a failure.
    bool finish();
    int error() const { return error_; }

  protected:
    int_type overflow(int_type c) override;
    int sync() override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;

  private:
    bool drain();

    int fd_;
    int error_ = 0;
    std::array<char, 64 * 1024> buffer_{};
};

// A closed standard input, output or error would be taken by the next file opened (the log, a
// CSV file) and then be written to; each is held by /dev/null instead, standard output opened
// read-only so that writing it still fails as writing a closed one does.
void holdClosedStandardDescriptors();

// Runs one command line with standard output on fd (the descriptor is closed at the end);
// returns the exit status, 4 with "Cannot write standard output: <reason>" on err when the
// output could not be written completely.
int runToDescriptor(const std::vector<std::string>& args, int fd, std::ostream& err,
                    Teardown teardown = Teardown::Free);

}  // namespace orvex::cli
