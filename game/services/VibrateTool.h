#pragma once
// One short vibration per call when the player has vibration switched on. The vibration
// itself is a platform plug-in behind VibrationPlugin: a phone build installs the system
// vibrator; the desktop build's plug-in only counts the requests.
#include <memory>

#include "frame/Singleton.h"

class VibrationPlugin {
public:
    virtual ~VibrationPlugin() = default;
    virtual void Vibrate(int milliseconds) = 0;
};

// Counts the vibrations asked for (desktop and tests).
class CountingVibrationPlugin : public VibrationPlugin {
public:
    void Vibrate(int milliseconds) override {
        ++count;
        lastMilliseconds = milliseconds;
    }
    int count = 0;
    int lastMilliseconds = 0;
};

class VibrateTool : public Singleton<VibrateTool> {
public:
    int ms = 30;

    void StartVibrate();

    // The plug-in instance; null when the platform has none.
    VibrationPlugin* Plugin() const { return instance_.get(); }
    void InstallPlugin(std::unique_ptr<VibrationPlugin> plugin) { instance_ = std::move(plugin); }

    void Dispose() override {}

protected:
    void Init() override;

private:
    friend class Singleton<VibrateTool>;
    VibrateTool() = default;
    std::unique_ptr<VibrationPlugin> instance_;
};
