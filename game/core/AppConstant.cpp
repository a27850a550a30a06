/*
 * Passes on screen size, version and storage folders from engine::Device, asking again on each
 * call; the folder getters end in a slash so a relative name can be appended directly.
 */
#include "core/AppConstant.h"

#include "engine/platform/Device.h"

int AppConstant::ScreenWidth() { return engine::Device::screenWidth(); }
int AppConstant::ScreenHeight() { return engine::Device::screenHeight(); }
const std::string& AppConstant::Version() { return engine::Device::version(); }
std::string AppConstant::StreamingAsset() { return engine::Device::streamingAssetsPath() + "/"; }
std::string AppConstant::PersistentDataPath() { return "file://" + engine::Device::persistentDataPath() + "/"; }
std::string AppConstant::DataPath() { return "file://" + engine::Device::dataPath() + "/"; }
