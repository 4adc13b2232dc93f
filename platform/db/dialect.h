#pragma once
// What cannot be written portably: DDL type names, view and truncate statements, the Oracle-only
// statements that are no-ops here, the current time, and quoting of validated literals.
#include <optional>
#include <string>
#include <string_view>

namespace tavo::db {

enum class BackendKind;

// Column types as the census and result tables declare them.
enum class ColType { Number, Char, Varchar, Date };

struct ColumnType {
    ColType type = ColType::Number;
    int precision = 0;  // NUMBER(p,s) precision, or CHAR/VARCHAR length
    int scale = 0;
};

class Dialect {
public:
    virtual ~Dialect() = default;
    static const Dialect& forBackend(BackendKind kind);

    virtual BackendKind backend() const = 0;
    virtual std::string name() const = 0;
    // NUMBER(p) -> an integer type, NUMBER(p,s) -> an exact or real type, CHAR/VARCHAR2 -> VARCHAR.
    virtual std::string typeName(const ColumnType& t) const = 0;
    // CREATE OR REPLACE VIEW name AS select (SQLite drops and creates).
    virtual std::string createOrReplaceView(std::string_view name, std::string_view select, bool temp) const = 0;
    // Statements to replace a view; more than one where the backend needs a DROP first.
    virtual std::string dropViewIfExists(std::string_view name) const = 0;
    virtual std::string truncate(std::string_view table) const = 0;
    // The current date and time as an SQL expression.
    virtual std::string currentTimestamp() const = 0;
    // Statements that exist only on Oracle (public synonyms, rollback segments): empty here,
    // the caller skips them and reports success.
    std::string publicSynonym(std::string_view) const { return {}; }
    std::string rollbackSegment(std::string_view) const { return {}; }
    // True for such a statement written out in full (CREATE/DROP PUBLIC SYNONYM, CREATE/ALTER/DROP
    // [PUBLIC] ROLLBACK SEGMENT, SET TRANSACTION USE ROLLBACK SEGMENT): Transaction answers
    // success without sending it.
    static bool isOracleOnly(std::string_view sql);

    // A string literal for DDL that must carry a value. The value is validated by the caller;
    // quoting doubles any quote character.
    static std::string quoteLiteral(std::string_view value);
    // An academic year such as "2012-13" (four digits, hyphen, two digits), quoted; nullopt when
    // the value does not have that form.
    static std::optional<std::string> quoteYear(std::string_view year);
    // A code made only of digits (school, district, block codes), quoted; nullopt otherwise.
    static std::optional<std::string> quoteCode(std::string_view code);
    // An SQL identifier made of letters, digits and '_', starting with a letter; nullopt otherwise.
    static std::optional<std::string> checkIdentifier(std::string_view ident);
};

}  // namespace tavo::db
