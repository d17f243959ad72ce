#pragma once
// The save store behind the framework's data hook: every call goes to the static operation of the same
// name. There is no status judging in this game.
#include "app/BrinwickISaveData.h"

class SaveDataIF : public Brinwick::ISaveData {
public:
    Brinwick::ImportResult FromStringArray(std::string_view userData, std::string_view splitter) override;
    std::string ToString(std::string_view splitter) override;
    Brinwick::ImportResult FromDictionary(const Brinwick::SaveDictionary& savedata) override;
    Brinwick::SaveDictionary ToDictionary() override;
    void Judge(std::string_view statusSet) override;
};
