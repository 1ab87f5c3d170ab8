// The caller's line: the decision from the request, then the backend it names.
#include "door/line_setup.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <optional>
#include <set>
#include <string_view>

#include "door/door.hpp"
#include "platform/fd_line.hpp"
#include "platform/line.hpp"
#include "platform/rlogin_line.hpp"
#include "platform/serial_line.hpp"
#include "platform/stdio_line.hpp"
#include "platform/tcp_line.hpp"
#include "platform/telnet_line.hpp"

namespace zb {
namespace {

// The descriptors open at the start; nullopt until recorded (every open one counts then).
std::optional<std::set<int>>& InheritedDescriptors() {
  // The static lives as long as the process and is handed out by reference, so what
  // RecordInheritedDescriptors stores is what ProbeDescriptor later reads.
  static std::optional<std::set<int>> inherited;
  return inherited;
}

constexpr int kDoor32Serial = 1;
constexpr int kDoor32Telnet = 2;

// Accepts only text that is a number from end to end: "12" passes, "12a", " 12" and "+12" fail. A
// number outside min to max is still written to value, so callers may use value only when the
// result is true.
bool ParseNumber(std::string_view text, long min, long max, long& value) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
}

LinePlan Refused(std::string cause) {
  LinePlan plan;
  plan.backend = LineBackend::kRefused;
  plan.cause = std::move(cause);
  return plan;
}

LinePlan OnBackend(LineBackend backend, int fd = -1) {
  LinePlan plan;
  plan.backend = backend;
  plan.fd = fd;
  return plan;
}

LinePlan Serial(std::string device) {
  LinePlan plan;
  plan.backend = LineBackend::kSerial;
  plan.device = std::move(device);
  return plan;
}

LinePlan FromPortSwitch(const std::string& value) {
  const std::string_view v = value;
  long number = 0;
  if (v.empty())
    return Refused("/P names no line: give stdio, fd:N, telnet:N, rlogin:N, tcp:HOST:PORT or a device path");
  if (v == "stdio") return OnBackend(LineBackend::kStdio);
  // These three forms share one parse: what follows the first colon must be a descriptor number.
  // The upper bound of 2^30 keeps the later cast to int from losing anything.
  if (v.starts_with("fd:") || v.starts_with("telnet:") || NamesRloginLine(v)) {
    const bool telnet = v.starts_with("telnet:");
    if (!ParseNumber(v.substr(v.find(':') + 1), 0, 1L << 30, number)) {
      return Refused("/P " + value + ": the descriptor must be a number");
    }
    const int fd = static_cast<int>(number);
    if (telnet) return OnBackend(LineBackend::kTelnet, fd);
    if (NamesRloginLine(v)) return OnBackend(LineBackend::kRlogin, fd);
    // fd:0 becomes the stdio backend, while telnet:0 and rlogin:0 have already returned with their
    // own backends and descriptor 0. LinePlan::OnStdio therefore has to look at the descriptor as
    // well.
    if (fd == STDIN_FILENO) return OnBackend(LineBackend::kStdio);
    return OnBackend(LineBackend::kFd, fd);
  }
  if (v.starts_with("tcp:")) {
    std::string_view rest = v.substr(4);
    // Splitting at the last colon leaves earlier colons in the host, as a bracketed IPv6 host
    // needs; the brackets are stripped below. "tcp:bbs:23" gives host "bbs" and port "23".
    const std::size_t colon = rest.rfind(':');
    std::string_view host = colon == std::string_view::npos ? std::string_view() : rest.substr(0, colon);
    const std::string_view port = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // Without a colon both parts are empty and the switch is refused, as are ports 0 and 65536.
    // The parsed number serves only as a check; the plan keeps the port as text.
    if (host.empty() || !ParseNumber(port, 1, 65535, number))
      return Refused("/P " + value + ": expected tcp:HOST:PORT");
    LinePlan plan;
    plan.backend = LineBackend::kTcp;
    plan.host = std::string(host);
    plan.service = std::string(port);
    return plan;
  }
  // The forms above are matched case-sensitively, and whatever matches none of them is taken as a
  // device path.
  return Serial(value);
}

// The descriptor of DOOR32.SYS line 2 decides, whatever line 1 claims: BBS software
// writes comm type 2 with handle 0 for its pty on stdin, and sometimes -1 for "none".
LinePlan FromDoor32(const LineRequest& request, const DescriptorProbe& probe) {
  const int fd = request.door32_comm_handle;
  if (fd == STDIN_FILENO) return OnBackend(LineBackend::kStdio);
  // A negative handle never reaches the probe; it counts as not open, so the comm type below
  // decides.
  const DescriptorKind kind = fd < 0 ? DescriptorKind::kNotOpen : probe(fd);
  if (kind == DescriptorKind::kNotOpen) {
    if (request.door32_comm_type == kDoor32Telnet) return OnBackend(LineBackend::kStdio);
    // A serial handle that is not open here (a DOS driver's number): the COM device.
    return Serial(ComPortDevice(request.com_port));
  }
  if (kind == DescriptorKind::kOther) {
    return Refused("DOOR32.SYS: descriptor " + std::to_string(fd) + " is neither a socket, a terminal nor a pipe");
  }
  LinePlan plan = OnBackend(LineBackend::kFd, fd);
  // The flag changes only the name LineKindName reports. MakeCallerLine builds the same FdLine for
  // a socket, a terminal or a pipe.
  plan.socket = kind == DescriptorKind::kSocket;
  return plan;
}

}  // namespace

