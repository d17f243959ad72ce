/*
 * Stores the money and notifies the watchers after saving, so one that reads Deru() gets the new
 * amount; saving an equal amount notifies too.
 */
#include "state/PlayerData.h"

#include "state/RecordStore.h"

namespace {
constexpr const char* kKeyDeru = "Deru";
}

int PlayerData::Deru() { return RecordStore::LoadInt(kKeyDeru, 0); }

void PlayerData::SetDeru(int value) {
    RecordStore::SaveInt(kKeyDeru, value);
    _onDeruChanged.Raise();
}

engine::HandlerId PlayerData::AddListener(std::function<void()> action) { return _onDeruChanged.Add(std::move(action)); }
void PlayerData::RemoveListener(engine::HandlerId id) { _onDeruChanged.Remove(id); }

