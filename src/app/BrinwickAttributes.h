#pragma once
// The labels that mark classes and members of the game, and the registry that answers for them (C++
// has no attributes). Only DefaultComponent changes behaviour: the application root adds every class
// so marked as a component at start-up. The other labels name classes and members for the developer
// menu, which the shipped game does not build.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace Brinwick {

enum class AttributeType {
    Brinwick,  // the base label with a Value; DebugMenu, Scene, ArrayValue and Enum are Brinwick labels
    DebugMenu,
    Scene,
    ArrayValue,
    Enum,
    DefaultComponent,
    DataRange,
    ButtonSet,
    Hide,
    Title,
};

struct Attribute {
    AttributeType type;
    std::string value;  // Value of a Brinwick label, Title of a Title label, empty otherwise
    // Whether this label is of the asked type (a derived label is one of its base too).
    bool Is(AttributeType asked) const;
};

// A labelled class ("BrinwickSettings") or member ("BrinwickSettings.BGM").
struct TypeInfo {
    std::string name;
    bool isClass = true;
    std::vector<Attribute> attributes;
    // For default components: adds the component to an object (set by the class's owner).
    std::function<engine::Component*(engine::GameObject&)> addComponent;
};

class Attributes {
public:
    // True iff both are given and the member carries a label of that type.
    static bool Has(const TypeInfo* member, std::optional<AttributeType> attributeType);
    static bool Has(std::string_view member, AttributeType attributeType);
    static const TypeInfo* Find(std::string_view name);
    // Every labelled class and member, in order of definition.
    static const std::vector<TypeInfo>& All();
    // Lets a default component's owner say how the component is added; answers the previous way.
    static std::function<engine::Component*(engine::GameObject&)> SetComponentFactory(std::string_view className,
                                    std::function<engine::Component*(engine::GameObject&)> factory);
};

namespace Util {
// The labelled classes, in order of definition, carrying a label of the type (and, when subInfo is
// given, one whose Value equals it); each class once.
std::vector<const TypeInfo*> GetTypeList(AttributeType attributeType,
                                         std::optional<std::string_view> subInfo = std::nullopt);
}  // namespace Util

}  // namespace Brinwick