bool LinePlan::OnStdio() const {
  return backend == LineBackend::kStdio ||
         ((backend == LineBackend::kFd || backend == LineBackend::kTelnet || backend == LineBackend::kRlogin) &&
          fd == 0);
}

void RecordInheritedDescriptors() {
  std::set<int> open;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    // Opening the directory takes a descriptor that shows up in its own listing. It is left out
    // because it is closed again below, and its number could later go to one of the program's own
    // files.
    const int own = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
      long fd = 0;
      // The "." and ".." entries are not numbers, so ParseNumber drops them.
      if (ParseNumber(e->d_name, 0, 1L << 30, fd) && fd != own) open.insert(static_cast<int>(fd));
    }
    ::closedir(d);
  } else {
    constexpr int kMostLooked = 1024;  // without /proc: the usual descriptor limit
    for (int fd = 0; fd < kMostLooked; ++fd)
      if (::fcntl(fd, F_GETFD) != -1) open.insert(fd);
  }
  // The set is stored even when it is empty. From here on the optional has a value, and
  // ProbeDescriptor reports any descriptor missing from the set as not open.
  InheritedDescriptors() = std::move(open);
}

DescriptorKind ProbeDescriptor(int fd) {
  // F_GETFD only reads the descriptor's flags, so it tests whether the number is open without
  // changing anything.
  if (fd < 0 || ::fcntl(fd, F_GETFD) == -1) return DescriptorKind::kNotOpen;
  if (const auto& inherited = InheritedDescriptors(); inherited && !inherited->contains(fd)) {
    return DescriptorKind::kNotOpen;  // one of the program's own
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) return DescriptorKind::kNotOpen;
  if (S_ISSOCK(st.st_mode)) return DescriptorKind::kSocket;
  if (S_ISFIFO(st.st_mode)) return DescriptorKind::kPipe;
  // Only a descriptor that is neither a socket nor a FIFO gets this far. A regular file or
  // /dev/null is no terminal, so it ends as kOther, which FromDoor32 refuses.
  if (::isatty(fd)) return DescriptorKind::kTerminal;
  return DescriptorKind::kOther;
}

LinePlan PlanCallerLine(const LineRequest& request, const DescriptorProbe& probe) {
  // The local port is tested first, so a /P switch has no effect on a local session.
  if (IsLocalPort(request.com_port)) return {};  // no line at all
  // The flag decides, not the text: a /P without a value is refused by FromPortSwitch instead of
  // falling through to the drop file.
  if (request.port_switch_present) return FromPortSwitch(request.port_switch);
  if (request.door32_comm_type == kDoor32Serial || request.door32_comm_type == kDoor32Telnet) {
    return FromDoor32(request, probe);
  }
  // Reached with any comm type other than 1 or 2, including the -1 that stands for no DOOR32.SYS.
  return Serial(ComPortDevice(request.com_port));
}

std::string_view LineBackendName(LineBackend backend) {
  switch (backend) {
    case LineBackend::kLocal:
      return "local";
    case LineBackend::kRefused:
      return "none";
    case LineBackend::kStdio:
      return "stdio";
    case LineBackend::kFd:
      return "fd";
    case LineBackend::kTelnet:
      return "telnet";
    case LineBackend::kRlogin:
      return "rlogin";
    case LineBackend::kTcp:
      return "tcp";
    case LineBackend::kSerial:
      return "serial";
  }
  // The switch names every enumerator, so only a value outside the enumeration gets here.
  return "none";
}

std::string_view LineKindName(const LinePlan& plan) {
  return plan.backend == LineBackend::kFd && plan.socket ? "socket" : LineBackendName(plan.backend);
}

bool NamesRloginLine(std::string_view port_switch) { return port_switch.starts_with("rlogin:"); }

// The caller owns the returned line. Only the rlogin backend consumes admit; a caller must check
// for null before using the result.
std::unique_ptr<Line> MakeCallerLine(const LinePlan& plan, RloginAdmission admit) {
  switch (plan.backend) {
    case LineBackend::kStdio:
      return std::make_unique<StdioLine>();
    case LineBackend::kFd:
      return std::make_unique<FdLine>(plan.fd, plan.fd, "fd:" + std::to_string(plan.fd));
    case LineBackend::kTelnet:
      return std::make_unique<TelnetLine>(plan.fd);
    case LineBackend::kRlogin:
      return std::make_unique<RloginLine>(plan.fd, std::move(admit));
    case LineBackend::kTcp:
      return std::make_unique<TcpLine>(plan.host, plan.service);
    case LineBackend::kSerial:
      return std::make_unique<SerialLine>(plan.device);
    case LineBackend::kLocal:
    case LineBackend::kRefused:
      break;
  }
  return nullptr;
}

}  // namespace zb
