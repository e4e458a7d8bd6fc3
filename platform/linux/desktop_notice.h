#pragma once

struct Notice;

// A desktop notification over the session bus. Without a bus or a notification service the
// call fails, unseen, and nothing waits for it.
void showDesktopNotice(const Notice& notice);
