/*
 * Starts Xvfb, reads the display number it chose from a pipe, and drives that display in two ways:
 * shell commands to xdotool for input and window search, and short Xlib connections for pixels,
 * geometry and close requests. A failed start leaves `name_` empty and a reason in `error_`, so
 * callers check `running()` before anything else. Window ids come from `WaitForWindow` and are
 * passed to the other methods.
 */
#include "XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "engine/render/PngEncoder.h"

namespace testaudio {

namespace {
// Returns the command's standard output. An empty string can mean a failed start, a failed command
// or one that printed nothing; the exit status is not passed on.
std::string Run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[512];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// Holds one connection for the length of a call and closes it on each return path. Callers test
// `d` first. The server runs with `-noreset`, so closing the last connection does not reset it.
struct Conn {
    Display* d = nullptr;
    explicit Conn(const std::string& name) { d = XOpenDisplay(name.c_str()); }
    ~Conn() {
        if (d) XCloseDisplay(d);
    }
};
}  // namespace

XDisplay::XDisplay(int width, int height) {
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0) {
        error_ = "Xvfb or xdotool is not installed (scripts/setup installs them)";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "pipe failed";
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // `pipe` sets no close-on-exec flag, so this descriptor keeps its number and stays open across
    // the exec below.
    const std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        // -displayfd: the server picks a free display number and writes it to the pipe.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must drop its copy of the write end; otherwise the read below would never see end
    // of file when Xvfb exits without writing a number.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        error_ = "cannot start Xvfb";
        return;
    }
    // Reads one byte at a time up to the newline, so "7" and a newline give the name ":7". End of
    // file before any digit leaves this empty.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb did not start";
        return;
    }
    name_ = ":" + number;
}

XDisplay::~XDisplay() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

std::string XDisplay::Xdotool(const std::string& args) const {
    return Run("DISPLAY=" + name_ + " xdotool " + args + " 2>/dev/null");
}

unsigned long XDisplay::WaitForWindow(const std::string& title, double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // The title sits between `^` and `$` in a regular expression, so a longer title that
        // merely contains it does not match, and special characters in it act as a pattern.
        const std::string out = Xdotool("search --name '^" + title + "$'");
        // xdotool prints one id per line and `strtoul` stops at the newline, which yields the
        // first match.
        if (!out.empty()) return std::strtoul(out.c_str(), nullptr, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

XDisplay::Geometry XDisplay::WindowGeometry(unsigned long window) const {
    Geometry g;
    Conn c(name_);
    if (!c.d) return g;
    XWindowAttributes a;
    if (!XGetWindowAttributes(c.d, window, &a)) return g;
    Window child;
    // A window's own attributes give its position relative to its parent, which may be a window
    // manager's frame. Translating its corner (0, 0) to the root window gives the position on the
    // screen.
    XTranslateCoordinates(c.d, window, DefaultRootWindow(c.d), 0, 0, &g.x, &g.y, &child);
    g.w = a.width;
    g.h = a.height;
    return g;
}

long XDisplay::Pixel(int x, int y) const {
    Conn c(name_);
    if (!c.d) return -1;
    XImage* img = XGetImage(c.d, DefaultRootWindow(c.d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return -1;
    // The mask keeps 24 colour bits, so a real pixel is never negative and -1 stays free for
    // failure. Pure red is 0xff0000.
    const long p = static_cast<long>(XGetPixel(img, 0, 0) & 0xffffff);
    XDestroyImage(img);
    return p;
}

bool XDisplay::Screenshot(const std::string& pngPath) const {
    Conn c(name_);
    if (!c.d) return false;
    const int w = DisplayWidth(c.d, 0), h = DisplayHeight(c.d, 0);
    XImage* img = XGetImage(c.d, DefaultRootWindow(c.d), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                            AllPlanes, ZPixmap);
    if (!img) return false;
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            // Rows are stored top to bottom with four bytes per pixel: at width 640, pixel (2, 1)
            // starts at (640 + 2) * 4 = 2568.
            unsigned char* o = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            // A pixel of 0x336699 becomes the bytes 0x33, 0x66, 0x99, and the fourth byte is
            // always opaque.
            o[0] = static_cast<unsigned char>((p >> 16) & 0xff);
            o[1] = static_cast<unsigned char>((p >> 8) & 0xff);
            o[2] = static_cast<unsigned char>(p & 0xff);
            o[3] = 255;
        }
    XDestroyImage(img);
    std::vector<unsigned char> png;
    if (!engine::EncodePngRgb(w, h, rgba.data(), png, nullptr)) return false;
    std::ofstream(pngPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return true;
}

bool XDisplay::RequestClose(unsigned long window) const {
    Conn c(name_);
    if (!c.d) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(c.d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(c.d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, X delivers the event to the client that created the window.
    // Success means the request was sent; the program may still take its time to close or decline.
    const bool ok = XSendEvent(c.d, window, False, NoEventMask, &e) != 0;
    XFlush(c.d);
    return ok;
}

}  // namespace testaudio
