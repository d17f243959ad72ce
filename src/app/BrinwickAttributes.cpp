/*
 * Builds one process-wide table of labelled classes and members and answers label queries by
 * scanning it in order. Has and Find look up single entries, while GetTypeList filters the
 * classes. The set of entries is fixed once built, so the pointers handed out stay valid; only an
 * entry's addComponent changes, through SetComponentFactory.
 */
#include "app/BrinwickAttributes.h"

#include <algorithm>
#include <utility>

namespace Brinwick {
namespace {

using A = AttributeType;

// Whether an entry counts as a class depends on the helper used here, not on a dot in its name:
// "ItemData.Has" is a class, "BrinwickSettings.BGM" a member.
std::vector<TypeInfo> Definitions() {
    auto cls = [](std::string name, std::vector<Attribute> attrs) { return TypeInfo{std::move(name), true, std::move(attrs), {}}; };
    auto member = [](std::string name, std::vector<Attribute> attrs) { return TypeInfo{std::move(name), false, std::move(attrs), {}}; };
    return {
        cls("CloudHelper", {{A::DefaultComponent, ""}}),
        cls("SceneChanger", {{A::DefaultComponent, ""}}),
        cls("SoundManager", {{A::DefaultComponent, ""}}),
        cls("TimeManager", {{A::DefaultComponent, ""}}),
        cls("ScenarioData", {{A::DebugMenu, "Standard"}}),
        cls("BrinwickSettings", {{A::DebugMenu, "Advanced"}, {A::Title, "アプリ設定"}}),
        member("BrinwickSettings.BGM", {{A::Title, "BGM ON/OFF"}}),
        member("BrinwickSettings.SE", {{A::Title, "SE ON/OFF"}}),
        member("BrinwickSettings.言語", {{A::ArrayValue, "LANG_LIST"}}),
        cls("ItemData.Has", {{A::DebugMenu, "Advanced"}, {A::DataRange, ""}, {A::Title, "所持アイテム"}}),
        cls("ItemData.HasBought", {{A::DataRange, ""}, {A::Title, "購入済み"}}),
        cls("ItemData.HasSold", {{A::DataRange, ""}, {A::Title, "売却済み"}}),
        cls("ItemData.Collection", {{A::Title, "アイテム図鑑"}, {A::DataRange, ""}}),
        member("AppConfig.IsRelease", {{A::Hide, ""}}),
    };
}

// Built on the first call, so a caller running during static initialisation still finds the full
// table.
std::vector<TypeInfo>& Registry() {
    static std::vector<TypeInfo> r = Definitions();
    return r;
}

}  // namespace

// The relation runs one way: a DebugMenu label also answers to Brinwick, but a plain Brinwick
// label does not answer to DebugMenu.
bool Attribute::Is(AttributeType asked) const {
    if (type == asked) return true;
    return asked == A::Brinwick && (type == A::DebugMenu || type == A::Scene || type == A::ArrayValue || type == A::Enum);
}

bool Attributes::Has(const TypeInfo* member, std::optional<AttributeType> attributeType) {
    if (!member || !attributeType) return false;
    return std::any_of(member->attributes.begin(), member->attributes.end(),
                       [&](const Attribute& a) { return a.Is(*attributeType); });
}

bool Attributes::Has(std::string_view member, AttributeType attributeType) { return Has(Find(member), attributeType); }

const TypeInfo* Attributes::Find(std::string_view name) {
    for (auto& t : Registry())
        if (t.name == name) return &t;
    return nullptr;
}

const std::vector<TypeInfo>& Attributes::All() { return Registry(); }

std::function<engine::Component*(engine::GameObject&)> Attributes::SetComponentFactory(
    std::string_view className, std::function<engine::Component*(engine::GameObject&)> factory) {
    // An unknown class name stores nothing and answers an empty function, just as a first
    // registration does, so the answer alone does not tell the two apart.
    for (auto& t : Registry())
        if (t.name == className) return std::exchange(t.addComponent, std::move(factory));
    return {};
}

std::vector<const TypeInfo*> Util::GetTypeList(AttributeType attributeType, std::optional<std::string_view> subInfo) {
    std::vector<const TypeInfo*> out;
    for (auto& t : Registry()) {
        if (!t.isClass) continue;
        // Type and value must match on the same label. DebugMenu with "Advanced" yields
        // BrinwickSettings and ItemData.Has, but not ScenarioData, whose value is "Standard".
        const bool match = std::any_of(t.attributes.begin(), t.attributes.end(), [&](const Attribute& a) {
            return a.Is(attributeType) && (!subInfo || a.value == *subInfo);
        });
        if (match) out.push_back(&t);
    }
    return out;
}

}  // namespace Brinwick
