#pragma once

// The ids the program loads its icons and click sounds by, read by the resource script
// (windres) and by the code alike: plain #defines only.

#define LARGE_ICON_ID 105
#define SMALL_ICON_ID 117

// One of each four is played at random when assemblies join, and when one is split.
#define ATTACH_SOUND_1 107
#define ATTACH_SOUND_2 109
#define ATTACH_SOUND_3 110
#define ATTACH_SOUND_4 111
#define DETACH_SOUND_1 108
#define DETACH_SOUND_2 112
#define DETACH_SOUND_3 113
#define DETACH_SOUND_4 114
