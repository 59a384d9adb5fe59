#pragma once
// How the display goes dark, decided at each display-off of the program from
// the settings of that moment (window-free).

enum class DarkWay {
    SwitchOff,       // SC_MONITORPOWER: the monitors' own power saving
    DisplayTimeout,  // Windows' display timeout set to a second: a switch-off
                     // that a Modern Standby PC does not take for a standby
    CoverAll,        // black windows over every monitor, the signal kept
    CoverOthers,     // the same over every monitor but the one in use
};

struct DarkChoice {
    int blank = 0;               // "Blank": 1 every monitor covered, 2 all but the one in use
    bool awake = false;          // "Awake"
    bool modernStandby = false;  // the PC's display-off is a standby (AoAc)
    bool lockScreen = false;     // the lock screen will be up: Windows' own, never covered
    int monitors = 1;
};

DarkWay ChooseDarkWay(const DarkChoice& choice);
