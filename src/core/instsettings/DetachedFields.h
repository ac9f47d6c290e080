#pragma once
// The fields of an instrument object, detached from any link: what a
// settings dialog edits until it is closed. It talks to nothing, so a
// sync or a command on it has no effect, and it is never connected.

#include <type_traits>

namespace corvane {

template <class F>
class DetachedFields final : public F {
public:
    DetachedFields() = default;
    explicit DetachedFields(const F& fields) : F(fields) {}
    void sync(int) override {}
    void command(int) override {}
    bool isConnected() override { return false; }
    void forget() override {}
};

// The type a dialog keeps its working fields in: the family's plain record
// where it has one, otherwise the instrument class detached.
template <class F>
using WorkingFields = std::conditional_t<std::is_abstract_v<F>, DetachedFields<F>, F>;

} // namespace corvane
