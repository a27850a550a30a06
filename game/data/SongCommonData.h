#pragma once
// Where a song's music can be found: packaged with the app, or downloaded earlier into the
// writable data folder's "mp3/".
#include <string>

class SongCommonData {
public:
    // The music ships inside the app (the catalogue's isDownload is 0).
    static bool InStreaming(int songId);
    // The music is on the device: packaged, or downloaded to <data>/mp3/<id>.mp3.
    static bool InLocal(int id);
    // <writable data folder>/mp3/<id>.mp3
    static std::string LocalPath(int id);
};
