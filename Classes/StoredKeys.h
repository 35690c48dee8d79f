// StoredKeys — every persistent value of the game, named once, with its type.
//
//     int coins = Keys::TotalEarnedCoins.get();
//     coins = Keys::TotalEarnedCoins.add(200);   // a counter changes by what it gains, never by a copy
//     if (Keys::Music.isOn()) ...
//     bool owned = Keys::Ball.get(3) != 0;      // "Ball_3"
//
// An absent key reads 0, 0.0 or "" (as the store does). What the launch writes into keys that read
// 0 or "" and the first launch's grant are at the end of this header (GameApp::applyStoredDefaults
// and GameApp::grantFirstLaunch write them); no other file holds a stored default.
// Every accessor takes the store, by default the process's one. Writes that belong together
// (a purchase, a grant with its marker) go in one `zen::SettingsStore::transact`.
#pragma once

#include <optional>
#include <string>

#include "engine/base/Log.h"
#include "engine/storage/SettingsStore.h"

namespace Keys {

inline zen::SettingsStore& defaultStore() {
    return zen::SettingsStore::instance();
}

struct IntKey {
    const char* name;
    int launchDefault = 0;
    int get(zen::SettingsStore& store = defaultStore()) const { return store.getIntegerForKey(name); }
    void set(int value, zen::SettingsStore& store = defaultStore()) const { store.setIntegerForKey(name, value); }
    /// Adds to what the store holds now, stopping at the int limits; the new value.
    int add(int delta, zen::SettingsStore& store = defaultStore()) const { return store.addToInteger(name, delta); }
    /// Takes n when the store holds at least that many: the count left, or nothing when short.
    std::optional<int> take(int n, zen::SettingsStore& store = defaultStore()) const {
        std::optional<int> left;
        store.transact([&] {
            const int now = get(store);
            if (now < n) return false;
            set(now - n, store);
            left = now - n;
            return true;
        });
        return left;
    }
    /// Raises the stored value to `least` when it is below; the value held afterwards.
    int raiseTo(int least, zen::SettingsStore& store = defaultStore()) const {
        int held = least;
        store.transact([&] {
            held = get(store);
            if (held >= least) return false;
            set(held = least, store);
            return true;
        });
        return held;
    }
};

struct FloatKey {
    const char* name;
    float get(zen::SettingsStore& store = defaultStore()) const { return store.getFloatForKey(name); }
    void set(float value, zen::SettingsStore& store = defaultStore()) const { store.setFloatForKey(name, value); }
};

struct StringKey {
    const char* name;
    std::string get(zen::SettingsStore& store = defaultStore()) const { return store.getStringForKey(name); }
    void set(const std::string& value, zen::SettingsStore& store = defaultStore()) const {
        store.setStringForKey(name, value);
    }
};

/// An on/off switch stored as one of two words; `launchOn` is the state the launch stores when it is absent.
struct SwitchKey {
    const char* name;
    const char* onWord;
    const char* offWord;
    bool launchOn;
    std::string word(zen::SettingsStore& store = defaultStore()) const { return store.getStringForKey(name); }
    bool isSet(zen::SettingsStore& store = defaultStore()) const { return !word(store).empty(); }
    bool isOn(zen::SettingsStore& store = defaultStore()) const { return word(store) == onWord; }
    void set(bool on, zen::SettingsStore& store = defaultStore()) const {
        store.setStringForKey(name, on ? onWord : offWord);
    }
    /// The word for a state (buttons are named after it).
    const char* wordFor(bool on) const { return on ? onWord : offWord; }
};

/// One integer key per item number: the pattern holds one "%d".
struct NumberedKey {
    const char* pattern;
    std::string name(int n) const { return zen::formatString(pattern, n); }
    int get(int n, zen::SettingsStore& store = defaultStore()) const { return store.getIntegerForKey(name(n)); }
    void set(int n, int value, zen::SettingsStore& store = defaultStore()) const {
        store.setIntegerForKey(name(n), value);
    }
};

// Display and sound.
inline constexpr StringKey Resolution{"resolution"};  ///< "High", "Medium" or "Small", written every launch
inline constexpr SwitchKey Music{"Music", "Music_On", "Music_Off", true};
inline constexpr SwitchKey BallSound{"Ball_Sound", "Ball_Sound_On", "Ball_Sound_Off", true};

// Wallet and stock.
inline constexpr IntKey TotalEarnedCoins{"TotalEarnedCoins"};
inline constexpr IntKey TotalEarnedMagnets{"TotalEarnedMagnets"};
inline constexpr IntKey TotalEarnedTezz{"TotalEarnedTezz"};
inline constexpr IntKey TotalEarnedRevivals{"TotalEarnedRevivals"};

// Equipment: what is chosen, what is owned, which list the equipment scene shows ("ball" or "board").
inline constexpr int kStartingItem = 1;  ///< the ball and the board a new player owns and plays
inline constexpr IntKey SelectedBall{"SelectedBall", kStartingItem};
inline constexpr IntKey SelectedBoard{"SelectedBoard", kStartingItem};
inline constexpr NumberedKey Ball{"Ball_%d"};    ///< 1 when ball n is owned
inline constexpr NumberedKey Board{"Board_%d"};  ///< 1 when board n is owned
inline constexpr StringKey EquipmentType{"equipmentType"};

// Progress and grants.
inline constexpr FloatKey PreviousBest{"PreviousBest"};
// The player's own settings (the settings page); absent means the default.
inline constexpr IntKey MusicVolume{"MusicVolume"};  ///< percent, 0 to 100; absent: 100
inline constexpr IntKey SoundVolume{"SoundVolume"};  ///< percent, 0 to 100; absent: 100
inline constexpr IntKey Fullscreen{"Fullscreen"};    ///< 1: the desktop window starts filling the screen
inline constexpr IntKey FirstGame{"FirstGame"};      ///< 0 until the tutorial has run
inline constexpr IntKey FirstLaunch{"FirstLaunch"};  ///< 0 until the first-launch grant
inline constexpr IntKey LastYear{"LastYear"};        ///< years since 1900 of the last daily grant
inline constexpr IntKey LastDay{"LastDay"};          ///< day of that year (0-365)

// Online scores.
inline constexpr StringKey PlayerName{"PlayerName"};  ///< the name scores are sent under (the settings page)
inline constexpr StringKey ScoresUrl{"ScoresUrl"};    ///< the score server ("" = none)

// What the launch writes. Switches and equipment choices that read 0 or "" get their launch default
// (on the key's line above), in this order.
inline constexpr const SwitchKey* kLaunchSwitches[] = {&Music, &BallSound};
inline constexpr const IntKey* kLaunchChoices[] = {&SelectedBall, &SelectedBoard};

/// A value a grant stores.
struct IntGrant {
    const IntKey* key;
    int value;
};
/// The first launch's grant, stored once with its FirstLaunch marker: this stock, then the starting
/// ball and board owned, then the starting coins.
inline constexpr IntGrant kFirstLaunchStock[] = {
    {&TotalEarnedRevivals, 3}, {&TotalEarnedMagnets, 3}, {&TotalEarnedTezz, 2}};
inline constexpr IntGrant kFirstLaunchCoins{&TotalEarnedCoins, 5000};

}  // namespace Keys
