/*
 * Chooses the outcome of the scavenge button from the bag, the stock and the free charge.
 */
#include "story/ScavengeRules.h"

#include "state/ItemData.h"
#include "state/ScavengeState.h"

ScavengeRules::Judgement ScavengeRules::Judge() {
    if (ScavengeState::IsEnable())
        return {ScavengeState::HasFreeCharge() ? Answer::StartFree : Answer::OpenDialog, std::nullopt};
    // Reached only when scavenging is not enabled; these checks just pick the reason, a full bag
    // before missing stock.
    if (ItemData::Has::IsOverMax())
        return {Answer::Refused, TownRefusal::OneTalk("コリベ", "店舗選択不可", "アイテムFULL")};
    if (!ScavengeState::ゴミ山ストックあり())
        return {Answer::Refused, TownRefusal::OneTalk("コリベ", "店舗選択不可", "ゴミ山ストックなし")};
    return {};
}

bool ScavengeRules::CanScavenge() {
    const Answer a = Judge().answer;
    return a == Answer::StartFree || a == Answer::OpenDialog;
}
