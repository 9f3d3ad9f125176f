/*
 * Typed reads share one lookup that gives null both for a missing key and for a value of another
 * type, and each getter turns that null into its zero value. Typed writes end in set(), which
 * drops a write of identical bits and otherwise updates the map, counts the change and marks the
 * key dirty for the next commit. erase() and clear() take a new stamp instead, and mark nothing
 * dirty.
 */
#include "device/save_store.hpp"

#include "compat/numbers_text.hpp"

// The two views of the save: reads from memory, writes into memory that the store commits.
namespace raft::device {

bool sameBits(const Value& a, const Value& b) {
    // Int 0 and Bool false differ here, and equal indexes mean the std::get calls below cannot
    // throw.
    if (a.index() != b.index()) {
        return false;
    }
    // With plain ==, a stored NaN would count as changed on every write, and 0.0 written over -0.0
    // would be dropped.
    if (const float* f = std::get_if<float>(&a)) {
        return compat::bitCast<std::uint32_t>(*f) ==
               compat::bitCast<std::uint32_t>(std::get<float>(b));
    }
    if (const double* d = std::get_if<double>(&a)) {
        return compat::bitCast<std::uint64_t>(*d) ==
               compat::bitCast<std::uint64_t>(std::get<double>(b));
    }
    return a == b;
}

ValueType typeOf(const Value& value) {
    // Holds only while the variant lists its types in the enum's order: std::string is alternative
    // 4, which is Text.
    return static_cast<ValueType>(value.index());
}

namespace {

// getText() returns a reference, so a miss needs an object that outlives the call.
const std::string emptyText;

template <class T>
const T* lookup(const ValueMap& values, std::string_view key) {
    const auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

bool StoreView::getBool(std::string_view key) const {
    const bool* value = lookup<bool>(values_, key);
    return value != nullptr && *value;
}

std::int32_t StoreView::getInt(std::string_view key) const {
    const std::int32_t* value = lookup<std::int32_t>(values_, key);
    return value != nullptr ? *value : 0;
}

float StoreView::getFloat(std::string_view key) const {
    const float* value = lookup<float>(values_, key);
    return value != nullptr ? *value : 0.0f;
}

double StoreView::getDouble(std::string_view key) const {
    const double* value = lookup<double>(values_, key);
    return value != nullptr ? *value : 0.0;
}

const std::string& StoreView::getText(std::string_view key) const {
    const std::string* value = lookup<std::string>(values_, key);
    return value != nullptr ? *value : emptyText;
}

void StoreView::setBool(std::string_view key, bool value) {
    set(key, Value(std::in_place_type<bool>, value));
}

void StoreView::setInt(std::string_view key, std::int32_t value) {
    set(key, Value(std::in_place_type<std::int32_t>, value));
}

void StoreView::setFloat(std::string_view key, float value) {
    set(key, Value(std::in_place_type<float>, value));
}

void StoreView::setDouble(std::string_view key, double value) {
    set(key, Value(std::in_place_type<double>, value));
}

void StoreView::setText(std::string_view key, std::string_view value) {
    // Most frames write back the text they read; skip building a string for those.
    if (const std::string* current = lookup<std::string>(values_, key);
        current != nullptr && *current == value) {
        return;
    }
    set(key, Value(std::in_place_type<std::string>, value));
}

bool StoreView::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

// One counter serves both views, which keeps their stamps distinct; the first handed out is 1.
std::uint64_t StoreView::newStamp() {
    static std::uint64_t last = 0;
    return ++last;
}

void StoreView::erase(const std::string& key) {
    values_.erase(key);
    stamp_ = newStamp();
    ++changes_;
}

void StoreView::clear() {
    values_.clear();
    stamp_ = newStamp();
    ++changes_;
}

const Value* StoreView::find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void StoreView::set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        // Growing the map may rehash it but does not move its elements, so pointers from find()
        // hold and the stamp stays.
        it = values_.emplace(std::string(key), std::move(value)).first;
    } else if (sameBits(it->second, value)) {
        // Unchanged values are not written again: many frames write back what they read.
        return;
    } else {
        it->second = std::move(value);
    }
    ++changes_;
    owner_.markDirty(protected_, it->first);
}

}  // namespace raft::device
