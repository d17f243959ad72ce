#pragma once
// 2D physics on Box2D for objects in the scene tree.
//
// Positions, sizes, velocities and forces are in world units (design pixels); Box2D sees them divided
// by Physics2D::pixelsPerMeter so its tuning for metre-sized bodies holds. A Rigidbody2D makes its
// object's colliders move with the simulation; a collider without a body on its object is static.
// Collisions are reported after each fixed step as named messages to the components of both objects:
// "OnCollisionEnter2D"/"OnCollisionExit2D" for solid contacts, "OnTriggerEnter2D"/"OnTriggerExit2D"
// when either collider is a trigger; the argument is the other object.
#include <array>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

class b2Body;
class b2Fixture;

namespace engine {

struct PhysicsMaterial2D {
    float friction = 0.4f;
    float bounciness = 0.0f;
};

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };

class Collider2D;

class Rigidbody2D : public ComponentT<Rigidbody2D> {
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    float mass = 1.0f;
    float gravityScale = 1.0f;
    float linearDrag = 0.0f;
    float angularDrag = 0.05f;
    bool fixedRotation = false;

    Rigidbody2D() = default;
    Rigidbody2D(const Rigidbody2D& o);
    ~Rigidbody2D() override;

    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
    // Applies a changed bodyType, mass, gravity scale, drag or rotation lock now (otherwise the
    // next fixed step or query notices).
    void Refresh();
    bool IsAwake() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Collider2D;
    friend class PhysicsWorld;
    std::array<float, 6> Settings() const;
    b2Body* _body = nullptr;
    std::array<float, 6> _applied{};
    Vec2 _pendingVelocity{};
    float _pendingAngular = 0;
};

class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vec2 offset{};
    PhysicsMaterial2D material{};

    Collider2D() = default;
    Collider2D(const Collider2D& o);
    ~Collider2D() override;

    // Changes the material of the live collider (friction and bounce of its next contacts).
    void SetMaterial(const PhysicsMaterial2D& m);
    // Rebuilds the shape after a change of size, offset, trigger flag or the object's scale now
    // (otherwise the next fixed step or query notices).
    void Refresh();
    Rigidbody2D* attachedRigidbody() const;
    bool OverlapPoint(Vec2 worldPoint) const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    friend class PhysicsWorld;
    friend class Rigidbody2D;
    virtual void AddShape(b2Body* body, float sx, float sy, bool sensor) = 0;
    virtual Vec2 ShapeSize() const = 0;
    std::array<float, 7> Settings() const;
    std::array<float, 7> _built{};
    void Attach();
    void Detach(bool refreshBody = true);
    b2Fixture* _fixture = nullptr;
    b2Body* _ownBody = nullptr;  // the static body of a collider without a Rigidbody2D
};

class BoxCollider2D : public ComponentT<BoxCollider2D, Collider2D> {
public:
    Vec2 size{100, 100};

protected:
    void AddShape(b2Body* body, float sx, float sy, bool sensor) override;
    Vec2 ShapeSize() const override { return size; }
};

class CircleCollider2D : public ComponentT<CircleCollider2D, Collider2D> {
public:
    float radius = 50;

protected:
    void AddShape(b2Body* body, float sx, float sy, bool sensor) override;
    Vec2 ShapeSize() const override { return {radius, radius}; }
};

class Physics2D {
public:
    static Vec2 gravity();  // world units per second squared; default (0, -981)
    static void SetGravity(Vec2 g);
    static float pixelsPerMeter();  // 100
    // The topmost collider (highest world z, then latest created) containing the point, or null.
    static Collider2D* OverlapPoint(Vec2 worldPoint);
    static std::vector<Collider2D*> OverlapPointAll(Vec2 worldPoint);
    static int bodyCount();
};

}  // namespace engine
