#pragma once
// The static hook through which the framework reaches game data. The town utilities install the save
// store's implementation at load; until then SaveData() is null.
#include <memory>

#include "app/BrinwickISaveData.h"

namespace Brinwick {

class DataIF {
public:
    static ISaveData* SaveData() { return Slot().get(); }
    static void SetSaveData(std::unique_ptr<ISaveData> saveData) { Slot() = std::move(saveData); }

private:
    static std::unique_ptr<ISaveData>& Slot() {
        static std::unique_ptr<ISaveData> slot;
        return slot;
    }
};

}  // namespace Brinwick
