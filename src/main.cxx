// pixtape: start-up, the help text, and the detach from the launching shell.
// See LICENSE file for copyright and license details.
#include "RulerWindow.h"
#include "ServerReports.h"
#include "WindowManager.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#if FL_API_VERSION >= 10400
// Rulers place themselves and follow the pointer in screen coordinates, which Wayland does not
// allow; this keeps FLTK on X11 (XWayland on a Wayland desktop).
FL_EXPORT bool fl_disable_wayland = true;
#endif

const char *G_help =
    "\n"
    "pixtape - a simple onscreen pixel ruler for debugging GUIs\n"
    "Version 1.05\n"
    "\n"
    "KEYBOARD OPERATIONS\n"
    "    'c'                   Make a copy of the current ruler (in focus)\n"
    "    'Esc'                 Closes current ruler (in focus)\n"
    "    'q'                   Quit all rulers\n"
    "    Up,Down,Left,Right    Re-orients ruler (arrow points to where zero will be)\n"
    "\n"
    "MOUSE OPERATIONS\n"
    "    Left-Drag             Drags current ruler around for positioning\n"
    "    Left-Double-click     Reverses direction of current ruler's numbers\n"
    "    Left-Triple-click     Rotates current ruler 90 degrees\n"
    "    Middle-Click          Makes copy of current ruler\n"
    "\n"
    "AUTHOR\n"
    "    Written by the pixtape developers.\n"
    "    The latest version can be downloaded from the pixtape home page.\n"
    "    Building pixtape from source needs FLTK, a multi-platform graphics toolkit\n"
    "    supporting Windows, Linux, OSX and IRIX, from https://www.fltk.org/\n"
    "\n"
    "BUGS\n"
    "    Report bugs by e-mail to the pixtape developers, with \"pixtape bug report\"\n"
    "    in the subject of the message; other reports are ignored.\n"
    "\n"
    "COPYRIGHT\n"
    "    Copyright (C) 2026 the pixtape developers.\n"
    "\n"
    "    This program is free software; see the source for copying conditions.\n"
    "    There is NO warranty; not even for MERCHANTABILITY or FITNESS FOR A\n"
    "    PARTICULAR PURPOSE. The LICENSE file that came with the source\n"
    "    says more.\n";

// The ruler process's end of the channel on which it tells the launching process it is up.
static int G_ready_fd = -1;
static bool G_detached = false; // this is the ruler process, and the launching process has gone on

using Clock = std::chrono::steady_clock;
// The longest the ruler process waits for the first ruler to be on the screen: a window manager
// that never maps it must not hold a script or a shortcut for ever.
const std::chrono::seconds READY_WAIT(5);
// The longest the launching process waits, whatever the ruler process does (a grabbed server
// holds it before it can wait at all): READY_WAIT, and a moment for the word that it is up.
const std::chrono::seconds LAUNCHER_WAIT = READY_WAIT + std::chrono::seconds(1);

// Keep descriptors 0, 1 and 2 open, on /dev/null where the launcher closed them, so that nothing
// opened later (the handshake's socket, the display's connection) takes their numbers.
static void OpenStandardStreams() {
  int fd;
  do
    fd = open("/dev/null", O_RDWR);
  while (fd >= 0 && fd <= STDERR_FILENO);
  if (fd > STDERR_FILENO)
    close(fd);
}

// Put /dev/null where a standard stream was, so that whoever reads or writes the other end of it
// (a shell's capture, a pipe) sees its end.
static void LetGo(int fd) {
  int null = open("/dev/null", O_RDWR);
  if (null >= 0 && null != fd) {
    dup2(null, fd);
    close(null);
  }
}

// The status a shell gives a process that ended so: its own, or 128 + N for signal N.
static int ShellStatus(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
}

// The launching process: ends with 0 once the ruler process says its first ruler is up on `ready`
// (-1: no channel could be made) or is still running when LAUNCHER_WAIT has passed; with the ruler
// process's status if it ends before.
[[noreturn]] static void Launcher(pid_t pid, int ready) {
  const Clock::time_point deadline = Clock::now() + LAUNCHER_WAIT;
  for (;;) {
    const long left = std::max<long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    pollfd channel = {ready, POLLIN, 0};
    bool ended = false; // the ruler process let go of its end: it ended before its ruler was up
    // with no channel, look at the ruler process again in a moment
    if (poll(&channel, ready < 0 ? 0 : 1,
             static_cast<int>(ready < 0 ? std::min(left, 10L) : left)) > 0) {
      char byte;
      const ssize_t n = read(ready, &byte, 1);
      if (n == 1)
        exit(0);
      ended = n == 0;
      if (ended)
        ready = -1;
    }
    int status;
    pid_t waited;
    do
      waited = waitpid(pid, &status, ended ? 0 : WNOHANG);
    while (waited < 0 && errno == EINTR);
    if (waited == pid)
      exit(ShellStatus(status));
    if (Clock::now() >= deadline)
      exit(0);
  }
}

