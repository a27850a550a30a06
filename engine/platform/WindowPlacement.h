#pragma once
// Where the game's window goes and how big it is: at first start, the largest window of the
// game's 720:1560 aspect that fits the display's usable area (the screen less panels and
// docks, and less the window's own frame); after that, the size, position and full-screen
// state the player left it in, remembered in the data folder ("window.json"), as long as
// it still fits a display that is connected.
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const IntRect&) const = default;
};

struct WindowPlacement {
    IntRect rect;  // the client area, in desktop coordinates
    bool fullscreen = false;

    // Frame sizes around the client area (title bar on top), as the window manager adds them.
    struct Borders {
        int top = 0, left = 0, bottom = 0, right = 0;
    };
    // The largest client area of exactly the aspect refW:refH (a whole multiple of it in
    // lowest terms) inside `usable` once the frame is added, centred in it. Never smaller
    // than minW x minH.
    static IntRect Fit(const IntRect& usable, const Borders& borders, int refW, int refH, int minW, int minH);
    // A remembered placement is used again when its client area fits inside one of the
    // displays' usable areas with its frame (a display that was unplugged, or a smaller
    // screen, makes it fall back to Fit).
    static bool FitsOnADisplay(const IntRect& rect, const Borders& borders, const std::vector<IntRect>& usable);

    // The file in `dataDir`; nullopt when missing or unreadable (logged when unreadable).
    static std::optional<WindowPlacement> Load(const std::string& dataDir);
    // Writes it atomically; false (logged) on failure.
    bool Save(const std::string& dataDir) const;
    static std::string FileIn(const std::string& dataDir);
};

}  // namespace engine
