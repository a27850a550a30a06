#pragma once
// What every screen does when a song download it started ends: the analytics of a preview's
// outcome and the song-load notice (text 73) of a failed preview or run download.
#include <string>

namespace screens {

// A preview's download ended (`error` empty when it plays): "song_down_success" or
// "song_down_fail" with "down_message=audition", for a song that was not on the device.
void ReportPreviewEnd(int songId, bool inLocal, const std::string& error);

// A preview could not load: the song-load notice, held back while a run is starting or
// running (the notice would cover it).
void ShowPreviewLoadError();

// A song for a run could not load: the loading screen closes and the song-load notice shows.
void ShowRunLoadError();

}  // namespace screens
