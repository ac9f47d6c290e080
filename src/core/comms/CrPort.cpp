#include "comms/CrPort.h"

#include "comms/PortError.h"
#include "text/PrintfFormat.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;

// Opens the device for reading and writing and takes it for this descriptor
// alone; -1 with errno set when that is not possible now.
int openExclusive(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        errno = EBUSY;
        return -1;
    }
    // A program that set the exclusive flag without taking the lock holds the
    // line too (root gets past the flag, so look at it).
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
        ::close(fd);
        errno = EBUSY;
        return -1;
    }
    // Keeps out programs that do not take the lock; a failure here (a device
    // that is not a terminal) shows up when the line settings are read.
    ::ioctl(fd, TIOCEXCL);
    return fd;
}

void releaseExclusive(int fd) {
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

QString groupOf(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return {};
    if (const group* g = ::getgrgid(st.st_gid))
        return QString::fromLocal8Bit(g->gr_name);
    return QString::number(st.st_gid);
}

// Why the open failed, in words the user can act on.
QString openFailureReason(const QString& device, int error) {
    const QByteArray path = device.toLocal8Bit();
    switch (error) {
    case EACCES:
    case EPERM: {
        const QString group = groupOf(path);
        return printfFormat(builtinText(Str::SerialPortNoAccess), {device, group, group});
    }
    case EBUSY:
    case EWOULDBLOCK:
        return printfFormat(builtinText(Str::SerialPortBusy), {device});
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return printfFormat(builtinText(Str::SerialPortAbsent), {device});
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

speed_t speedFor(unsigned baud) {
    switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
    }
}

} // namespace

void CrPort::applyLineDiscipline(termios& t, unsigned baud, int parity) {
    if (const speed_t speed = speedFor(baud); speed != B0) {
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
    }
    t.c_cflag = (t.c_cflag & ~(CSIZE | CSTOPB | CRTSCTS)) | CS8 | CLOCAL | CREAD;
    switch (parity) {
    case CrPort::NoParity:
        t.c_cflag &= ~(PARENB | PARODD);
        t.c_iflag &= ~INPCK;
        break;
    case CrPort::OddParity:
        t.c_cflag |= PARENB | PARODD;
        t.c_iflag |= INPCK;
        break;
    case CrPort::EvenParity:
        t.c_cflag = (t.c_cflag | PARENB) & ~PARODD;
        t.c_iflag |= INPCK;
        break;
    default: // any other code keeps the device's parity
        break;
    }
    // Raw bytes: no flow control, no translation, no replacement or stripping.
    t.c_iflag &= ~(IXON | IXOFF | IXANY | IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR
                   | ICRNL | IGNPAR);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
}

CrPort::~CrPort() { close(); }

void CrPort::open(const QString& device, unsigned baud, int parity, unsigned intervalMs,
                  unsigned multiplierMs, unsigned constantMs) {
    close();
    device_ = device;
    const int fd = openExclusive(device.toLocal8Bit());
    if (fd < 0)
        throw PortError(Str::SerialPortUnavailable, openFailureReason(device, errno));
    termios t {};
    if (::tcgetattr(fd, &t) != 0) {
        releaseExclusive(fd);
        throw PortError(Str::CouldNotReadPortState);
    }
    applyLineDiscipline(t, baud, parity);
    ::tcsetattr(fd, TCSANOW, &t);
    int rts = TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &rts);
    int dtr = TIOCM_DTR;
    ::ioctl(fd, TIOCMBIC, &dtr);
    intervalMs_ = intervalMs;
    multiplierMs_ = multiplierMs;
    constantMs_ = constantMs;
    fd_ = fd;
    open_.store(true, std::memory_order_release);
}

int CrPort::close() {
    if (!open_.exchange(false, std::memory_order_acq_rel))
        return 0;
    releaseExclusive(fd_);
    fd_ = -1;
    return 1;
}

int CrPort::read(std::uint8_t* buffer, std::size_t maxBytes, std::size_t& got) {
    got = 0;
    if (!isOpen())
        return -1;
    const bool totalLimit = multiplierMs_ != 0 || constantMs_ != 0;
    const auto deadline = Clock::now()
        + std::chrono::milliseconds(std::uint64_t{multiplierMs_} * maxBytes + constantMs_);
    while (got < maxBytes) {
        int waitMs = -1;
        if (totalLimit) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                break;
            waitMs = static_cast<int>(left.count());
        }
        if (got > 0 && intervalMs_ != 0)
            waitMs = waitMs < 0 ? static_cast<int>(intervalMs_)
                                : std::min(waitMs, static_cast<int>(intervalMs_));
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return failed(errno);
        if (ready == 0)
            break;
        const ssize_t n = ::read(fd_, buffer + got, maxBytes - got);
        if (n > 0)
            got += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return failed(errno);
        else if (p.revents & (POLLHUP | POLLERR))
            return failed(EIO); // the line went away (adaptor unplugged, far end closed)
        else if (n == 0)
            break;
    }
    return 0;
}

int CrPort::write(const std::uint8_t* buffer, std::size_t count) {
    if (!isOpen())
        return -1;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, buffer + done, count - done);
        if (n >= 0) {
            done += static_cast<std::size_t>(n);
        } else if (errno == EAGAIN) {
            // A line that takes nothing (a stalled adaptor, a far end that
            // stopped reading) must not hold the writer for ever.
            pollfd p{fd_, POLLOUT, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(writeTimeout_.count()));
            if (ready == 0)
                return ETIMEDOUT;
            if (ready < 0 && errno != EINTR)
                return failed(errno);
        } else if (errno != EINTR) {
            const int error = errno;
            close();
            return error;
        }
    }
    return 0;
}

void CrPort::discardInput() {
    if (isOpen())
        ::tcflush(fd_, TCIFLUSH);
}

int CrPort::failed(int error) {
    if (error != EBADF)
        close();
    return error;
}

bool CrPort::canOpen(const QString& device) {
    const int fd = openExclusive(device.toLocal8Bit());
    if (fd < 0)
        return false;
    releaseExclusive(fd);
    return true;
}

} // namespace corvane
