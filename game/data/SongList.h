#pragma once
// One song of the catalogue, a row of "CSV/song_list" (fields in column order).
#include <string>
#include <vector>

#include "data/CsvDataTools.h"

struct SongList {
    int id = 0;  // also names "mp3/<id>.mp3" and the song's beat map
    std::string name;
    int goldNum = 0;    // price in gold
    int lockState = 0;  // 0 free, 1 gold, 2 rewarded ad, 3 gold or ad, 4 event song
    std::string icon;   // cover in the atlas "Song"
    std::string author;
    int bpm = 0;
    std::string level;     // "Easy", "Normal", "Hard": sprite in the atlas "Game"
    int levelId = 0;       // text id of the difficulty word
    int isDownload = 0;    // 0 packaged with the app, otherwise downloaded
    std::string label;     // "hot", "piano" or another badge sprite in "Game"; may be empty
    int recommendVal = 0;  // 0 not ranked, otherwise smaller first
    int abcost = 0;
    std::string activityId;  // non-empty for the artist event's songs
    std::string sceneId;     // theme ids "2|5"
    int expired = 0;         // 1: withdrawn, listed only for owners

    static constexpr const char* kCsvTypeName = "SongList";
    static const std::vector<CsvField<SongList>>& CsvFields() {
        static const std::vector<CsvField<SongList>> fields = {
            {"id", &SongList::id},           {"name", &SongList::name},
            {"goldNum", &SongList::goldNum}, {"lockState", &SongList::lockState},
            {"icon", &SongList::icon},       {"author", &SongList::author},
            {"bpm", &SongList::bpm},         {"level", &SongList::level},
            {"levelId", &SongList::levelId}, {"isDownload", &SongList::isDownload},
            {"label", &SongList::label},     {"recommendVal", &SongList::recommendVal},
            {"abcost", &SongList::abcost},   {"activityId", &SongList::activityId},
            {"sceneId", &SongList::sceneId}, {"expired", &SongList::expired},
        };
        return fields;
    }
};
