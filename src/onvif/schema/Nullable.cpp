/*
 * Implements the part of an optional record that needs no knowledge of its type, copying through
 * the node's virtual Clone().
 */
#include "onvif/schema/Nullable.h"

#include "platform/Error.h"

namespace onvif::detail {

NullableBase::Node::~Node() = default;

NullableBase::NullableBase(const NullableBase& other) : _node(other._node ? other._node->Clone() : nullptr) {}
NullableBase::NullableBase(NullableBase&& other) noexcept = default;
NullableBase& NullableBase::operator=(NullableBase&& other) noexcept = default;
NullableBase::~NullableBase() = default;

NullableBase& NullableBase::operator=(const NullableBase& other) {
    // The copy is finished before the old node goes, so a throwing Clone() leaves this object
    // unchanged, and self-assignment works.
    return *this = NullableBase(other);
}

void NullableBase::Adopt(std::unique_ptr<Node> node) {
    _node = std::move(node);
}

NullableBase::Node& NullableBase::Get() const {
    if (!_node) throw Error(ErrorKind::InvalidData, "A part of the device's answer is missing.");
    return *_node;
}

}  // namespace onvif::detail
