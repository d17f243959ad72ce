// The engine's own component types, as scene files name them.
#include "platform/anim/Animation.h"
#include "platform/physics/Physics2D.h"
#include "platform/scenefile/Reflect.h"
#include "platform/ui/UiComponents.h"

namespace engine {

namespace {

// Adds the fields that live on the Collider2D base to the builder of a derived collider type. It
// returns the builder, so the caller can chain the fields of its own shape.
template <class T>
ComponentTypeBuilder<T>& ColliderFields(ComponentTypeBuilder<T>& b) {
    return b.Field("isTrigger", &Collider2D::isTrigger)
        .Field("offset", &Collider2D::offset)
        .Field("material", &Collider2D::material);
}

}  // namespace

void RegisterEngineComponents() {
    RegisterComponent<Animator>("Animator")
        .Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("updateUnscaled", &Animator::updateUnscaled);
    // The scene-file name TimelineWrap differs from the C++ name of the enum; the wrap field of
    // TimelinePlayer below has this type.
    RegisterEnum<TimelinePlayer::Wrap>("TimelineWrap", {{"Hold", TimelinePlayer::Wrap::Hold},
                                                        {"None", TimelinePlayer::Wrap::None},
                                                        {"Loop", TimelinePlayer::Wrap::Loop}});
    RegisterComponent<TimelinePlayer>("TimelinePlayer")
        .Field("asset", &TimelinePlayer::asset)
        .Field("playOnAwake", &TimelinePlayer::playOnAwake)
        .Field("updateUnscaled", &TimelinePlayer::updateUnscaled)
        .Field("wrap", &TimelinePlayer::wrap);

    RegisterEnum<RigidbodyType2D>("RigidbodyType2D", {{"Dynamic", RigidbodyType2D::Dynamic},
                                                      {"Kinematic", RigidbodyType2D::Kinematic},
                                                      {"Static", RigidbodyType2D::Static}});
    // Being a struct with named fields, it can be walked into by FindField, so a dotted path can
    // end in friction or bounciness.
    RegisterStruct<PhysicsMaterial2D>("PhysicsMaterial2D")
        .Field("friction", &PhysicsMaterial2D::friction)
        .Field("bounciness", &PhysicsMaterial2D::bounciness);
    RegisterComponent<Rigidbody2D>("Rigidbody2D")
        .Field("bodyType", &Rigidbody2D::bodyType)
        .Field("mass", &Rigidbody2D::mass)
        .Field("gravityScale", &Rigidbody2D::gravityScale)
        .Field("linearDrag", &Rigidbody2D::linearDrag)
        .Field("angularDrag", &Rigidbody2D::angularDrag)
        .Field("fixedRotation", &Rigidbody2D::fixedRotation);
    // The builder is kept in a variable because ColliderFields takes it by non-const reference,
    // which a temporary cannot bind to.
    auto box = RegisterComponent<BoxCollider2D>("BoxCollider2D");
    // BoxCollider2D ends up with four fields: isTrigger, offset and material from the helper, then
    // size.
    ColliderFields(box).Field("size", &BoxCollider2D::size);
    auto circle = RegisterComponent<CircleCollider2D>("CircleCollider2D");
    ColliderFields(circle).Field("radius", &CircleCollider2D::radius);
    // The UI types register themselves through their own function; calling it here lets one call
    // cover both sets.
    ui::RegisterUiComponents();
}

}  // namespace engine
