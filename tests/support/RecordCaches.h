#pragma once
// Drops what the game derived from the records, as a data reset does, so the next read sees the store
// a test or benchmark has just written.
#include "state/GameState.h"
#include "state/ItemData.h"
#include "state/RecordSheets.h"
#include "story/ScenarioData.h"
#include "text/SlumText.h"

namespace testsupport {

inline void DropRecordCaches() {
    ScenarioData::Reset();
    GameState::Reset();
    SlumText::Reset();
    ItemData::ClearCache();
    RecordSheets::ClearCache();
}

}  // namespace testsupport
