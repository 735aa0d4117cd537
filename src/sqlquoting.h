#pragma once

#include <QString>

#include <optional>

enum class SqlDialect { PostgreSql, MySql };

// A name as the server reads it back: wrapped in the dialect's identifier quote
// (" or `), with that quote doubled inside. Nothing else is touched: no dots split,
// no case folded, no blanks trimmed.
QString quotedIdentifier(const QString &name, SqlDialect dialect);

// A text in single quotes with the quote doubled inside. Backslashes are doubled too
// when the server reads them as escapes in literals.
QString stringLiteral(const QString &text, bool backslashEscapes);

// The database part of a MySQL GRANT ... ON db.*: the server reads '_' and '%' there
// as wildcards, so they and the backslash are escaped to name this database alone.
// None when the escaped name passes the 64 characters the server takes there: sent
// unescaped, the grant would also reach every database the name matches as a pattern.
std::optional<QString> mySqlGrantDatabase(const QString &databaseName);
