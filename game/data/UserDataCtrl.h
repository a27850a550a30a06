#pragma once
// The one way to the player's save record. This first version answers from defaults and
// keeps nothing on disk; the save record and its store replace it.
#include "frame/Singleton.h"

class UserDataCtrl : public Singleton<UserDataCtrl> {
public:
    // Loads the save record, or creates it on a first start.
    void DataCheck();
    bool IsLoaded() const { return loaded_; }
    // The player's language, 1 English ... 10 Indonesian.
    int LanguageIndex() const { return languageIndex_; }
    void Dispose() override {}

private:
    friend class Singleton<UserDataCtrl>;
    UserDataCtrl() = default;
    bool loaded_ = false;
    int languageIndex_ = 1;
};
