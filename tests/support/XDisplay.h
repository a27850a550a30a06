#pragma once
// A private X server for tests of the real window: Xvfb on a display number of its own,
// synthetic input through xdotool (the X input layer, as a mouse and keyboard give it),
// screenshots of the screen as PNG, and closing a window the way a window manager's close
// button does (WM_DELETE_WINDOW). Tests that need it skip when Xvfb or xdotool is missing.
#include <string>
#include <vector>

namespace testaudio {

class XDisplay {
public:
    XDisplay(int width, int height);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool running() const { return pid_ > 0 && !name_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }  // ":N"

    // xdotool with these arguments on this display; its standard output.
    std::string Xdotool(const std::string& args) const;
    // The first window whose title is `title`, waiting up to `seconds`; 0 when none.
    unsigned long WaitForWindow(const std::string& title, double seconds) const;
    struct Geometry {
        int x = 0, y = 0, w = 0, h = 0;
    };
    Geometry WindowGeometry(unsigned long window) const;
    // Writes the whole screen as PNG.
    bool Screenshot(const std::string& pngPath) const;
    // The RGB of a screen pixel (0xRRGGBB), or -1.
    long Pixel(int x, int y) const;
    // Asks the window to close, as a window manager does.
    bool RequestClose(unsigned long window) const;

private:
    int pid_ = -1;
    std::string name_, error_;
};

}  // namespace testaudio
