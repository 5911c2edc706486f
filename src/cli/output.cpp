// Checked standard output.
#include "cli/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "cli/cli.h"

namespace orvex::cli {

// The put area is the whole fixed buffer; characters collect there until it is full or the stream
// is flushed.
FdOutputBuffer::FdOutputBuffer(int fd) : fd_(fd) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

// Partial writes and EINTR are retried until all pending bytes are out. Any other error is kept in
// error_, and every later drain then writes nothing and fails. The put area is reset even after an
// error, so bytes not yet written are dropped.
bool FdOutputBuffer::drain() {
    const char* at = pbase();
    std::size_t left = static_cast<std::size_t>(pptr() - pbase());
    while (left > 0 && error_ == 0) {
        const ssize_t n = ::write(fd_, at, left);
        if (n < 0) {
            if (errno != EINTR) error_ = errno;
            continue;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

// Called when the buffer is full: it is drained first, then c is stored. An eof argument only asks
// for the drain and gets not_eof on success.
FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int FdOutputBuffer::sync() {
    return drain() ? 0 : -1;
}

// Copies in chunks of whatever room is left, draining each time the buffer fills; a failed drain
// returns the count stored so far, which the stream treats as a short write.
std::streamsize FdOutputBuffer::xsputn(const char* data, std::streamsize size) {
    std::streamsize done = 0;
    while (done < size) {
        if (pptr() == epptr() && !drain()) return done;
        const std::streamsize room = epptr() - pptr();
        const std::streamsize n = std::min(room, size - done);
        std::memcpy(pptr(), data + done, static_cast<std::size_t>(n));
        pbump(static_cast<int>(n));
        done += n;
    }
    return done;
}

// Closes the descriptor at most once; the first error, from a write or from close, is the one
// kept.
bool FdOutputBuffer::finish() {
    const bool drained = drain();
    // close reports what a network file system or a full disk only tells at the end.
    if (fd_ >= 0 && ::close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
    return drained && error_ == 0;
}

// open returns the lowest free descriptor, so when a standard descriptor is closed /dev/null takes
// its number, and no file opened later can land on it. A descriptor other than the one wanted is
// closed again.
void holdClosedStandardDescriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is the one just found closed.
        const int held = ::open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
        if (held != fd && held >= 0) ::close(held);
    }
}

// A failure to write or close standard output replaces the command's own status with kNotWritable,
// even after a successful command.
int runToDescriptor(const std::vector<std::string>& args, int fd, std::ostream& err,
                    Teardown teardown) {
    FdOutputBuffer buffer(fd);
    std::ostream out(&buffer);
    const int status = run(args, out, err, teardown);
    out.flush();
    if (!buffer.finish()) {
        err << "orvex-decode: Cannot write standard output: " << std::strerror(buffer.error())
            << '\n';
        return kNotWritable;
    }
    return status;
}

}  // namespace orvex::cli
