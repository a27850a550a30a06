/*
 * Numbers objects from 1 and lowers their shared liveness flag on destruction.
 */
#include "engine/scene/Object.h"

namespace engine {

namespace {
std::uint64_t nextInstanceId = 1;
}

Object::Object() : alive_(std::make_shared<bool>(true)), id_(nextInstanceId++) {}

Object::~Object() { *alive_ = false; }

}  // namespace engine
