// Starts a program and times it from its exec to the mapping of a top-level window with an exact name,
// and to the first picture drawn into that window, waiting on the X server's events rather than polling,
// so the figures are as fine as the clock. A window is mapped before anything is drawn in it: a program
// may map first and lay out its text afterwards, so the first picture is what the player waits for.
// Usage: kvz-map-clock NAME TIMEOUT_MS LOG -- PROGRAM [ARGS...]
// The program runs in a session of its own (its id is its pid, so all it starts can be found and ended)
// with its output in LOG. Once the window has been drawn into, prints "PID MAP_MS WINDOW PICTURE_MS" and
// leaves it running; after TIMEOUT_MS without the window or its picture, or on SIGINT/SIGTERM, ends the
// program's session and exits 1; 2 on a usage or start error.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

volatile sig_atomic_t stop_signal = 0;

void OnStopSignal(int signal) { stop_signal = signal; }

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

struct NameAtoms {
  xcb_atom_t net_wm_name;
  xcb_atom_t utf8_string;
};

// The EWMH name first (UTF-8, what a desktop shows), else the old WM_NAME.
std::string WindowName(xcb_connection_t* x, xcb_window_t window, const NameAtoms& atoms) {
  for (const auto& [property, type] : {std::pair{atoms.net_wm_name, atoms.utf8_string},
                                       std::pair{xcb_atom_t{XCB_ATOM_WM_NAME}, xcb_atom_t{XCB_ATOM_ANY}}}) {
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, property, type, 0, 1024), nullptr), &std::free);
    if (reply && reply->format == 8 && xcb_get_property_value_length(reply.get()) > 0) {
      return {static_cast<const char*>(xcb_get_property_value(reply.get())),
              static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
    }
  }
  return {};
}

// Forks and execs the program in a new session. The child sends the moment just before its exec through
// a close-on-exec pipe, then an errno only if the exec failed; end of file without one means it ran.
pid_t Launch(char** program, const char* log, Clock::time_point& exec_time) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int out = ::open(log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out >= 0 && in >= 0) {
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    const Clock::time_point now = Clock::now();
    (void)!::write(report[1], &now, sizeof now);
    ::execvp(program[0], program);
    const int error = errno;
    (void)!::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(report[1]);
  int error = 0;
  const bool started = pid > 0 && ::read(report[0], &exec_time, sizeof exec_time) == sizeof exec_time &&
                       ::read(report[0], &error, sizeof error) == 0;
  ::close(report[0]);
  if (pid > 0 && !started) {
    std::fprintf(stderr, "kvz-map-clock: cannot run %s: %s\n", program[0], std::strerror(error));
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

// Ends the program's whole session: TERM, a second's grace, then KILL.
void EndSession(pid_t pid) {
  ::kill(-pid, SIGTERM);
  for (int i = 0; i < 20 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i) ::usleep(50'000);
  ::kill(-pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || std::strcmp(argv[4], "--") != 0) {
    std::fprintf(stderr, "usage: kvz-map-clock NAME TIMEOUT_MS LOG -- PROGRAM [ARGS...]\n");
    return 2;
  }
  const std::string wanted = argv[1];
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::atol(argv[2]));

  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "kvz-map-clock: cannot open the display\n");
    return 2;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const NameAtoms atoms{Atom(x, "_NET_WM_NAME"), Atom(x, "UTF8_STRING")};
  // Every child of the root is a top-level window here (no window manager reparents them). The selection
  // is in force before the program starts, so no window can come before it.
  const std::uint32_t root_events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_void_cookie_t selected = xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &root_events);
  if (std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(x, selected), &std::free);
      error) {
    std::fprintf(stderr, "kvz-map-clock: cannot watch the root window\n");
    return 2;
  }

  // Each new top-level window gets a damage record, so the first drawing into it is reported.
  const xcb_query_extension_reply_t* damage_extension = xcb_get_extension_data(x, &xcb_damage_id);
  if (damage_extension == nullptr || !damage_extension->present) {
    std::fprintf(stderr, "kvz-map-clock: the X server has no DAMAGE extension\n");
    return 2;
  }
  const std::unique_ptr<xcb_damage_query_version_reply_t, decltype(&std::free)> damage_version(
      xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr), &std::free);
  if (!damage_version) {
    std::fprintf(stderr, "kvz-map-clock: cannot use the DAMAGE extension\n");
    return 2;
  }
  const std::uint8_t damage_notify = damage_extension->first_event + XCB_DAMAGE_NOTIFY;

  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);

  Clock::time_point exec_time;
  const pid_t pid = Launch(argv + 5, argv[3], exec_time);
  if (pid < 0) return 2;

  // A window may be named after it is mapped: each new top-level's name changes are watched too.
  std::set<xcb_window_t> mapped;
  xcb_window_t found = XCB_WINDOW_NONE;
  Clock::time_point seen;
  std::map<xcb_window_t, Clock::time_point> drawn_at;
  // The time is the event's arrival, before the round trip that reads the name.
  const auto look_at = [&](xcb_window_t window, Clock::time_point arrived) {
    if (found == XCB_WINDOW_NONE && WindowName(x, window, atoms) == wanted) {
      found = window;
      seen = arrived;
    }
  };
  const auto picture_seen = [&] { return found != XCB_WINDOW_NONE && drawn_at.count(found) != 0; };
  while (!picture_seen() && stop_signal == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd connection{xcb_get_file_descriptor(x), POLLIN, 0};
    if (xcb_connection_has_error(x)) break;
    ::poll(&connection, 1, static_cast<int>(left));
    while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
      const Clock::time_point arrived = Clock::now();
      const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
      switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
          const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
          const xcb_window_t window = reinterpret_cast<xcb_create_notify_event_t*>(event)->window;
          xcb_change_window_attributes(x, window, XCB_CW_EVENT_MASK, &events);
          xcb_damage_create(x, xcb_generate_id(x), window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
          xcb_flush(x);
          break;
        }
        case XCB_MAP_NOTIFY: {
          const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
          mapped.insert(window);
          look_at(window, arrived);
          break;
        }
        case XCB_UNMAP_NOTIFY: mapped.erase(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window); break;
        case XCB_PROPERTY_NOTIFY: {
          const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
          if (mapped.count(change->window) != 0 &&
              (change->atom == atoms.net_wm_name || change->atom == XCB_ATOM_WM_NAME)) {
            look_at(change->window, arrived);
          }
          break;
        }
        default:
          // The first drawing into a window (its background painted by the server counts only when the
          // program asked for one; ours and Qt's paint their own).
          if (event->response_type == damage_notify) {
            const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            drawn_at.emplace(damage->drawable, arrived);
          }
          break;
      }
    }
  }
  xcb_disconnect(x);
  if (!picture_seen()) {
    if (stop_signal == 0) {
      std::fprintf(stderr, "kvz-map-clock: no window named \"%s\"%s in time\n", wanted.c_str(),
                   found == XCB_WINDOW_NONE ? "" : " drawn into");
    }
    EndSession(pid);
    return 1;
  }
  const auto since_exec = [&](Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - exec_time).count();
  };
  std::printf("%d %.1f 0x%x %.1f\n", static_cast<int>(pid), since_exec(seen), static_cast<unsigned>(found),
              since_exec(std::max(seen, drawn_at[found])));
  return 0;
}
