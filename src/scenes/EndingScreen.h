#pragma once
// The ending scene "エンディング": its authored timeline with the closing picture book, then the title
// loaded over it. The same objects placed inside the title replay the ending (memory mode).
#include "platform/Object.h"

class EndingScreen {
  public:
    // True while the ending moves to the title: the title reads it while it is created.
    static inline bool IsActive = false;
};
