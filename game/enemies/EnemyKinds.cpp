#include "game/enemies/EnemyKinds.h"

#include "game/enemies/Enemy1.h"
#include "game/enemies/Enemy10.h"
#include "game/enemies/Enemy11.h"
#include "game/enemies/Enemy12.h"
#include "game/enemies/Enemy13.h"
#include "game/enemies/Enemy14.h"
#include "game/enemies/Enemy15.h"
#include "game/enemies/Enemy16.h"
#include "game/enemies/Enemy17.h"
#include "game/enemies/Enemy18.h"
#include "game/enemies/Enemy2.h"
#include "game/enemies/Enemy3.h"
#include "game/enemies/Enemy4.h"
#include "game/enemies/Enemy5.h"
#include "game/enemies/Enemy6.h"
#include "game/enemies/Enemy7.h"
#include "game/enemies/Enemy8.h"
#include "game/enemies/Enemy9.h"

namespace game {

namespace {

constexpr TypeEnemy kKinds[] = {
    TypeEnemy::Enemy1,  TypeEnemy::Enemy2,  TypeEnemy::Enemy3,  TypeEnemy::Enemy4,  TypeEnemy::Enemy5,
    TypeEnemy::Enemy6,  TypeEnemy::Enemy7,  TypeEnemy::Enemy8,  TypeEnemy::Enemy9,  TypeEnemy::Enemy10,
    TypeEnemy::Enemy11, TypeEnemy::Enemy12, TypeEnemy::Enemy13, TypeEnemy::Enemy14, TypeEnemy::Enemy15,
    TypeEnemy::Enemy16, TypeEnemy::Enemy17, TypeEnemy::Enemy18,
};

template <class K>
Enemy* Add(engine::Node& node) {
    return &node.AddComponent<K>();
}

}  // namespace

std::span<const TypeEnemy> EnemyKinds() {
    return kKinds;
}

std::optional<int> EnemyKindNumber(TypeEnemy type) {
    for (size_t i = 0; i < std::size(kKinds); ++i)
        if (kKinds[i] == type) return static_cast<int>(i) + 1;
    return std::nullopt;
}

Enemy* AddEnemyKind(engine::Node& node, TypeEnemy type) {
    switch (type) {
        case TypeEnemy::Enemy1:
            return Add<Enemy1>(node);
        case TypeEnemy::Enemy2:
            return Add<Enemy2>(node);
        case TypeEnemy::Enemy3:
            return Add<Enemy3>(node);
        case TypeEnemy::Enemy4:
            return Add<Enemy4>(node);
        case TypeEnemy::Enemy5:
            return Add<Enemy5>(node);
        case TypeEnemy::Enemy6:
            return Add<Enemy6>(node);
        case TypeEnemy::Enemy7:
            return Add<Enemy7>(node);
        case TypeEnemy::Enemy8:
            return Add<Enemy8>(node);
        case TypeEnemy::Enemy9:
            return Add<Enemy9>(node);
        case TypeEnemy::Enemy10:
            return Add<Enemy10>(node);
        case TypeEnemy::Enemy11:
            return Add<Enemy11>(node);
        case TypeEnemy::Enemy12:
            return Add<Enemy12>(node);
        case TypeEnemy::Enemy13:
            return Add<Enemy13>(node);
        case TypeEnemy::Enemy14:
            return Add<Enemy14>(node);
        case TypeEnemy::Enemy15:
            return Add<Enemy15>(node);
        case TypeEnemy::Enemy16:
            return Add<Enemy16>(node);
        case TypeEnemy::Enemy17:
            return Add<Enemy17>(node);
        case TypeEnemy::Enemy18:
            return Add<Enemy18>(node);
        case TypeEnemy::ThienThach1:
        case TypeEnemy::ThienThach2:
        case TypeEnemy::ThienThach3:
        case TypeEnemy::ThanhChan:
        case TypeEnemy::EnemySpace:
            return nullptr;  // meteors, the barrier and the space ship have templates of their own shape
    }
    return nullptr;
}

}  // namespace game
