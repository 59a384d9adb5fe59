#include "monitor/DarkWay.h"

DarkWay ChooseDarkWay(const DarkChoice& choice)
{
    // Any other value of "Blank" is none: a hand-edited value switches off as before.
    if (!choice.lockScreen && (choice.blank == 1 || choice.blank == 2))
        return choice.blank == 2 && choice.monitors > 1 ? DarkWay::CoverOthers : DarkWay::CoverAll;
    return choice.awake && choice.modernStandby ? DarkWay::DisplayTimeout : DarkWay::SwitchOff;
}
