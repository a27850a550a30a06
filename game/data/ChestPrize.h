#pragma once
// A chest's prize as the save and the chest screens carry it: kind x Rate + value, kind 1
// diamonds (value = amount), 2 a ball skin (ball id), 3 a song (song id). 0 is no prize.
// The draw turns a chest table outcome (1-5) into a prize: 100, 200 or 300 diamonds, a
// ball or a song not yet owned, and 400 diamonds when no ball or song is left to give.
struct ChestPrize {
    static constexpr int Rate = 100000;
    static constexpr int Gold = 1, Ball = 2, Song = 3;
    static constexpr int kNothingLeftGold = 400;

    int giftId = 0;

    static constexpr ChestPrize Of(int kind, int value) { return {kind * Rate + value}; }
    constexpr int kind() const { return giftId / Rate; }
    constexpr int value() const { return giftId % Rate; }
    constexpr bool empty() const { return giftId == 0; }
    // A code the chest screens can have written: a known kind with a positive value.
    constexpr bool valid() const { return giftId > 0 && kind() >= Gold && kind() <= Song && value() > 0; }

    // `outcome` from the chest table's draw (1..5); `ball` and `song` the random picks
    // (-1 when there is none left).
    static constexpr ChestPrize Draw(int outcome, int ball, int song) {
        switch (outcome) {
            case 1:
                return Of(Gold, 100);
            case 2:
                return Of(Gold, 200);
            case 3:
                return Of(Gold, 300);
            case 4:
                return ball > 0 ? Of(Ball, ball) : Of(Gold, kNothingLeftGold);
            case 5:
                return song > 0 ? Of(Song, song) : Of(Gold, kNothingLeftGold);
            default:
                return Of(Gold, 100);
        }
    }
};
