#pragma once
// A database value: null, integer, double or text. Binds and fetched columns use it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/db/defaulted_move.h"

namespace tavo::db {

// The bytes of a binary large object (a picture), bound and fetched as they are.
struct Blob {
    std::string bytes;
    bool operator==(const Blob&) const = default;
};

class Value {
public:
    using Storage = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

    Value() = default;
    Value(const Value&) = default;
    Value& operator=(const Value&) = default;
    Value& operator=(Value&&) noexcept = default;
    TAVO_DEFAULTED_MOVE_CONSTRUCTOR(Value)
    Value(std::nullptr_t) {}
    Value(int v) : v_(std::int64_t{v}) {}
    Value(long v) : v_(std::int64_t{v}) {}
    Value(long long v) : v_(std::int64_t{v}) {}
    Value(short v) : v_(std::int64_t{v}) {}
    Value(unsigned v) : v_(std::int64_t{v}) {}
    Value(double v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(const char* v) : v_(v ? Storage(std::string(v)) : Storage()) {}
    Value(Blob b) : v_(std::move(b)) {}
    static Value blob(std::string bytes) { return Value(Blob{std::move(bytes)}); }
    template <typename T>
    Value(const std::optional<T>& o) {
        if (o) *this = Value(*o);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isInt() const { return std::holds_alternative<std::int64_t>(v_); }
    bool isDouble() const { return std::holds_alternative<double>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }
    bool isNumber() const { return isInt() || isDouble(); }
    bool isBlob() const { return std::holds_alternative<Blob>(v_); }

    // Conversions. Text converts to a number when it reads as one, else 0; null gives 0 / "".
    // A blob gives its bytes as text and 0 as a number.
    std::int64_t toInt() const;
    double toDouble() const;
    std::string toString() const;
    std::optional<std::int64_t> optInt() const { return isNull() ? std::nullopt : std::optional(toInt()); }
    std::optional<double> optDouble() const { return isNull() ? std::nullopt : std::optional(toDouble()); }
    std::optional<std::string> optString() const {
        return isNull() ? std::nullopt : std::optional(toString());
    }

    const Storage& storage() const { return v_; }
    bool operator==(const Value& o) const { return v_ == o.v_; }

private:
    Storage v_;
};

using Values = std::vector<Value>;

// A row of a result set and the result set itself.
struct ResultSet {
    std::vector<std::string> columns;
    std::vector<Values> rows;
    int columnIndex(std::string_view name) const;  // case-insensitive, -1 when absent
};

}  // namespace tavo::db
