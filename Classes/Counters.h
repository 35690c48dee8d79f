// Counters the player earns (coins, stock): additions stop at the largest int instead of wrapping.
#pragma once

#include <climits>

inline int addSaturated(int total, int amount) {
    int sum = 0;
    if (!__builtin_add_overflow(total, amount, &sum)) return sum;
    return amount > 0 ? INT_MAX : INT_MIN;
}