// Detach from the launching shell. The shell gets its prompt back, with status 0, once the first
// ruler is up; if the ruler process dies before that (no display, say), with its status. The
// rulers run in a session of their own, so that the Ctrl+C, hang-up or job control meant for the
// launching shell or script does not reach them.
void Fork() {
  int ends[2];
  // A socket rather than a pipe: send() can avoid SIGPIPE should the launching process be gone.
  bool handshake = socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0;
  // A launcher started with SIGCHLD ignored would find its child reaped by the kernel, its status
  // gone: it waits with the default disposition, and the ruler process gets back the one it had.
  struct sigaction wait_default = {}, inherited;
  wait_default.sa_handler = SIG_DFL;
  sigemptyset(&wait_default.sa_mask);
  bool swapped = sigaction(SIGCHLD, &wait_default, &inherited) == 0;
  pid_t pid = fork();
  if (pid <= 0 && swapped)
    sigaction(SIGCHLD, &inherited, nullptr);
  if (pid > 0) {
    if (handshake)
      close(ends[1]);
    Launcher(pid, handshake ? ends[0] : -1);
  }
  if (handshake) {
    close(ends[0]);
    if (pid == 0)
      G_ready_fd = ends[1];
    else // fork failed: run on undetached, nobody to tell
      close(ends[1]);
  }
  if (pid == 0) {
    G_detached = true;
    setsid();
    // Rulers read and print nothing, so let go of the launcher's input and output: `$(pixtape)`
    // or a pipe then ends with the launching process. stderr stays for the toolkit's messages
    // until the first ruler is up.
    LetGo(STDIN_FILENO);
    LetGo(STDOUT_FILENO);
  }
}

static bool G_exposed = false; // the server has shown the first ruler and asked it to paint

static int NoteExposed(void *event, void *ruler) {
  const XEvent *e = static_cast<const XEvent *>(event);
  if (e->type == Expose && e->xexpose.window == fl_xid(static_cast<Fl_Window *>(ruler)))
    G_exposed = true;
  return 0;
}

// Let the launching process go once the first ruler is on the screen: the window manager has
// mapped it, and it has painted itself there. A script may take a screenshot right after.
static void ReportStarted(Fl_Window &ruler) {
  if (!G_detached)
    return;
  Fl::add_system_handler(NoteExposed, &ruler);
  const Clock::time_point deadline = Clock::now() + READY_WAIT;
  for (std::chrono::duration<double> left = READY_WAIT;
       !G_exposed && ruler.shown() && left.count() > 0; left = deadline - Clock::now())
    Fl::wait(left.count());
  Fl::remove_system_handler(NoteExposed);
  Fl::flush(); // the painting the exposure asked for
  XSync(fl_display, False);
  if (G_ready_fd >= 0) {
    char byte = 1;
    send(G_ready_fd, &byte, 1, MSG_NOSIGNAL);
    close(G_ready_fd);
    G_ready_fd = -1;
  }
  // A stderr that is a pipe or a socket is someone's capture (`$(pixtape 2>&1)`, a remote shell)
  // that waits for its end; a terminal or a file keeps the toolkit's later messages.
  struct stat err;
  if (fstat(STDERR_FILENO, &err) == 0 && (S_ISFIFO(err.st_mode) || S_ISSOCK(err.st_mode)))
    LetGo(STDERR_FILENO);
}

// FLTK crashes on a display whose screen number the server does not have (":0.-1"; Xlib itself
// refuses ":0.5"): that display cannot be opened, and the shell is told so.
static void CheckScreen() {
  const char *name = XDisplayName(nullptr);
  const char *colon = strrchr(name, ':');
  if (!colon || !strchr(colon, '.'))
    return;
  Display *display = XOpenDisplay(nullptr);
  if (!display) // FLTK says why
    return;
  const int screen = DefaultScreen(display), screens = ScreenCount(display);
  XCloseDisplay(display);
  if (screen < 0 || screen >= screens) {
    fprintf(stderr, "pixtape: cannot open display %s: the server has no screen %d\n", name, screen);
    exit(1);
  }
}

int main(int argc, char **argv) {
  OpenStandardStreams();
  for (int i = 1; i < argc; i++) {
    if (argv[i][0] == '-' && argv[i][1] == 'h') {
      fputs(G_help, stderr);
      exit(1);
    }
  }
  Fork(); // before any FLTK call: only the ruler process opens the display
  CheckScreen();
  // WM_CLASS "pixtape", "Pixtape" on every ruler, for window-manager rules and task switchers
  Fl_Window::default_xclass("pixtape");
  fl_open_display();
  Fl::add_system_handler(NoteRulers, nullptr); // before any ruler is shown: its reports are read
  UseIcon();
  ManagerWay way; // shared by every ruler, as they learn it
  // made as wide as the work area of the monitor the pointer is on: the one pixtape started on
  RulerWindow ruler(way, true, false);
  ReportStarted(ruler);
  return Fl::run();
}
