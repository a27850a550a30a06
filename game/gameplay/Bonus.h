#pragma once
// Skin bonuses are whole percents. An amount with its bonus is rounded up, and the sum is
// made in integers: 7 % on 1200 diamonds is exactly 1284, where the float product
// 1.07f * 1200 lies above it and rounds up to 1285.
struct Bonus {
    // ceil(n * (100 + percent) / 100) for n >= 0; a negative total counts as none.
    static constexpr int Apply(int n, int percent) {
        const long long total = static_cast<long long>(n) * (100 + percent);
        if (total <= 0) return 0;
        return static_cast<int>((total + 99) / 100);
    }
};
