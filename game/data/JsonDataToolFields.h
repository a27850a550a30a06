#pragma once
// Member readers shared by the records: a member that is missing keeps the field's
// current value; one of the wrong type (or out of range) keeps it too and is reported
// through `bad`, so one damaged value never costs the rest of the record.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace jsonfields {

using Json = nlohmann::ordered_json;

inline void Note(std::vector<std::string>* bad, const char* key) {
    if (bad) bad->emplace_back(key);
}

inline bool ToInt(const Json& v, int& out) {
    if (v.is_number_integer()) {
        const auto x = v.get<std::int64_t>();
        if (x < std::numeric_limits<std::int32_t>::min() || x > std::numeric_limits<std::int32_t>::max()) return false;
        out = static_cast<int>(x);
        return true;
    }
    if (v.is_number_unsigned()) {
        const auto x = v.get<std::uint64_t>();
        if (x > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
        out = static_cast<int>(x);
        return true;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || d < std::numeric_limits<std::int32_t>::min() ||
            d > std::numeric_limits<std::int32_t>::max())
            return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

inline void Read(const Json& j, const char* key, int& field, std::vector<std::string>* bad = nullptr) {
    const auto it = j.find(key);
    if (it == j.end()) return;
    int v = 0;
    if (ToInt(*it, v))
        field = v;
    else
        Note(bad, key);
}

inline void Read(const Json& j, const char* key, float& field, std::vector<std::string>* bad = nullptr) {
    const auto it = j.find(key);
    if (it == j.end()) return;
    // Finite as a float too: 1e39 is a finite double but an infinite float.
    if (it->is_number() && std::isfinite(it->get<double>()) && std::isfinite(it->get<float>()))
        field = it->get<float>();
    else
        Note(bad, key);
}

inline void Read(const Json& j, const char* key, bool& field, std::vector<std::string>* bad = nullptr) {
    const auto it = j.find(key);
    if (it == j.end()) return;
    if (it->is_boolean())
        field = it->get<bool>();
    else if (it->is_number_integer())
        field = it->get<std::int64_t>() != 0;
    else
        Note(bad, key);
}

inline void Read(const Json& j, const char* key, std::vector<int>& field, std::vector<std::string>* bad = nullptr) {
    const auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_array()) {
        Note(bad, key);
        return;
    }
    std::vector<int> out;
    out.reserve(it->size());
    for (const auto& e : *it) {
        int v = 0;
        if (!ToInt(e, v)) {
            Note(bad, key);
            return;
        }
        out.push_back(v);
    }
    field = std::move(out);
}

// A list of records: entries that are not objects are skipped (and reported).
template <class T>
void ReadRecords(const Json& j, const char* key, std::vector<T>& field, std::vector<std::string>* bad = nullptr) {
    const auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_array()) {
        Note(bad, key);
        return;
    }
    std::vector<T> out;
    out.reserve(it->size());
    for (const auto& e : *it) {
        if (e.is_object())
            out.push_back(T::FromJson(e));
        else
            Note(bad, key);
    }
    field = std::move(out);
}

}  // namespace jsonfields
