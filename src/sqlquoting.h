#pragma once

#include <QString>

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
// The server refuses a name over 64 characters there, escapes included; a name that
// fits only unescaped goes as typed, and then matches other names as a pattern too.
QString mySqlGrantDatabase(const QString &databaseName);
