// A server that accepts connections and never answers, for the start-up tests: a sound server or an
// X display that hangs. It listens, prints one line when ready and waits until it is killed.
// Usage: kvz-silent-socket unix PATH   (prints "ready")
//        kvz-silent-socket x11         (listens on 127.0.0.1 at the first free X port; prints the display
//                                       number N, for DISPLAY=127.0.0.1:N)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int ListenUnix(const char* path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return -1;
  return ::listen(fd, 16) == 0 ? fd : -1;
}

// X display N listens on TCP port 6000 + N; the machine is shared, so the first free one is taken.
int ListenX11(int& display) {
  for (display = 40; display < 400; ++display) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(6000 + display));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 16) == 0) {
      return fd;
    }
    ::close(fd);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc >= 2 ? argv[1] : "";
  if (kind == "unix" && argc == 3) {
    if (ListenUnix(argv[2]) < 0) return 1;
    std::printf("ready\n");
  } else if (kind == "x11" && argc == 2) {
    int display = 0;
    if (ListenX11(display) < 0) return 1;
    std::printf("%d\n", display);
  } else {
    std::fprintf(stderr, "usage: kvz-silent-socket unix PATH | kvz-silent-socket x11\n");
    return 2;
  }
  std::fflush(stdout);
  // Connections complete into the backlog without accept(); nothing is ever read or written.
  for (;;) ::pause();
}
